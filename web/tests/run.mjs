// The browser build's tests: the page served by web/serve.py, opened by the
// Debian archive's Chromium (headless, through playwright-core from npm) as a
// phone: 390 x 844 CSS pixels at pixel ratio 3, with touch.
//
//   node web/tests/run.mjs build/web/page
//
// Scene1 is played to the end by real touch events on the canvas: the game
// says what a player would do next (Module._ph_web_next_gesture, the same
// choice as --autoplay makes) and the test does it with the browser's touch
// input. The pinch is real touch too. Screenshots are checked like the
// desktop's (the model white before painting, in its palette after). The
// database is read back from the page's files with the sqlite3 command.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const pageDir = process.argv[2] || 'build/web/page';
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const work = mkdtempSync(join(tmpdir(), 'paintedherd-web-'));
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
  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  // As on a phone: no sound before the first touch.
  '--autoplay-policy=user-gesture-required'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const context = await chromium.launchPersistentContext(join(work, 'profile'), {
  executablePath: chromiumPath, args, headless: true,
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
});

// Opens the page with these address parameters and waits until the game runs.
async function open(query = '', page = null) {
  page = page || (await context.newPage());
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.goto(`${url}${query}`);
  await page.waitForFunction(() => window.Module?.paintedHerd?.started || window.Module?.paintedHerd?.refused ||
    window.Module?.paintedHerd?.failed,
    null, { timeout: 120000 });
  return page;
}
async function frames(page, n) {
  await page.evaluate((count) => new Promise((done) => {
    const step = () => (--count <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
}
async function dump(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ph_web_dump())));
}
// Waits for the copies to IndexedDB to finish, then reads the game database.
async function sql(page, query) {
  await page.waitForFunction(() => !Module.paintedHerd.saving);
  const bytes = await page.evaluate(() => Array.from(Module.FS.readFile('/data/Scene.db')));
  const file = join(work, 'Scene.db');
  writeFileSync(file, Buffer.from(bytes));
  return execFileSync('sqlite3', [file, query]).toString().trim();
}

// The first-run guide's stage, from the key-value file (0 when not yet written).
async function guideStage(page) {
  await page.waitForFunction(() => !Module.paintedHerd.saving);
  const text = await page.evaluate(() => {
    try {
      return Module.FS.readFile('/data/prefs.json', { encoding: 'utf8' });
    } catch (e) {
      return '{}';
    }
  });
  return Number(JSON.parse(text).GuildeFinishOrNot?.int ?? 0);
}

// [SECTION] Screenshots, checked like the desktop's
// Counts the model's pixels in a screenshot of the canvas (every second pixel
// of its box, in the page): not the background or the ground, white or grey,
// shades of a palette colour (the colour times a light factor).
async function sceneLayout() {
  const text = await page.evaluate(() => Module.UTF8ToString(Module._ph_web_scene_layout()));
  check(text, 'the screen shows no white model');
  return JSON.parse(text);
}
async function countModel(name, layout) {
  const png = await page.locator('#canvas').screenshot();
  writeFileSync(join(work, `${name}.png`), png);
  return page.evaluate(async ([data, layout]) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(data)], { type: 'image/png' }));
    const { width, height } = image;
    const g = new OffscreenCanvas(width, height).getContext('2d');
    g.drawImage(image, 0, 0);
    const pixels = g.getImageData(0, 0, width, height).data;
    const [x0, y0, x1, y1] = [layout.model[0] * width, layout.model[1] * height,
      layout.model[2] * width, layout.model[3] * height].map(Math.round);
    const near = (c, q, d) => c.every((v, k) => Math.abs(v - q[k]) < d);
    const shadeOf = (c, q) => {
      const qq = q.reduce((a, v) => a + v * v, 0);
      const k = c.reduce((a, v, i) => a + v * q[i], 0) / Math.max(qq, 1);
      return k > 0.4 && k < 1.1 && Math.hypot(...c.map((v, i) => v - q[i] * k)) < 14;
    };
    const n = { model: 0, neutral: 0, palette: 0 };
    for (let y = y0; y < y1; y += 2) {
      for (let x = x0; x < x1; x += 2) {
        const i = (y * width + x) * 4;
        const c = [pixels[i], pixels[i + 1], pixels[i + 2]];
        if (near(c, layout.background, 12) || layout.setting.some((q) => shadeOf(c, q))) continue;
        n.model++;
        if (Math.max(...c) - Math.min(...c) < 24) n.neutral++;
        else if (layout.palette.some((q) => shadeOf(c, q))) n.palette++;
      }
    }
    return n;
  }, [Array.from(png), layout]);
}

