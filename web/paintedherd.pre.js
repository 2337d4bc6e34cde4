// The page's side of the browser build, run before the game's main():
//  - one tab of the game per site: a second is refused (the browser's Web Locks);
//  - the data directory /data lives in IndexedDB, in the database of
//    Emscripten's IDBFS (one record a file or folder, by path): loaded before
//    the game starts; whenever the game says its files changed
//    (Module.paintedHerdSave, after every database close and key-value write)
//    the files written since the last save, and only those, are put in one
//    transaction at once (by a worker of their own, which the frames on the
//    page's thread do not hold up), and again when the page is hidden or left;
//  - a scene's models are fetched when the scene is first opened
//    (Module.paintedHerdScreenFiles, asked by the game before it switches
//    screens), with a progress bar, and kept; once the player is idle the
//    remaining scenes are fetched too, one at a time;
//  - a model of the player's own, chosen with the game's file button or
//    dropped on the page, is handed to the game to import (and kept in /data);
//  - the page address's parameters become the command-line options;
//  - the game's log and status are kept for the page (Module.paintedHerd).
// The page (paintedherd.html, made by web/package.py) sets
// Module.paintedHerdBuild: the build's version and each screen's files.
/* global Module, FS, IDBFS, MEMFS, addRunDependency, removeRunDependency */
// Not in the threads' workers (Emscripten marks their Module before this runs).
if (typeof document !== 'undefined' && !Module['ENVIRONMENT_IS_PTHREAD']) {
  var ph = (Module.paintedHerd = Module.paintedHerd || {
    started: false, ended: null, log: [], refused: false,
    // Saves: how many finished, how long each took from the game's word to
    // IndexedDB's commit, how many records each wrote, how many are on their
    // way, how often and when the game last said its files changed.
    saves: 0, saveMs: [], saveFiles: [], saving: 0, notified: 0, notifiedAt: 0,
    // Scene files: bytes fetched (each file once), and the scenes here.
    fetchedBytes: 0, scenesHere: [],
  });

  var say = function (text) {
    var box = document.getElementById('message');
    if (box) {
      box.textContent = text;
      box.hidden = !text;
    }
  };

  // ?screen=Scene1&autoplay → --screen Scene1 --autoplay; ?env.NAME=VALUE →
  // --env NAME=VALUE, an environment variable (env.PAINTEDHERD_FRAME_STATS=1,
  // with frames=N). The game takes only the options and variables that touch
  // no file, and stops naming any other (src/app/PageAddress.h).
  var args = [];
  var firstScreen = null;
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (key.indexOf('env.') === 0) {
      args.push('--env', key.slice(4) + '=' + value);
      return;
    }
    if (key === 'screen') firstScreen = value;
    args.push('--' + key);
    if (value !== '') args.push(value);
  });
  Module.arguments = args;

  Module.print = function (text) { ph.log.push(text); console.log(text); };
  Module.printErr = function (text) { ph.log.push(text); console.error(text); };
  Module.paintedHerdStarted = function () {
    say('');
    // The first frame is drawn at the next animation frame.
    requestAnimationFrame(function () {
      ph.firstFrameMs = performance.now();
      ph.started = true;
      if (Module.paintedHerdRegisterWorker) Module.paintedHerdRegisterWorker();
      idleFetchLater();
    });
  };
  Module.paintedHerdEnded = function (status) { ph.ended = status; };
  Module.paintedHerdFailed = function (why) {
    ph.failed = why;
    say('Painted Herd cannot start: ' + why + '.');
  };

  // [SECTION] Lasting storage: what changed, written at once
  var DATA = '/data';
  // Every write and size change of a file counts on its node, so a save knows
  // what changed since the last one without reading or comparing contents.
  var countWrites = function () {
    // The table is made from MEMFS's operations at its first node.
    var table = MEMFS.ops_table || { file: { stream: MEMFS.stream_ops, node: MEMFS.node_ops } };
    [table.file.stream, MEMFS.stream_ops].forEach(function (ops) {
      if (ops.write.paintedHerdCounted) return;
      var write = ops.write;
      ops.write = function (stream) {
        stream.node.paintedHerdWrites = (stream.node.paintedHerdWrites || 0) + 1;
        return write.apply(this, arguments);
      };
      ops.write.paintedHerdCounted = true;
    });
    [table.file.node, MEMFS.node_ops].forEach(function (ops) {
      if (ops.setattr.paintedHerdCounted) return;
      var setattr = ops.setattr;
      ops.setattr = function (node) {
        node.paintedHerdWrites = (node.paintedHerdWrites || 0) + 1;
        return setattr.apply(this, arguments);
      };
      ops.setattr.paintedHerdCounted = true;
    });
  };
  // path → { node, writes } of what IndexedDB holds.
  var stored = {};
  var scan = function (dir, out) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name;
      var node = FS.lookupPath(path).node;
      out[path] = node;
      if (FS.isDir(node.mode)) scan(path, out);
    });
    return out;
  };
  var changedSince = function (node, was) {
    return !was || was.node !== node || was.writes !== (node.paintedHerdWrites || 0);
  };
  var remember = function (now) {
    stored = {};
    Object.keys(now).forEach(function (path) {
      stored[path] = { node: now[path], writes: now[path].paintedHerdWrites || 0 };
    });
  };
  // Saved at once; and what the game's code that gave the word writes or
  // removes next in the same step (a deleted scene's files after its table)
  // once it has run on (a microtask), when there is any.
  var followUp = false;
  Module.paintedHerdSave = function () {
    ph.notified++;
    ph.notifiedAt = performance.now();
    saveChanges(ph.notifiedAt);
    if (followUp) return;
    followUp = true;
    var began = ph.notifiedAt;
    queueMicrotask(function () {
      followUp = false;
      saveChanges(began);
    });
  };
  // The records as IDBFS keeps them, so that its load reads them back; each
  // file's bytes copied out of the file system.
  var changes = function () {
    var now = scan(DATA, {});
    var puts = Object.keys(now).filter(function (path) { return changedSince(now[path], stored[path]); })
      .map(function (path) {
        var node = now[path];
        var stat = FS.stat(path);
        var entry = { timestamp: stat.mtime, mode: stat.mode };
        if (!FS.isDir(node.mode)) entry.contents = MEMFS.getFileDataAsTypedArray(node).slice();
        return [path, entry];
      });
    var gone = Object.keys(stored).filter(function (path) { return !(path in now); });
    return { now: now, puts: puts, gone: gone };
  };
  var saveFailed = function (puts, why) {
    console.error('paintedherd: saving to the browser storage failed: ' + why);
    // Written again at the next save.
    puts.forEach(function (put) { delete stored[put[0]]; });
  };
  var saveDone = function (began, doneAt) {
    ph.saves++;
    ph.saveMs.push(doneAt - began);
  };
  // The writes are made by a worker of their own: the page's thread may be
  // busy drawing a frame for a while, and a transaction's end would wait for it
  // there. The worker runs each one at once, in the order they come.
  var writer = null;
  var writerSaves = {};
  var writerNext = 1;
  var startWriter = function () {
    if (typeof Worker === 'undefined' || typeof Blob === 'undefined') return;
    // Made before the game starts (a worker takes a while to start); it opens
    // the database once the page has loaded it (Module.paintedHerdWriterOpen).
    var code = '(' + function (name, storeName) {
      var open;
      var opened = new Promise(function (resolve, reject) {
        open = function () {
          var request = indexedDB.open(name);
          request.onsuccess = function () { resolve(request.result); };
          request.onerror = function () { reject(request.error); };
        };
      });
      onmessage = function (event) {
        var save = event.data;
        if (save === 'open') return open();
        opened.then(function (db) {
          var tx = db.transaction([storeName], 'readwrite');
          var files = tx.objectStore(storeName);
          save.puts.forEach(function (put) { files.put(put[1], put[0]); });
          save.gone.forEach(function (path) { files.delete(path); });
          tx.oncomplete = function () {
            postMessage({ id: save.id, doneAt: performance.timeOrigin + performance.now() });
          };
          tx.onabort = function () { postMessage({ id: save.id, error: String(tx.error || 'aborted') }); };
          if (tx.commit) tx.commit();
        }).catch(function (e) { postMessage({ id: save.id, error: String(e) }); });
      };
    } + ')(' + JSON.stringify(DATA) + ', ' + JSON.stringify(IDBFS.DB_STORE_NAME) + ')';
    try {
      writer = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    } catch (e) {
      console.error('paintedherd: saving from the page\u2019s thread (no worker: ' + e + ')');
      return;
    }
    writer.onmessage = function (event) {
      var save = writerSaves[event.data.id];
      delete writerSaves[event.data.id];
      ph.saving--;
      if (event.data.error) saveFailed(save.puts, event.data.error);
      else saveDone(save.began, event.data.doneAt - performance.timeOrigin);
    };
  };
  var saveChanges = function (began) {
    if (!ph.dataLoaded) return;
    var change = changes();
    if (!change.puts.length && !change.gone.length) return;
    remember(change.now);
    ph.saveFiles.push(change.puts.length + change.gone.length);
    ph.saving++;
    if (writer) {
      var id = writerNext++;
      writerSaves[id] = { puts: change.puts, began: began };
      writer.postMessage({ id: id, puts: change.puts, gone: change.gone },
        change.puts.map(function (put) { return put[1].contents; }).filter(Boolean)
          .map(function (bytes) { return bytes.buffer; }));
      return;
    }
    IDBFS.getDB(DATA, function (error, db) {
      try {
        if (error) throw error;
        var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var files = tx.objectStore(IDBFS.DB_STORE_NAME);
        change.puts.forEach(function (put) { files.put(put[1], put[0]); });
        change.gone.forEach(function (path) { files.delete(path); });
        tx.oncomplete = function () {
          ph.saving--;
          saveDone(began, performance.now());
        };
        tx.onabort = function () {
          ph.saving--;
          saveFailed(change.puts, tx.error || 'aborted');
        };
        // Committed now, not when this task ends: a tab closed meanwhile keeps it.
        if (tx.commit) tx.commit();
      } catch (e) {
        ph.saving--;
        saveFailed(change.puts, e);
      }
    });
  };
  var flush = function () { saveChanges(performance.now()); };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
  });
  window.addEventListener('pagehide', flush);

  // [SECTION] A scene's files: fetched when first opened, kept
  var build = Module.paintedHerdBuild || { version: 'development', screens: {} };
  var scenes = {}; // screen → { state: 'coming' | 'here' | 'failed', promise }
  var lastTouch = performance.now();
  var progress = function (fraction) {
    var bar = document.getElementById('progress');
    if (!bar) return;
    bar.hidden = fraction === null;
    if (fraction !== null) bar.firstElementChild.style.width = Math.round(fraction * 100) + '%';
  };
  var notice = function (text) {
    var box = document.getElementById('notice');
    if (!box) return;
    box.textContent = text;
    box.hidden = !text;
    clearTimeout(notice.timer);
    if (text) notice.timer = setTimeout(function () { notice(''); }, 6000);
  };
  // Fetches the files of `screen` into /assets; onProgress(fraction).
  var fetchScene = function (screen, onProgress) {
    var files = build.screens[screen] || [];
    var total = files.reduce(function (sum, f) { return sum + f.bytes; }, 0) || 1;
    var done = 0;
    return Promise.all(files.map(function (file) {
      return fetch(file.url).then(function (response) {
        if (!response.ok) throw new Error(file.url + ': ' + response.status + ' ' + response.statusText);
        var reader = response.body.getReader();
        var parts = [];
        var pump = function () {
          return reader.read().then(function (step) {
            if (step.done) return;
            parts.push(step.value);
            done += step.value.length;
            if (onProgress) onProgress(Math.min(done / total, 1));
            return pump();
          });
        };
        return pump().then(function () { return new Blob(parts).arrayBuffer(); });
      }).then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        if (bytes.length !== file.bytes) {
          throw new Error(file.url + ': ' + bytes.length + ' bytes, not ' + file.bytes);
        }
        return bytes;
      });
    })).then(function (contents) {
      // All of the scene or none of it.
      files.forEach(function (file, i) {
        FS.mkdirTree(file.path.slice(0, file.path.lastIndexOf('/')));
        FS.writeFile(file.path, contents[i]);
        ph.fetchedBytes += file.bytes;
      });
      ph.scenesHere.push(screen);
      keepInWorker(files);
    });
  };
  // The service worker keeps what it fetches; files fetched before it
  // controlled the page it is asked to keep.
  var keepInWorker = function (files) {
    if (!navigator.serviceWorker || !build.files) return;
    navigator.serviceWorker.ready.then(function (registration) {
      if (registration.active) {
        registration.active.postMessage({ keep: files.map(function (f) { return f.url; }) });
      }
    });
  };
  var sceneFetch = function (screen, onProgress) {
    var scene = scenes[screen];
    if (scene && scene.state !== 'failed') return scene;
    scene = scenes[screen] = { state: 'coming', onProgress: onProgress };
    scene.promise = fetchScene(screen, function (f) { if (scene.onProgress) scene.onProgress(f); })
      .then(function () { scene.state = 'here'; }, function (e) {
        scene.state = 'failed';
        scene.error = e;
      });
    return scene;
  };
  // 0: the screen's files are here; 1: on their way; 2: they cannot come now.
  Module.paintedHerdScreenFiles = function (screen) {
    if (!(build.screens[screen] || []).length) return 0;
    var scene = scenes[screen];
    if (scene && scene.state === 'here') {
      if (scene.shown) progress(null);
      return 0;
    }
    if (scene && scene.state === 'failed' && scene.asked) {
      scene.asked = false;
      progress(null);
      console.error('paintedherd: the files of ' + screen + ' cannot be fetched: ' + scene.error);
      notice(navigator.onLine === false || /fetch|network/i.test(String(scene.error))
        ? 'This herd is not on this device yet, and there is no network connection. ' +
          'Connect to the internet and open it again.'
        : 'This herd could not be fetched (' + scene.error.message + '). Try again later.');
      delete scenes[screen];
      return 2;
    }
    scene = sceneFetch(screen, null);
    if (!scene.asked) {
      scene.asked = true;
      scene.shown = true;
      notice('');
      progress(0);
      scene.onProgress = progress;
    }
    return 1;
  };

  // When the player has not touched the page for a while, the scenes not yet
  // here are fetched one at a time (and kept by the page's service worker).
  var idleMs = function () { return window.paintedHerdIdleFetchMs === undefined ? 5000 : window.paintedHerdIdleFetchMs; };
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (name) {
    window.addEventListener(name, function () { lastTouch = performance.now(); }, true);
  });
  var idleFetchLater = function () {
    var wait = idleMs();
    if (!isFinite(wait)) return;
    setTimeout(function () {
      var quiet = performance.now() - lastTouch;
      var busy = Object.keys(scenes).some(function (s) { return scenes[s].state === 'coming'; });
      if (quiet < wait || busy || navigator.onLine === false) return idleFetchLater();
      var next = Object.keys(build.screens).find(function (s) { return !scenes[s]; });
      if (!next) return;
      var go = function () { sceneFetch(next, null).promise.then(idleFetchLater); };
      if (window.requestIdleCallback) requestIdleCallback(go, { timeout: 2000 });
      else go();
    }, Math.max(wait, 1000));
  };

  // [SECTION] Models of the player's own: the file button and files dropped on the page
  // The files go into a folder of their own in the page's file system (a
  // .gltf beside its buffers and images, by their own names), each model file
  // is handed to the game (Module._ph_web_drop_file), which imports it as a
  // file dropped on its window into /data/imports and opens it; the folder is
  // removed once the game has said what became of its models
  // (Module.paintedHerdImported). A refusal's reason is shown.
  ph.imports = []; // { file, scene, error } of each model handed to the game
  var modelName = /\.(glb|gltf)$/i;
  var dropsMade = 0;
  var dropped = {}; // path → its folder's { folder, left }
  var removeTree = function (path) {
    FS.readdir(path).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var inside = path + '/' + name;
      if (FS.isDir(FS.stat(inside).mode)) removeTree(inside);
      else FS.unlink(inside);
    });
    FS.rmdir(path);
  };
  var importFiles = function (list) {
    var files = Array.prototype.slice.call(list || []);
    if (!files.length) return;
    var models = files.filter(function (f) { return modelName.test(f.name); });
    if (!models.length) {
      notice('Choose a .glb or .gltf model file (a .gltf together with its .bin and image files).');
      ph.imports.push({ file: files[0].name, scene: '', error: 'not a glTF model (.glb, .gltf)' });
      return;
    }
    if (!ph.started) {
      notice('Painted Herd is still starting: choose the model again in a moment.');
      return;
    }
    var folder = '/tmp/paintedherd-import-' + (++dropsMade);
    Promise.all(files.map(function (f) { return f.arrayBuffer(); })).then(function (contents) {
      FS.mkdirTree(folder);
      // A browser gives bare names; a slash in one would reach outside the folder.
      var at = function (f) { return folder + '/' + f.name.replace(/[\/\\]/g, '_'); };
      files.forEach(function (f, i) { FS.writeFile(at(f), new Uint8Array(contents[i])); });
      var batch = { folder: folder, left: 0 };
      models.forEach(function (f) {
        var path = at(f);
        if (!Module.ccall('ph_web_drop_file', 'number', ['string'], [path])) return;
        dropped[path] = batch;
        batch.left++;
      });
      if (!batch.left) removeTree(folder);
    }).catch(function (e) {
      console.error('paintedherd: the chosen files cannot be read: ' + e);
      notice('The chosen files could not be read (' + e.message + ').');
      try { removeTree(folder); } catch (ignored) { /* never made */ }
    });
  };
  Module.paintedHerdImported = function (path, scene, error) {
    var name = path.slice(path.lastIndexOf('/') + 1);
    var batch = dropped[path];
    delete dropped[path];
    // The reason names the file by its temporary path: the player knows it by its name.
    var reason = batch ? error.split(batch.folder + '/').join('') : error;
    ph.imports.push({ file: name, scene: scene, error: reason });
    if (error) {
      console.error('paintedherd: ' + name + ' was not imported: ' + reason);
      notice(reason); // "name.glb: cannot be imported: why"
    }
    if (batch && --batch.left === 0) removeTree(batch.folder);
  };
  // The file button is the game's (home/ModelFileButton.h); a browser opens a
  // file chooser only within the player's own touch or click, so the page asks
  // the game whether the pointer went down and came up on it, and opens the
  // chooser there and then.
  var chooserPress = null;
  var onFileButton = function (event) {
    var canvas = Module.canvas;
    if (!ph.started || !canvas || !Module._ph_web_on_model_file_button) return false;
    var box = canvas.getBoundingClientRect();
    if (!box.width || !box.height) return false;
    return !!Module._ph_web_on_model_file_button((event.clientX - box.left) / box.width,
      (event.clientY - box.top) / box.height);
  };
  window.addEventListener('pointerdown', function (event) {
    chooserPress = event.isPrimary && onFileButton(event) ? event.pointerId : null;
  }, true);
  window.addEventListener('pointercancel', function () { chooserPress = null; }, true);
  window.addEventListener('pointerup', function (event) {
    var pressed = chooserPress !== null && chooserPress === event.pointerId;
    chooserPress = null;
    if (!pressed || !onFileButton(event)) return;
    var input = document.getElementById('model-file');
    if (!input) return;
    input.value = ''; // the same file chosen again is a change too
    input.click();
  }, true);
  var watchChooser = function () {
    var input = document.getElementById('model-file');
    if (input) input.addEventListener('change', function () { importFiles(input.files); });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watchChooser);
  else watchChooser();
  window.addEventListener('dragover', function (event) {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', function (event) {
    event.preventDefault();
    importFiles(event.dataTransfer && event.dataTransfer.files);
  });

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('paintedherd-one-tab');
    addRunDependency('paintedherd-data');
    countWrites();
    startWriter();
    // The first screen's files before the game starts.
    if (firstScreen && (build.screens[firstScreen] || []).length) {
      addRunDependency('paintedherd-first-screen');
      var first = sceneFetch(firstScreen, progress);
      first.promise.then(function () {
        progress(null);
        if (first.state === 'failed') {
          say('Painted Herd cannot open ' + firstScreen + ': ' + first.error.message +
              (navigator.onLine === false ? ' (no network connection)' : '') + '.');
          return;
        }
        removeRunDependency('paintedherd-first-screen');
      });
    }
    var loadData = function () {
      FS.mkdir(DATA);
      FS.mount(IDBFS, {}, DATA);
      FS.syncfs(true, function (error) {
        if (error) {
          console.error('paintedherd: cannot read the saved game from the browser storage: ' + error);
        }
        remember(scan(DATA, {}));
        ph.dataLoaded = true;
        if (writer) writer.postMessage('open');
        removeRunDependency('paintedherd-data');
      });
    };
    if (!navigator.locks) {
      // An old browser: no guard against a second tab.
      removeRunDependency('paintedherd-one-tab');
      loadData();
      return;
    }
    navigator.locks.request('paintedherd-game', { ifAvailable: true }, function (lock) {
      if (!lock) {
        ph.refused = true;
        say('Painted Herd is already open in another tab. Close it there to play here; ' +
            'two tabs would overwrite each other\u2019s saves.');
        return undefined; // the game never starts in this tab
      }
      removeRunDependency('paintedherd-one-tab');
      loadData();
      return new Promise(function () {}); // held while this tab lives
    });
  });
}
