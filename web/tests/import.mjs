// The browser build's models of the player's own: the player page's file
// button opened by a real touch, the chosen model made a scene and painted to
// the end by touch, kept over a reload (its files in IndexedDB); a refused
// file's reason shown with nothing kept; a .gltf dropped on the page with its
// buffer; a deleted scene's files gone from IndexedDB too.
//
//   node web/tests/import.mjs build/web/page
//
// The models are written here: two boxes of two colours, as a GLB, and as a
// .gltf with its .bin beside it.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const pageDir = process.argv[2] || 'build/web/page';
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const work = mkdtempSync(join(tmpdir(), 'paintedherd-web-import-'));
const results = [];

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function test(name, body) {
  const began = Date.now();
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok   ${name} (${Date.now() - began} ms)`);
  } catch (e) {
    results.push({ name, ok: false });
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

// [SECTION] The models
// Two unit boxes side by side, the left red and the right blue: a GLB, and a
// .gltf whose buffer is boxes.bin.
function boxes() {
  const positions = [];
  const indices = [];
  const box = (cx) => {
    // Each face: its four corners, counter-clockwise seen from outside.
    const faces = [
      [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [[-1, 0, 0], [0, 0, 1], [0, 1, 0]],
      [[0, 1, 0], [0, 0, 1], [1, 0, 0]], [[0, -1, 0], [1, 0, 0], [0, 0, 1]],
      [[0, 0, 1], [1, 0, 0], [0, 1, 0]], [[0, 0, -1], [0, 1, 0], [1, 0, 0]],
    ];
    faces.forEach(([n, u, v], f) => {
      for (const [a, b] of [[-1, -1], [1, -1], [1, 1], [-1, 1]]) {
        const p = [0, 1, 2].map((k) => 0.5 * (n[k] + a * u[k] + b * v[k]));
        positions.push(p[0] + cx, p[1] + 0.5, p[2]);
      }
      const o = 4 * f; // each box's indices count from its own first vertex
      indices.push(o, o + 1, o + 2, o, o + 2, o + 3);
    });
  };
  box(-0.8);
  box(0.8);
  const pos = Buffer.from(new Float32Array(positions).buffer);
  const idx = Buffer.from(new Uint16Array(indices).buffer);
  const bin = Buffer.concat([pos, idx]);
  const half = positions.length / 6; // vertices per box
  const json = (bufferUri) => ({
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: [0, 1] }],
    nodes: [{ name: 'Left', mesh: 0 }, { name: 'Right', mesh: 1 }],
    meshes: [0, 1].map((m) => ({ primitives: [{ attributes: { POSITION: m }, indices: 2 + m, material: m }] })),
    materials: [
      { name: 'Red', pbrMetallicRoughness: { baseColorFactor: [0.6, 0.05, 0.05, 1] } },
      { name: 'Blue', pbrMetallicRoughness: { baseColorFactor: [0.05, 0.1, 0.6, 1] } },
    ],
    accessors: [
      { bufferView: 0, componentType: 5126, count: half, type: 'VEC3', min: [-1.3, 0, -0.5], max: [-0.3, 1, 0.5] },
      { bufferView: 0, byteOffset: half * 12, componentType: 5126, count: half, type: 'VEC3', min: [0.3, 0, -0.5], max: [1.3, 1, 0.5] },
      { bufferView: 1, componentType: 5123, count: 36, type: 'SCALAR' },
      { bufferView: 1, byteOffset: 72, componentType: 5123, count: 36, type: 'SCALAR' },
    ],
    bufferViews: [
      { buffer: 0, byteOffset: 0, byteLength: pos.length },
      { buffer: 0, byteOffset: pos.length, byteLength: idx.length },
    ],
    buffers: [bufferUri ? { byteLength: bin.length, uri: bufferUri } : { byteLength: bin.length }],
  });
  // The indices (two boxes, 16 bits each, 144 bytes) keep the binary chunk 4-byte aligned.
  const glb = () => {
    let text = JSON.stringify(json(null));
    while (text.length % 4) text += ' ';
    const chunk = Buffer.from(text);
    const header = Buffer.alloc(12);
    header.writeUInt32LE(0x46546c67, 0);
    header.writeUInt32LE(2, 4);
    header.writeUInt32LE(12 + 8 + chunk.length + 8 + bin.length, 8);
    const head = (length, type) => {
      const b = Buffer.alloc(8);
      b.writeUInt32LE(length, 0);
      b.writeUInt32LE(type, 4);
      return b;
    };
    return Buffer.concat([header, head(chunk.length, 0x4e4f534a), chunk, head(bin.length, 0x004e4942), bin]);
  };
  return { glb: glb(), gltf: Buffer.from(JSON.stringify(json('boxes.bin'))), bin };
}
const model = boxes();

// [SECTION] The server and the browser
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['web/serve.py', pageDir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', (chunk) => {
      const m = /serving (http:\/\/[^/\s]+)/.exec(String(chunk));
      if (m) resolve({ server, url: m[1] });
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
}

const { server, url } = await serve();
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const context = await chromium.launchPersistentContext(join(work, 'profile'), {
  executablePath: chromiumPath, args, headless: true,
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
});
// No fetching of the other scenes while the tests run.
await context.addInitScript(() => { window.paintedHerdIdleFetchMs = Infinity; });
let page = await context.newPage();
page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
// File choosers the page opened, caught by Playwright: listened for all along,
// so that the catching is on before any touch (turning it on takes a while).
const choosers = [];
page.on('filechooser', (chooser) => choosers.push(chooser));
async function chooserOpened(ms) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
    if (choosers.length) return choosers.shift();
  }
  return null;
}

async function open(query = '') {
  await page.goto('about:blank');
  await page.goto(`${url}/paintedherd.html${query}`);
  await page.waitForFunction(() => window.Module?.paintedHerd?.started || window.Module?.paintedHerd?.failed,
    null, { timeout: 120000 });
  check(!(await page.evaluate(() => Module.paintedHerd.failed)), 'the game did not start');
  await frames(3);
}
async function frames(n) {
  await page.evaluate((count) => new Promise((done) => {
    const step = () => (--count <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
}
async function dump() {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ph_web_dump())));
}
// One finger at (fx, fy), fractions of the canvas from its upper-left corner.
async function touch(fx, fy, { dx = 0, dy = 0, moves = 0, hold = 0 } = {}) {
  const box = await page.locator('#canvas').boundingBox();
  const at = (i) => [{ x: box.x + (fx + dx * i) * box.width, y: box.y + (fy + dy * i) * box.height, id: 7 }];
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  await frames(2);
  for (let i = 1; i <= moves; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i) });
    await frames(1);
  }
  await frames(hold);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await frames(3);
  await cdp.detach();
}
// A touch on the object at `path` of the dump (its position is in screen pixels, y up).
async function touchObject(path) {
  const object = (await dump()).objects.find((o) => o.path === path);
  check(object, `no ${path} on the screen`);
  const [w, h] = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await touch(object.position[0] / w, 1 - object.position[1] / h);
}
async function screenName(name, timeout = 30000) {
  await page.waitForFunction((want) => {
    try {
      return JSON.parse(Module.UTF8ToString(Module._ph_web_dump())).screen === want;
    } catch (e) {
      return false;
    }
  }, name, { timeout }).catch(async () => {
    throw new Error(`the screen is ${(await dump()).screen}, not ${name}; imports: ` +
      JSON.stringify(await page.evaluate(() => Module.paintedHerd.imports)));
  });
}
async function lastImport(count) {
  await page.waitForFunction((n) => Module.paintedHerd.imports.length >= n, count, { timeout: 30000 });
  return page.evaluate(() => Module.paintedHerd.imports[Module.paintedHerd.imports.length - 1]);
}
// The paths IndexedDB holds for /data (IDBFS's records), once the copies are done.
async function stored() {
  await page.waitForFunction(() => !Module.paintedHerd.saving);
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/data');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const files = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
      const all = files.getAll();
      const keys = files.getAllKeys();
      keys.onsuccess = () => {
        const out = {};
        keys.result.forEach((key, i) => { out[key] = all.result[i].contents?.length ?? -1; });
        db.close();
        resolve(out);
      };
      keys.onerror = () => reject(keys.error);
    };
  }));
}
async function inPageFiles(dir) {
  return page.evaluate((d) => {
    try {
      return Module.FS.readdir(d).filter((n) => n !== '.' && n !== '..');
    } catch (e) {
      return [];
    }
  }, dir);
}
async function sql(query) {
  await page.waitForFunction(() => !Module.paintedHerd.saving);
  const bytes = await page.evaluate(() => Array.from(Module.FS.readFile('/data/Scene.db')));
  const file = join(work, 'Scene.db');
  writeFileSync(file, Buffer.from(bytes));
  return execFileSync('sqlite3', [file, query]).toString().trim();
}
async function noticeText() {
  await page.waitForFunction(() => !document.getElementById('notice').hidden, null, { timeout: 10000 })
    .catch(() => { throw new Error('no notice shown'); });
  return page.locator('#notice').textContent();
}
async function temporaryFolders() {
  return (await inPageFiles('/tmp')).filter((n) => n.startsWith('paintedherd-import-'));
}

// [SECTION] The tests
let scene;
await test('the file button opens the file chooser at a touch; the model becomes a scene, painted by touch, kept over a reload', async () => {
  await open('?screen=Scene1'); // a scene begun: the home screen shows no first-run guide
  await open();
  await touchObject('Canvas/NavBar/MyCreationPageButton');
  // Another button of the page opens no chooser.
  choosers.length = 0;
  await touchObject('Canvas/MyCreationPage/CompletedTab');
  check(!(await chooserOpened(1500)), 'a touch on the Completed tab opened the file chooser');
  // The page opens the chooser within the touch.
  await touchObject('Canvas/MyCreationPage/ModelFileButton');
  const fileChooser = await chooserOpened(10000);
  check(fileChooser, 'a touch on the file button opened no file chooser');
  check(fileChooser.isMultiple(), 'the chooser takes one file only (a .gltf needs its .bin)');
  const accept = await page.locator('#model-file').getAttribute('accept');
  check(accept === '.glb,.gltf,.bin,.png,.jpg,.jpeg', `the chooser accepts ${accept}`);
  await fileChooser.setFiles({ name: 'red-blue boxes.glb', mimeType: 'model/gltf-binary', buffer: model.glb });
  const made = await lastImport(1);
  check(made.scene === 'ImportRedBlueBoxes' && !made.error, `imported as ${JSON.stringify(made)}`);
  scene = made.scene;
  await screenName(scene);
  check((await temporaryFolders()).length === 0, `temporary files left: ${await temporaryFolders()}`);

  // Its files are in /data/imports and in IndexedDB, byte for byte.
  const files = await stored();
  for (const path of [`/data/imports/${scene}/model.glb`, `/data/imports/${scene}.json`, '/data/imports/scenes.json']) {
    const size = await page.evaluate((p) => Module.FS.stat(p).size, path);
    check(files[path] === size, `${path}: ${files[path]} bytes in IndexedDB, ${size} in the page`);
  }

  let touches = 0;
  for (;;) {
    const next = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ph_web_next_gesture())));
    if (next.kind === 'done') break;
    check(next.kind !== 'failed', `the play stopped: ${next.why}`);
    check(++touches < 200, 'more than 200 touches and the scene is not finished');
    if (next.kind === 'tap') await touch(next.x, next.y);
    else if (next.kind === 'drag') {
      await touch(next.x, next.y, { dx: next.dx, dy: next.dy, moves: next.frames, hold: next.hold });
    } else await frames(2);
  }
  console.log(`     ${touches} touches`);
  await frames(30);
  const rows = await sql(`SELECT id, object, material, state FROM ${scene} ORDER BY id`);
  check(/\|2$/m.test(rows), `no completion row in ${scene}:\n${rows}`);

  await open();
  const home = await dump();
  check(home.objects.some((o) => o.path.endsWith(`HomeScene/${scene}`)), 'the scene is not in the gallery after a reload');
  check(home.objects.some((o) => o.path.endsWith(`CompletedImage/${scene}`)), 'the scene is not in the completed list after a reload');
  check(await sql(`SELECT id, object, material, state FROM ${scene} ORDER BY id`) === rows, 'the saved rows changed');
  await open(`?screen=${scene}`);
  const white = (await dump()).objects.flatMap((o) => o.slots || []).filter((s) => s.color.every((c) => c === 1));
  const slots = (await dump()).objects.flatMap((o) => o.slots || []);
  check(slots.length >= 2 && white.length === 0, `${white.length} of ${slots.length} slots white after the reload`);
});

await test('a refused file (chosen after a mouse click on the button) shows its reason, and nothing of it is kept', async () => {
  await open();
  const before = await stored();
  const imports = await inPageFiles('/data/imports');
  const count = await page.evaluate(() => Module.paintedHerd.imports.length);
  await touchObject('Canvas/NavBar/MyCreationPageButton');
  const button = (await dump()).objects.find((o) => o.path === 'Canvas/MyCreationPage/ModelFileButton');
  const [w, h] = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  const box = await page.locator('#canvas').boundingBox();
  choosers.length = 0;
  await page.mouse.click(box.x + (button.position[0] / w) * box.width, box.y + (1 - button.position[1] / h) * box.height);
  const fileChooser = await chooserOpened(10000);
  check(fileChooser, 'a mouse click on the file button opened no file chooser');
  await fileChooser.setFiles({ name: 'broken.glb', mimeType: 'model/gltf-binary',
    buffer: Buffer.from('glTF\x01\x00\x00\x00\x0c\x00\x00\x00') });
  const refused = await lastImport(count + 1);
  check(refused.file === 'broken.glb' && !refused.scene, `refusal: ${JSON.stringify(refused)}`);
  const text = await noticeText();
  check(/^broken\.glb: .*not a GLB file/.test(text), `notice: ${text}`);
  check((await dump()).screen === 'Start', 'the home screen did not stay');
  check(JSON.stringify(await inPageFiles('/data/imports')) === JSON.stringify(imports), 'files added to /data/imports');
  check(JSON.stringify(Object.keys(await stored()).sort()) === JSON.stringify(Object.keys(before).sort()),
    'IndexedDB changed');
  check((await temporaryFolders()).length === 0, `temporary files left: ${await temporaryFolders()}`);

  // The browser's build decodes neither compression: refused, naming it.
  let n = count + 1;
  for (const extension of ['KHR_draco_mesh_compression', 'EXT_meshopt_compression']) {
    const gltf = JSON.parse(model.gltf);
    gltf.extensionsUsed = gltf.extensionsRequired = [extension];
    await page.locator('#model-file').setInputFiles([
      { name: 'packed.gltf', mimeType: 'model/gltf+json', buffer: Buffer.from(JSON.stringify(gltf)) },
      { name: 'boxes.bin', mimeType: 'application/octet-stream', buffer: model.bin }]);
    const packed = await lastImport(++n);
    check(!packed.scene && packed.error.includes(extension), `${extension}: ${JSON.stringify(packed)}`);
    check((await page.locator('#notice').textContent()).includes(extension), `${extension}: notice ${await page.locator('#notice').textContent()}`);
  }
  check(JSON.stringify(await inPageFiles('/data/imports')) === JSON.stringify(imports), 'files added to /data/imports');
  check((await temporaryFolders()).length === 0, `temporary files left: ${await temporaryFolders()}`);

  // No model among the files: the player is told what to choose.
  await page.locator('#model-file').setInputFiles({ name: 'boxes.bin', mimeType: 'application/octet-stream', buffer: model.bin });
  const hint = await page.waitForFunction(() => /Choose a \.glb or \.gltf/.test(document.getElementById('notice').textContent))
    .then(() => true, () => false);
  check(hint, `notice: ${await page.locator('#notice').textContent()}`);
});

// Drops `files` ([name, bytes]) on the page as a player's drag from the desktop does.
async function drop(files) {
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    list.forEach(([name, bytes]) => transfer.items.add(new File([new Uint8Array(bytes)], name)));
    const canvas = document.getElementById('canvas');
    canvas.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map(([name, bytes]) => [name, Array.from(bytes)]));
}

await test('a .gltf dropped on the page with its .bin becomes a scene; without it, it is refused as not found', async () => {
  await open();
  let count = await page.evaluate(() => Module.paintedHerd.imports.length);
  await drop([['lone boxes.gltf', model.gltf]]);
  const lone = await lastImport(++count);
  check(!lone.scene && /not found/.test(lone.error) && !/\/tmp\//.test(lone.error), `refusal: ${JSON.stringify(lone)}`);
  check(/^lone boxes\.gltf: .*not found/.test(await noticeText()), `notice: ${await page.locator('#notice').textContent()}`);
  await drop([['dropped boxes.gltf', model.gltf], ['boxes.bin', model.bin]]);
  const made = await lastImport(++count);
  check(made.scene === 'ImportDroppedBoxes' && !made.error, `imported as ${JSON.stringify(made)}`);
  await screenName(made.scene);
  const files = await inPageFiles(`/data/imports/${made.scene}`);
  check(files.includes('model.gltf') && files.some((f) => f.endsWith('.bin')), `the copy holds ${files}`);
  const keys = Object.keys(await stored());
  for (const f of files) check(keys.includes(`/data/imports/${made.scene}/${f}`), `${f} is not in IndexedDB`);
  check((await temporaryFolders()).length === 0, `temporary files left: ${await temporaryFolders()}`);
});

await test('a deleted scene leaves IndexedDB with its files', async () => {
  check(scene, 'no scene imported by the first test');
  // The gallery's first imported entry is the first test's: its delete control, pressed twice.
  await open('?press=DeleteImported&press=DeleteImported');
  await frames(10);
  const keys = Object.keys(await stored());
  const left = keys.filter((k) => k.startsWith(`/data/imports/${scene}`));
  check(left.length === 0, `still in IndexedDB: ${left}`);
  check(keys.includes('/data/imports/ImportDroppedBoxes/model.gltf'), 'the other imported scene went too');
  const list = await page.evaluate(() => Module.FS.readFile('/data/imports/scenes.json', { encoding: 'utf8' }));
  check(!list.includes(scene) && list.includes('ImportDroppedBoxes'), `the list: ${list}`);
  check(await sql(`SELECT count(*) FROM sqlite_master WHERE name = '${scene}'`) === '0', 'its table is still there');
});

// [SECTION] The end
await context.close();
server.kill();
rmSync(work, { recursive: true, force: true });
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