// [SECTION] The tests
let page;
await test('the page loads and draws a first frame that is not blank', async () => {
  const began = Date.now();
  page = await open('/paintedherd.html?screen=Scene1');
  await frames(page, 3);
  // A browser may refuse sound until the first touch; the tap test checks it runs after.
  console.log(`     sound before any touch: ${await audioState()}`);
  const firstFrameMs = await page.evaluate(() => Module.paintedHerd.firstFrameMs);
  console.log(`     time to the first frame: ${Math.round(firstFrameMs)} ms after navigation ` +
    `(${Date.now() - began} ms with the test's start)`);
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check(size[0] === 390 * 3 && size[1] === 844 * 3, `canvas is ${size} pixels, not 1170 x 2532`);
  const png = await page.locator('#canvas').screenshot();
  writeFileSync(join(work, 'first-frame.png'), png);
  const colours = await page.evaluate(async (data) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(data)], { type: 'image/png' }));
    const c = new OffscreenCanvas(image.width, image.height);
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const pixels = g.getImageData(0, 0, image.width, image.height).data;
    const seen = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 97) seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return seen.size;
  }, Array.from(png));
  check(colours > 20, `the canvas shows ${colours} colours: blank`);
  const white = await countModel('before-painting', await sceneLayout());
  check(white.model > 5000, `only ${white.model} model pixels in its box`);
  check(white.neutral > white.model * 0.95,
    `${white.neutral} of ${white.model} model pixels white or grey before painting`);
});

await test('a second tab is refused with a message', async () => {
  const second = await open('/paintedherd.html?screen=Scene1');
  const message = await second.locator('#message').textContent();
  check(await second.evaluate(() => Module.paintedHerd.refused), 'the second tab started the game');
  check(/already open in another tab/.test(message), `message: ${message}`);
  await second.close();
});

// Two fingers on the canvas, moved in `steps` from `from(i)` positions, one frame apart.
async function twoFingers(from, steps) {
  const cdp = await context.newCDPSession(page);
  const box = await page.locator('#canvas').boundingBox();
  const at = (i) => from(i, box.x + box.width / 2, box.y + box.height / 2)
    .map(([x, y], n) => ({ x, y, id: n + 1 }));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  await frames(page, 2);
  for (let i = 1; i <= steps; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i) });
    await frames(page, 1);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await frames(page, 3);
  await cdp.detach();
}
function cameraObject(scene) {
  const camera = scene.objects.find((o) => o.tag === 'MainCamera');
  check(camera, 'no object tagged MainCamera in the dump');
  return camera;
}

await test('a pinch zooms the camera and a two-finger drag pans it', async () => {
  const before = cameraObject(await dump(page));
  // Fingers apart: zoom in (a narrower field of view).
  await twoFingers((i, cx, cy) => [[cx - 40 - 8 * i, cy], [cx + 40 + 8 * i, cy]], 15);
  const zoomed = cameraObject(await dump(page));
  check(zoomed.fieldOfView < before.fieldOfView - 0.5,
    `field of view ${before.fieldOfView} became ${zoomed.fieldOfView}`);
  // Both fingers the same way: the camera slides.
  await twoFingers((i, cx, cy) => [[cx - 60 + 6 * i, cy - 4 * i], [cx + 60 + 6 * i, cy - 4 * i]], 15);
  const panned = cameraObject(await dump(page));
  const moved = Math.hypot(...panned.position.map((p, k) => p - zoomed.position[k]));
  check(moved > 0.05, `the camera stayed at ${zoomed.position} (moved ${moved})`);
});

