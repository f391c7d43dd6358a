// Keeps the page for offline play. The packaging step (scripts/web/package-page.mjs) puts the
// build's list of files in front of this as `const BUILD = {version, files}`: every file but the
// page itself is named by its content's hash, so a cached copy never needs checking and a new
// build's files never mix with an old one's.
//
// Install stores the whole build in a cache of its own version; activation drops every other
// version. The page (index.html) is asked of the network first, so a new build is seen on the next
// visit, and comes from the cache when the network is away. Everything else comes from the cache,
// and only from the network when a file is missing there. The cache is written only at install:
// each version holds one build, whole.
/* global BUILD */
const CACHE = 'tiffin-' + BUILD.version;
const PAGE = new URL('index.html', self.registration.scope).href;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page's revalidation is cheap; the hashed files come from the browser's own cache,
    // where the visit that registered this worker has just put them.
    await cache.addAll(BUILD.files.map((f) => new Request(f, { cache: f === 'index.html' ? 'no-cache' : 'default' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) if (key.startsWith('tiffin-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const isPage = request.mode === 'navigate' || url.href.split('?')[0] === PAGE;
  if (isPage) {
    event.respondWith((async () => {
      try {
        return await fetch(request);
      } catch (e) {
        const cached = await caches.match(PAGE, { cacheName: CACHE });
        if (cached) return cached;
        throw e;
      }
    })());
    return;
  }
  event.respondWith((async () => (await caches.match(request, { cacheName: CACHE, ignoreSearch: true })) || fetch(request))());
});
