// The browser build as a phone's app, measured in one run on this machine
// (the Debian archive's Chromium through playwright-core, headless, a 390 x 844
// phone at pixel ratio 3, the page served by web/serve.py from 127.0.0.1):
//  - bytes: what the server sent before the home screen was interactive (its
//    first frame drawn) on a first visit with nothing cached;
//  - time to the interactive home screen on that first visit and on a second
//    visit (the service worker's cache), each against the floor: a page that
//    only fetches and compiles the same WebAssembly and draws one frame
//    (first visit: nothing cached; second: from the browser's cache);
//  - the save's delay from the game's word (the paint's frame) to IndexedDB's
//    commit, over Scene1 played to the end by touch: median and worst.
// Each time is the median of RUNS fresh profiles (default 3).
//
//   node bench/web/app_load.mjs build/web/page [RUNS]
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../web/tests/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const pageDir = process.argv[2] || 'build/web/page';
const runs = Number(process.argv[3] || 3);
const work = mkdtempSync(join(tmpdir(), 'paintedherd-appbench-'));
const site = join(work, 'site');
cpSync(pageDir, site, { recursive: true });
const build = JSON.parse(readFileSync(join(site, 'build.json'), 'utf8'));
// The floor: the same WebAssembly fetched and compiled, one frame drawn.
writeFileSync(join(site, 'floor.html'), `<!doctype html><meta charset="utf-8"><canvas id="c"></canvas><script>
  WebAssembly.compileStreaming(fetch('${build.files['paintedherd.wasm']}')).then(function () {
    var gl = document.getElementById('c').getContext('webgl2');
    gl.clearColor(0.96, 0.94, 0.9, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    requestAnimationFrame(function () { window.floorMs = performance.now(); });
  });
</script>`);
const log = join(work, 'served.log');
const server = spawn('python3', ['web/serve.py', site, '0'], {
  stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, PAINTEDHERD_SERVE_LOG: log },
});
const url = await new Promise((resolve, reject) => {
  server.stdout.on('data', (chunk) => {
    const m = /serving (http:\/\/[^/\s]+)/.exec(String(chunk));
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
});
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
let profiles = 0;
const launch = () => chromium.launchPersistentContext(join(work, `profile-${profiles++}`), {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args, headless: true,
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
});
const served = () => (existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n').filter(Boolean)
  .reduce((sum, line) => sum + Number(line.split(' ').pop()), 0) : 0);
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// Time to the home screen's first frame, from navigation; bytes sent meanwhile.
async function home(context) {
  const page = await context.newPage();
  await page.addInitScript(() => { window.paintedHerdIdleFetchMs = Infinity; });
  const before = served();
  await page.goto(`${url}/paintedherd.html`);
  await page.waitForFunction(() => window.Module?.paintedHerd?.started, null, { timeout: 120000 });
  const ms = await page.evaluate(() => Module.paintedHerd.firstFrameMs);
  const bytes = served() - before;
  return { page, ms, bytes };
}
async function floor(context) {
  const page = await context.newPage();
  await page.goto(`${url}/floor.html`);
  await page.waitForFunction(() => window.floorMs, null, { timeout: 120000 });
  const ms = await page.evaluate(() => window.floorMs);
  await page.close();
  return ms;
}

const first = [], cached = [], floorFirst = [], floorCached = [], bytes = [];
for (let i = 0; i < runs; i++) {
  let context = await launch();
  const visit = await home(context);
  first.push(visit.ms);
  bytes.push(visit.bytes);
  await visit.page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000 });
  // The worker's cache filled (its first caching reads the browser's cache).
  while (!(await visit.page.evaluate(async () => (await caches.keys()).length === 1))) {
    await new Promise((done) => setTimeout(done, 250));
  }
  await new Promise((done) => setTimeout(done, 2000));
  await visit.page.close();
  cached.push((await home(context)).ms);
  await context.close();
  context = await launch();
  floorFirst.push(await floor(context));
  floorCached.push(await floor(context));
  await context.close();
}

// The save's delay over Scene1 played to the end.
const context = await launch();
const page = await context.newPage();
await page.addInitScript(() => { window.paintedHerdIdleFetchMs = Infinity; });
await page.goto(`${url}/paintedherd.html?screen=Scene1`);
await page.waitForFunction(() => window.Module?.paintedHerd?.started, null, { timeout: 120000 });
const cdp = await context.newCDPSession(page);
for (let moves = 0; moves < 400; moves++) {
  const next = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ph_web_next_gesture())));
  if (next.kind === 'done' || next.kind === 'failed') break;
  if (next.kind === 'tap' || next.kind === 'drag') {
    const box = await page.locator('#canvas').boundingBox();
    const at = (k) => [{ x: box.x + (next.x + (next.dx || 0) * k) * box.width,
      y: box.y + (next.y + (next.dy || 0) * k) * box.height, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    for (let k = 1; k <= (next.kind === 'drag' ? next.frames : 0); k++) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(k) });
      await page.evaluate(() => new Promise(requestAnimationFrame));
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  for (let f = 0; f < 3; f++) await page.evaluate(() => new Promise(requestAnimationFrame));
}
await page.waitForFunction(() => !Module.paintedHerd.saving);
const saves = await page.evaluate(() => Module.paintedHerd.saveMs);
const records = await page.evaluate(() => Module.paintedHerd.saveFiles);
const files = await page.evaluate(() => Module.FS.readdir('/data').filter((n) => n !== '.' && n !== '..').length);
await context.close();
server.kill();

const upFront = ['paintedherd.js', 'paintedherd.wasm', 'paintedherd.data', 'paintedherd.worker.js']
  .map((n) => build.files[n]).concat(['paintedherd.html']);
const size = (name, ext = '') => (existsSync(join(site, name + ext)) ? statSync(join(site, name + ext)).size : 0);
console.log(`page ${build.version}: up front ${upFront.map((n) => size(n)).reduce((a, b) => a + b)} bytes ` +
  `(brotli ${upFront.map((n) => size(n, '.br')).reduce((a, b) => a + b)}); the scenes' models ` +
  `${Object.values(build.screens).flat().filter((f, i, all) => all.findIndex((g) => g.url === f.url) === i)
    .reduce((a, f) => a + f.bytes, 0)} bytes, fetched when first opened`);
console.log(`bytes before the home screen is interactive, first visit: ${median(bytes)} ` +
  `(${(median(bytes) / 1e6).toFixed(2)} MB; runs ${bytes.join(', ')})`);
const ratio = (a, b) => (median(a) / median(b)).toFixed(2);
console.log(`time to the interactive home screen, first visit: ${median(first).toFixed(0)} ms; floor ` +
  `(the same WebAssembly, one frame) ${median(floorFirst).toFixed(0)} ms; ratio ${ratio(first, floorFirst)}`);
console.log(`time to the interactive home screen, cached visit: ${median(cached).toFixed(0)} ms; floor ` +
  `${median(floorCached).toFixed(0)} ms; ratio ${ratio(cached, floorCached)}`);
const sorted = [...saves].sort((a, b) => a - b);
console.log(`save delay, game's word to IndexedDB's commit, ${saves.length} saves over Scene1: median ` +
  `${median(saves).toFixed(1)} ms, worst ${sorted[sorted.length - 1].toFixed(1)} ms ` +
  `(in order: ${saves.map((s) => s.toFixed(0)).join(' ')}); records written a save: ` +
  `${records.join(' ')} of the ${files} entries in /data`);
rmSync(work, { recursive: true, force: true });