// One finger at (fx, fy), fractions of the canvas from its upper-left corner,
// moved by (dx, dy) a frame for `moves` frames, held `hold` frames, lifted.
async function touch(fx, fy, { dx = 0, dy = 0, moves = 0, hold = 0 } = {}) {
  const box = await page.locator('#canvas').boundingBox();
  const at = (i) => [{ x: box.x + (fx + dx * i) * box.width, y: box.y + (fy + dy * i) * box.height, id: 7 }];
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  await frames(page, 2);
  for (let i = 1; i <= moves; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i) });
    await frames(page, 1);
  }
  await frames(page, hold);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await frames(page, 3);
  await cdp.detach();
}
// The canvas is 1080 units wide, y upwards from the bottom edge.
async function canvasPoint(unitsX, unitsY) {
  const box = await page.locator('#canvas').boundingBox();
  const scale = box.width / 1080;
  return [unitsX * scale / box.width, 1 - (unitsY * scale) / box.height];
}
async function audioState() {
  return page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
}

await test('a tap on a palette button greys the parts of its colour', async () => {
  const grey = (scene) => scene.objects.flatMap((o) => o.slots || [])
    .filter((slot) => slot.color.slice(0, 3).every((c) => Math.abs(c - 0.5) < 1e-6)).length;
  const before = await dump(page);
  check(grey(before) === 0, 'grey slots before any colour was picked');
  const button = before.objects.find((o) => o.tag === 'ColorButton');
  check(button, 'no palette button (tag ColorButton) in the dump');
  await touch(...(await canvasPoint(button.position[0], button.position[1])));
  check(grey(await dump(page)) > 0, `no slot turned grey after a tap at ${button.position}`);
  const sound = await audioState();
  check(sound === 'running', `after the first touches the sound is ${sound}`);
});

let gold, rows;
await test('Scene1 played to the end by touch pays once, is saved and shows its colours', async () => {
  // A fresh view: the pinch test zoomed and panned the camera.
  page = await open('/paintedherd.html?screen=Scene1', page);
  await frames(page, 3);
  const goldBefore = Number(await sql(page, 'SELECT gold FROM Score WHERE id = 0'));
  const layout = await sceneLayout();
  let touches = 0;
  for (;;) {
    const next = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ph_web_next_gesture())));
    if (next.kind === 'done') break;
    check(next.kind !== 'failed', `the play stopped: ${next.why}`);
    check(++touches < 400, 'more than 400 touches and the scene is not finished');
    if (next.kind === 'tap') await touch(next.x, next.y);
    else if (next.kind === 'drag') {
      await touch(next.x, next.y, { dx: next.dx, dy: next.dy, moves: next.frames, hold: next.hold });
    } else await frames(page, 2);
  }
  console.log(`     ${touches} touches`);
  await frames(page, 30);
  const painted = await countModel('after-painting', layout);
  check(painted.palette > painted.model / 2,
    `${painted.palette} of ${painted.model} model pixels in palette colours after painting`);
  gold = Number(await sql(page, 'SELECT gold FROM Score WHERE id = 0'));
  check(gold === goldBefore + 300, `wallet ${goldBefore} became ${gold}, not +300`);
  rows = await sql(page, 'SELECT id, object, material, state FROM Scene1 ORDER BY id');
  check(/\|2$/m.test(rows), 'no completion row');
  const saves = await page.evaluate(() => Module.paintedHerd.saveMs);
  const sorted = [...saves].sort((a, b) => a - b);
  console.log(`     ${saves.length} copies to IndexedDB, median ${sorted[sorted.length >> 1]?.toFixed(1)} ms, ` +
    `longest ${sorted[sorted.length - 1]?.toFixed(1)} ms`);
});

