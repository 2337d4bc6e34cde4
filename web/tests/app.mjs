// The browser build as a phone's app: installable, playing offline from its
// service worker's cache, fetching a scene's models when it is first opened,
// replacing its cache with a new build's, and keeping a tap when the tab
// closes right after it. The page is served by web/serve.py from a copy of
// the build (the update test changes the copy), to the Debian archive's
// Chromium through playwright-core, as a phone (390 x 844 CSS pixels at
// pixel ratio 3, with touch).
//
//   node web/tests/app.mjs build/web/page
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const pageDir = process.argv[2] || 'build/web/page';
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const work = mkdtempSync(join(tmpdir(), 'paintedherd-app-'));
const site = join(work, 'site');
cpSync(pageDir, site, { recursive: true });
const build = JSON.parse(readFileSync(join(site, 'build.json'), 'utf8'));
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
    console.log(`FAIL ${name}: ${e.stack}`);
  }
}

// [SECTION] The server and the browsers
const { server, url } = await new Promise((resolve, reject) => {
  const s = spawn('python3', ['web/serve.py', site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  s.stdout.on('data', (chunk) => {
    const m = /serving (http:\/\/[^/\s]+)/.exec(String(chunk));
    if (m) resolve({ server: s, url: m[1] });
  });
  s.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
});
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
// executable: a Chromium, or a script that starts one (on fewer cores).
function launch(profile, executable = chromiumPath) {
  return chromium.launchPersistentContext(join(work, profile), {
    executablePath: executable, args, headless: true,
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
}

// Opens the page and waits until the game runs (or says why it does not).
// idleFetch: ms without a touch before the remaining scenes are fetched (default: never).
async function open(context, query = '', { idleFetch = Infinity } = {}) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.addInitScript((ms) => { window.paintedHerdIdleFetchMs = ms ?? Infinity; }, idleFetch);
  const said = [];
  page.on('console', (m) => said.push(m.text()));
  await page.goto(`${url}/paintedherd.html${query}`);
  await page.waitForFunction(() => window.Module?.paintedHerd?.started || window.Module?.paintedHerd?.failed,
    null, { timeout: 120000 }).catch(async (e) => {
    const state = await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return JSON.stringify({ active: r?.active?.state, waiting: r?.waiting?.state, caches: await caches.keys(),
        controller: !!navigator.serviceWorker.controller, message: document.getElementById('message').textContent });
    }).catch((why) => String(why));
    throw new Error(`${e.message}\n${state}\n${said.slice(-10).join('\n')}`);
  });
  const failed = await page.evaluate(() => Module.paintedHerd.failed);
  check(!failed, `the game did not start: ${failed}`);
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
async function touch(page, fx, fy, { dx = 0, dy = 0, moves = 0, hold = 0 } = {}) {
  const box = await page.locator('#canvas').boundingBox();
  const at = (i) => [{ x: box.x + (fx + dx * i) * box.width, y: box.y + (fy + dy * i) * box.height, id: 7 }];
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  await frames(page, 2);
  for (let i = 1; i <= moves; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i) });
    await frames(page, 1);
  }
  await frames(page, hold);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
// Does what a player would do next on a colouring screen; false when it is finished.
async function playStep(page) {
  const next = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ph_web_next_gesture())));
  check(next.kind !== 'failed', `the play stopped: ${next.why}`);
  if (next.kind === 'done') return false;
  if (next.kind === 'tap') await touch(page, next.x, next.y);
  else if (next.kind === 'drag') {
    await touch(page, next.x, next.y, { dx: next.dx, dy: next.dy, moves: next.frames, hold: next.hold });
  }
  await frames(page, 3);
  return true;
}
// The rows of a scene's table in the game database bytes.
function sceneRows(bytes, scene) {
  const file = join(work, 'Scene.db');
  writeFileSync(file, Buffer.from(bytes));
  return execFileSync('sqlite3', [file, `SELECT id, object, material, state FROM ${scene} ORDER BY id`])
    .toString().trim();
}
async function savedRows(page, scene) {
  await page.waitForFunction(() => !Module.paintedHerd.saving);
  return sceneRows(await page.evaluate(() => Array.from(Module.FS.readFile('/data/Scene.db'))), scene);
}
async function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}
async function cachedPaths(page) {
  return page.evaluate(async () => {
    const names = (await caches.keys()).filter((n) => n.startsWith('paintedherd-'));
    const out = [];
    for (const name of names) {
      for (const request of await (await caches.open(name)).keys()) out.push(new URL(request.url).pathname);
    }
    return out;
  });
}
// Waits until an asynchronous check in the page holds (`seconds` at most).
async function until(page, condition, arg, seconds = 60) {
  for (const end = Date.now() + seconds * 1000; !(await page.evaluate(condition, arg));) {
    check(Date.now() < end, `never: ${condition}`);
    await new Promise((done) => setTimeout(done, 250));
  }
}
const sceneUrls = (scene) => build.screens[scene].map((f) => `/${f.url}`);

