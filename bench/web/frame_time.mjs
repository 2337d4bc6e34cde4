// Scene6's frame time in the browser build: the page opened by the Debian
// archive's Chromium (headless, through playwright-core from npm) at the
// desktop window's size, 540 x 960 pixels at pixel ratio 1, so that both
// builds draw as many pixels. Prints the game's own frame statistics line
// (PAINTEDHERD_FRAME_STATS, from the page's console).
//
//   node bench/web/frame_time.mjs build/web/page [FRAMES]
//
// Run by bench/web_frame_compare.sh beside the desktop build.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

// playwright-core as the browser tests have it installed (web/tests).
const require = createRequire(new URL('../../web/tests/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const pageDir = process.argv[2] || 'build/web/page';
const frames = Number(process.argv[3] || 600);
const work = mkdtempSync(join(tmpdir(), 'paintedherd-webbench-'));

const server = spawn('python3', ['web/serve.py', pageDir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  server.stdout.on('data', (chunk) => {
    const m = /serving (http:\/\/[^/\s]+)/.exec(String(chunk));
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
});
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const context = await chromium.launchPersistentContext(join(work, 'profile'), {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args, headless: true,
  viewport: { width: 540, height: 960 }, deviceScaleFactor: 1,
});
let status = 1;
try {
  const page = await context.newPage();
  const line = new Promise((resolve) => {
    page.on('console', (m) => {
      if (/^paintedherd: frames/.test(m.text())) resolve(m.text());
    });
  });
  await page.goto(`${url}/paintedherd.html?screen=Scene6&frames=${frames}` +
    '&env.PAINTEDHERD_FRAME_STATS=1');
  const text = await Promise.race([line,
    new Promise((resolve) => setTimeout(() => resolve(null), 300000))]);
  if (text) {
    console.log(text);
    status = 0;
  } else {
    console.log('frame_time: the page did not report its frames within 5 minutes');
  }
} finally {
  await context.close();
  server.kill();
  rmSync(work, { recursive: true, force: true });
}
process.exit(status);