await test('after a reload the progress and the wallet came back', async () => {
  await page.goto('about:blank');
  page = await open('/paintedherd.html?screen=Scene1', page);
  await frames(page, 3);
  check(Number(await sql(page, 'SELECT gold FROM Score WHERE id = 0')) === gold, 'the wallet changed');
  check(await sql(page, 'SELECT id, object, material, state FROM Scene1 ORDER BY id') === rows,
    'the scene rows changed');
  const white = (await dump(page)).objects.flatMap((o) => o.slots || [])
    .filter((s) => s.color.every((c) => c === 1));
  check(white.length === 0, `${white.length} slots are white again`);
});

await test('from the home screen a whole round is played: a scene, its reward, home again; the guide keeps its stage over a reload', async () => {
  const goldBefore = Number(await sql(page, 'SELECT gold FROM Score WHERE id = 0'));
  await page.goto(`${url}/paintedherd.html?playthrough=1`);
  await page.waitForFunction(() => Module.paintedHerd?.ended !== null && Module.paintedHerd?.ended !== undefined,
    null, { timeout: 180000 }).catch(async (e) => {
    const state = await page.evaluate(() => JSON.stringify({ ...Module.paintedHerd, log: undefined }));
    const log = await page.evaluate(() => Module.paintedHerd.log.join('\n'));
    throw new Error(`${e.message}\n${state}\n${log.slice(-2000)}`);
  });
  const status = await page.evaluate(() => Module.paintedHerd.ended);
  const log = await page.evaluate(() => Module.paintedHerd.log.join('\n'));
  check(status === 0, `the round ended with status ${status}:\n${log.slice(-2000)}`);
  const line = /playthrough: (Scene\d+): painted \d+ slots, coins (\d+) -> (\d+)/.exec(log);
  check(line && line[1] !== 'Scene1', `no round on a new scene in the log:\n${log.slice(-2000)}`);
  gold = Number(await sql(page, 'SELECT gold FROM Score WHERE id = 0'));
  // The round may buy a paid scene before it earns its reward: the wallet is what it says.
  console.log(`     ${line[0]}`);
  check(Number(line[2]) === goldBefore && gold === Number(line[3]) && gold !== goldBefore,
    `wallet ${goldBefore} -> ${gold}, the round says ${line[2]} -> ${line[3]}`);

  // The home screen's guide moved on during the round; a reload keeps its stage.
  const stage = await guideStage(page);
  check(stage > 0, `the guide's stage is still ${stage} after a round from home`);
  await page.goto('about:blank');
  page = await open('/paintedherd.html', page);
  await frames(page, 3);
  check(await guideStage(page) === stage, `the guide's stage ${stage} did not come back after a reload`);
});

await test('a mouse click picks a colour as a tap does', async () => {
  page = await open('/paintedherd.html?screen=Scene3', page);
  await frames(page, 3);
  const scene = await dump(page);
  const button = scene.objects.find((o) => o.tag === 'ColorButton');
  check(button, 'no palette button (tag ColorButton) in the dump');
  const [fx, fy] = await canvasPoint(button.position[0], button.position[1]);
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.click(box.x + fx * box.width, box.y + fy * box.height);
  await frames(page, 3);
  const grey = (await dump(page)).objects.flatMap((o) => o.slots || [])
    .filter((slot) => slot.color.slice(0, 3).every((c) => Math.abs(c - 0.5) < 1e-6)).length;
  check(grey > 0, 'no slot turned grey after a mouse click on a palette button');
});

await test('a bad page address stops with a message that names the option', async () => {
  await page.close(); // the one tab of the game
  // An unknown option, and options that would write or read the saves.
  for (const [query, named] of [['screen=Scene1&no-such-option', 'no-such-option'],
    ['frames=30&dump=/data/Scene.db', 'dump'], ['replay=/data/Scene.db', 'replay'],
    ['env.PAINTEDHERD_DATA_DIR=/assets', 'env.PAINTEDHERD_DATA_DIR']]) {
    const bad = await open(`/paintedherd.html?${query}`);
    const message = await bad.locator('#message').textContent();
    check(message.includes(`cannot start: bad page address parameters: the page address cannot give '${named}'`),
      `message for ?${query}: ${message}`);
    await bad.close();
  }
});

// [SECTION] The end
await context.close();
server.kill();
rmSync(work, { recursive: true, force: true });
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