// [SECTION] The server
await test('the server sends each file precompressed as asked, and lets hashed names be kept a year', async () => {
  const wasm = build.files['paintedherd.wasm'];
  const plain = readFileSync(join(site, wasm));
  for (const [accept, encoding] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['identity', null]]) {
    const response = await fetch(`${url}/${wasm}`, { headers: { 'Accept-Encoding': accept } });
    check(response.headers.get('content-encoding') === encoding,
      `${accept}: sent as ${response.headers.get('content-encoding')}`);
    check(response.headers.get('content-type') === 'application/wasm', `${accept}: ${response.headers.get('content-type')}`);
    check(/max-age=31536000, immutable/.test(response.headers.get('cache-control')), 'the hashed file is not kept');
    check(response.headers.get('cross-origin-embedder-policy') === 'require-corp', 'not cross-origin isolated');
    check(Buffer.from(await response.arrayBuffer()).equals(plain), `${accept}: other bytes than the file's`);
  }
  const page = await fetch(`${url}/paintedherd.html`);
  check(page.headers.get('cache-control') === 'no-cache', `the page: ${page.headers.get('cache-control')}`);
  const again = await fetch(`${url}/paintedherd.html`,
    { headers: { 'If-Modified-Since': page.headers.get('last-modified') } });
  check(again.status === 304, `asked again unchanged, the page is sent with ${again.status}`);
});

// [SECTION] The installed app
const context = await launch('profile');
let page;

await test('the manifest and service worker are found, the worker controls the page, the page is installable', async () => {
  page = await open(context, '?screen=Scene1');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    return (await fetch(link.href)).json();
  });
  check(manifest.name === 'Painted Herd' && manifest.display === 'standalone' &&
    manifest.orientation === 'portrait' && /^#[0-9a-f]{6}$/.test(manifest.theme_color) &&
    /^#[0-9a-f]{6}$/.test(manifest.background_color), `manifest: ${JSON.stringify(manifest)}`);
  for (const size of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
    check(icon && icon.purpose.split(' ').includes('maskable'), `no maskable ${size} px icon`);
    const drawn = await page.evaluate(async (src) => {
      const image = await createImageBitmap(await (await fetch(src)).blob());
      return [image.width, image.height];
    }, icon.src);
    check(drawn[0] === size && drawn[1] === size, `the ${size} px icon is ${drawn}`);
  }
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  await cdp.detach();
  check(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
  // The shell and the scene opened first are kept.
  await until(page, async (wanted) => {
    const names = await caches.keys();
    if (names.length !== 1) return false;
    const kept = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
    return wanted.every((w) => kept.includes(w));
  }, ['/paintedherd.html', `/${build.files['paintedherd.wasm']}`, `/${build.files['paintedherd.data']}`,
    ...sceneUrls('Scene1')]);
  check((await cacheNames(page))[0] === `paintedherd-${build.version}`,
    `the cache is ${await cacheNames(page)}, not of build ${build.version}`);
});

await test('offline, a second visit plays Scene1 to the end from the cache and the save lasts', async () => {
  await page.close();
  await context.setOffline(true);
  page = await open(context, '?screen=Scene1');
  let moves = 0;
  while (await playStep(page)) check(++moves < 400, 'more than 400 moves and the scene is not finished');
  const rows = await savedRows(page, 'Scene1');
  check(/\|2$/m.test(rows), `no completion row after ${moves} moves`);
  await page.close();
  page = await open(context, '?screen=Scene1');
  check(await savedRows(page, 'Scene1') === rows, 'the rows changed over an offline reload');
});

