// The page's service worker: the build's files kept in one cache named after
// the build's version, so that a later visit starts from it and plays with
// the network off. The app shell (the page, its script, WebAssembly, thread
// worker, packaged files, manifest, icons) is cached when the worker
// installs; a scene's model files when they are first fetched (the page
// fetches a scene's files when it is first opened, and the rest once the
// player is idle). A new build is a new worker with a new cache: it installs
// beside the old one while a page runs, then takes over and deletes the old
// cache; the page starts from it the next time. Files of two builds never
// mix: each cache holds only its own build's files, whose names carry their
// contents' hash, and an install whose page is of another build (the server
// changed meanwhile) fails.
/* eslint-env serviceworker */
const VERSION = /*VERSION*/'development';
const SHELL = /*SHELL*/[];
const SCENE_FILES = /*SCENE_FILES*/[];
const CACHE = `paintedherd-${VERSION}`;
const address = (path) => new URL(path, self.registration.scope).href;
const shell = new Set(SHELL.map(address));
const sceneFiles = new Set(SCENE_FILES.map(address));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const responses = await Promise.all(SHELL.map(async (path) => {
      // Files named after their hash may come from the browser's HTTP cache
      // (the first visit fetched them already); the others are asked again.
      const hashed = /\.[0-9a-f]{12}\./.test(path);
      const response = await fetch(path, { cache: hashed ? 'default' : 'no-cache' });
      if (!response.ok) throw new Error(`${path}: ${response.status}`);
      return [path, response];
    }));
    for (const [path, response] of responses) {
      if (path.endsWith('.html') && !(await response.clone().text()).includes(`"version":"${VERSION}"`)) {
        throw new Error(`${path} is of another build than ${VERSION}`);
      }
    }
    await Promise.all(responses.map(([path, response]) => cache.put(address(path), response)));
    // Active at once: a page of the old build that still runs has all its
    // build's files but the scenes not yet opened, which it fetches by their
    // hashed names from the network; its next start is of this build.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('paintedherd-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// Scene files the page fetched before this worker controlled it (the first
// visit's), kept now: the browser's HTTP cache has them.
async function keep(paths) {
  const cache = await caches.open(CACHE);
  for (const key of paths.map(address)) {
    if (!sceneFiles.has(key) || (await cache.match(key))) continue;
    const response = await fetch(key);
    if (response.ok && response.status === 200) await cache.put(key, response);
  }
}

self.addEventListener('message', (event) => {
  // The page asks a new build's worker, waiting behind the old one, to take over.
  if (event.data === 'take-over') self.skipWaiting();
  else if (event.data && Array.isArray(event.data.keep)) event.waitUntil(keep(event.data.keep));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  url.search = '';
  url.hash = '';
  const key = url.href;
  const isShell = shell.has(key);
  if (event.request.method !== 'GET' || (!isShell && !sceneFiles.has(key))) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(key);
    if (kept) return kept;
    const response = await fetch(event.request);
    if (response.ok && response.status === 200 && sceneFiles.has(key)) {
      await cache.put(key, response.clone());
    }
    return response;
  })());
});
