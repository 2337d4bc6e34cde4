// The page's side of the browser build, run before the game's main():
//  - one tab of the game per site: a second is refused (the browser's Web Locks);
//  - the data directory /data lives in IndexedDB (Emscripten's IDBFS): loaded
//    before the game starts, copied back whenever the game says its files
//    changed (Module.paintedHerdSave, after every database close and
//    key-value write);
//  - the page address's parameters become the command-line options;
//  - the game's log and status are kept for the page (Module.paintedHerd).
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency */
if (typeof ENVIRONMENT_IS_PTHREAD === 'undefined' || !ENVIRONMENT_IS_PTHREAD) {
  var ph = (Module.paintedHerd = Module.paintedHerd || {
    started: false, ended: null, log: [], saves: 0, saveMs: [], saving: false, refused: false,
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
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (key.indexOf('env.') === 0) {
      args.push('--env', key.slice(4) + '=' + value);
      return;
    }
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
    });
  };
  Module.paintedHerdEnded = function (status) { ph.ended = status; };
  Module.paintedHerdFailed = function (why) {
    ph.failed = why;
    say('Painted Herd cannot start: ' + why + '.');
  };

  var again = false;
  Module.paintedHerdSave = function () {
    if (ph.saving) { again = true; return; }
    ph.saving = true;
    var began = performance.now();
    FS.syncfs(false, function (error) {
      ph.saving = false;
      if (error) {
        console.error('paintedherd: saving to the browser storage failed: ' + error);
      } else {
        ph.saves++;
        ph.saveMs.push(performance.now() - began);
      }
      if (again) { again = false; Module.paintedHerdSave(); }
    });
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('paintedherd-one-tab');
    addRunDependency('paintedherd-data');
    var loadData = function () {
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      FS.syncfs(true, function (error) {
        if (error) {
          console.error('paintedherd: cannot read the saved game from the browser storage: ' + error);
        }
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