// Canvas units (1080 wide, y upwards from the bottom) → fractions of the canvas from its upper-left corner.
async function canvasPoint(page, [x, y]) {
  const box = await page.locator('#canvas').boundingBox();
  return [x / 1080, 1 - (y * box.width) / 1080 / box.height];
}
function tile(scene, name) {
  const found = scene.objects.find((o) => o.path.endsWith(`/HomeScene/${name}`));
  check(found, `no tile of ${name} on the home screen`);
  return found.position;
}
await test('offline, a scene not yet cached shows why it cannot open and the home screen goes on', async () => {
  await page.close();
  page = await open(context, '');
  await frames(page, 10);
  const home = await dump(page);
  // Scene2: never opened here, and the idle fetch is off.
  check(!(await cachedPaths(page)).includes(sceneUrls('Scene2')[0]), 'Scene2 is cached already');
  await touch(page, ...(await canvasPoint(page, tile(home, 'Scene2'))));
  const notice = page.locator('#notice');
  await notice.waitFor({ state: 'visible', timeout: 30000 });
  const text = await notice.textContent();
  check(/not on this device yet, and there is no network connection/.test(text), `message: ${text}`);
  check(!(await page.locator('#progress').isVisible()), 'the progress bar stayed');
  await frames(page, 5);
  check((await dump(page)).screen === home.screen, `the home screen '${home.screen}' is gone`);
  // The home screen still takes taps and opens what is here.
  await touch(page, ...(await canvasPoint(page, tile(home, 'Scene1'))));
  await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._ph_web_dump())).screen === 'Scene1',
    null, { timeout: 30000, polling: 250 });
});

await page.close();
await context.close();

await test('once the player is idle the remaining scenes are fetched one at a time and kept', async () => {
  const context = await launch('profile-idle');
  const page = await open(context, '', { idleFetch: 300 });
  await until(page, async (wanted) => {
    const names = await caches.keys();
    if (names.length !== 1) return false;
    const kept = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
    return wanted.every((w) => kept.includes(w));
  }, [...sceneUrls('Scene1'), ...sceneUrls('Scene2'), ...sceneUrls('Scene3')]);
  // A touch puts the fetching off again.
  const here = await page.evaluate(() => Module.paintedHerd.scenesHere.length);
  await page.evaluate(() => new Promise((done) => {
    const poke = () => window.dispatchEvent(new Event('pointerdown'));
    const timer = setInterval(poke, 100);
    poke();
    setTimeout(() => { clearInterval(timer); done(); }, 2000);
  }));
  const after = await page.evaluate(() => Module.paintedHerd.scenesHere.length);
  check(after <= here + 1, `${after - here} scenes fetched while the player touched the page`);
  await context.close();
});

// A profile of its own: no offline emulation behind it.
await test('a new build replaces the cached one at the next start, whole', async () => {
  const context = await launch('profile-update');
  let page = await open(context, '');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
  await until(page, async () => (await caches.keys()).length === 1);
  await page.close();
  // The next build: another version of the page and its worker, same files.
  const next = build.version === 'ffffffffffff' ? '000000000000' : 'ffffffffffff';
  for (const name of ['paintedherd.html', 'sw.js', 'build.json']) {
    const file = join(site, name);
    writeFileSync(file, readFileSync(file, 'utf8').replaceAll(build.version, next));
    for (const packed of ['.br', '.gz']) rmSync(file + packed, { force: true });
  }
  // This start is of the old build, from its cache; the new one installs meanwhile.
  page = await open(context, '');
  check(await page.evaluate(() => Module.paintedHerdBuild.version) === build.version, 'not the cached build');
  // The new build's worker took over (its cache alone) while the old build plays on.
  // (Here the new worker took over from seconds to about a minute after the page started.)
  await until(page, async (name) => JSON.stringify(await caches.keys()) === JSON.stringify([name]),
    `paintedherd-${next}`, 150);
  await frames(page, 3);
  await page.close();
  // The next start: the new build's files only.
  page = await open(context, '');
  const state = await page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return JSON.stringify({ active: r?.active?.state, waiting: r?.waiting?.state, installing: r?.installing?.state,
      caches: await caches.keys(), controller: !!navigator.serviceWorker.controller });
  });
  check(await page.evaluate(() => Module.paintedHerdBuild.version) === next, `the old build started again: ${state}`);
  check(JSON.stringify(await cacheNames(page)) === JSON.stringify([`paintedherd-${next}`]),
    `caches: ${await cacheNames(page)}`);
  const html = await page.evaluate(async () => (await (await caches.open((await caches.keys())[0]))
    .match('paintedherd.html')).text());
  check(html.includes(`"version":"${next}"`), 'the cached page is of another build');
  await context.close();
});

// [SECTION] A tap lasts when the tab closes right after it, on two cores
await test('a tap is in IndexedDB when the tab closes 100, 200 or 500 ms after it is shown (2 cores)', async () => {
  const twoCores = join(work, 'chromium-2-cores');
  writeFileSync(twoCores, `#!/bin/sh\nexec taskset -c 0,1 ${chromiumPath} "$@"\n`);
  chmodSync(twoCores, 0o755);
  const slow = await launch('profile-2-cores', twoCores);
  try {
    for (const after of [100, 200, 500]) {
      const tab = await open(slow, '?screen=Scene1');
      const before = await savedRows(tab, 'Scene1');
      let shown = null;
      for (let moves = 0; !shown; moves++) {
        check(moves < 20, `no tap painted a part in ${moves} moves`);
        const next = JSON.parse(await tab.evaluate(() => Module.UTF8ToString(Module._ph_web_next_gesture())));
        check(next.kind !== 'done' && next.kind !== 'failed', `the play stopped: ${next.kind} ${next.why}`);
        if (next.kind !== 'tap') {
          if (next.kind === 'drag') await touch(tab, next.x, next.y, { dx: next.dx, dy: next.dy, moves: next.frames });
          await frames(tab, 3);
          continue;
        }
        // Armed before the tap: the first save after it that changed the game
        // database says so on the console at once, with the database as it
        // then was; the tab is closed `after` ms later (the frame showing the
        // paint is drawn right after the save).
        await tab.evaluate(() => {
          const before = Module.FS.readFile('/data/Scene.db');
          const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
          window.originalSave ??= Module.paintedHerdSave;
          const save = window.originalSave;
          Module.paintedHerdSave = () => {
            save();
            const now = Module.FS.readFile('/data/Scene.db');
            if (same(now, before)) return;
            Module.paintedHerdSave = save;
            let text = '';
            for (let i = 0; i < now.length; i += 4096) text += String.fromCharCode(...now.subarray(i, i + 4096));
            console.log(`paintedherd-test painted ${btoa(text)}`);
          };
        });
        const painted = new Promise((resolve) => {
          let over = false;
          tab.on('console', (m) => {
            const found = /^paintedherd-test painted (.*)$/.exec(m.text());
            if (!found || over) return;
            over = true;
            const at = Date.now();
            setTimeout(() => tab.close().then(() => resolve({ at, late: Date.now() - at,
              bytes: Buffer.from(found[1], 'base64') })), after);
          });
          setTimeout(() => {
            if (!over) resolve(null);
            over = true;
          }, 5000);
        });
        // The tab may close before the touch's last steps.
        const touched = touch(tab, next.x, next.y).catch(() => {});
        shown = await painted;
        await touched;
        if (!shown) await frames(tab, 3);
      }
      const painted = sceneRows(shown.bytes, 'Scene1');
      check(painted !== before, 'the tap changed the game database but none of the scene rows');
      const again = await open(slow, '?screen=Scene1');
      const found = await savedRows(again, 'Scene1');
      console.log(`     closed ${shown.late} ms after the paint's save`);
      check(found === painted, `closed ${after} ms after the tap: the rows ` +
        `${found === before ? 'are as before it' : 'differ'}\nexpected\n${painted}\nfound\n${found}`);
      await again.close();
    }
  } finally {
    await slow.close();
  }
});

// [SECTION] The end
server.kill();
rmSync(work, { recursive: true, force: true });
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
