// The page's service worker, so that once loaded the page plays again without a network:
// installed, it keeps every file of its build (kSite, written before this by make_site.js)
// in a cache named for the build, and answers the page from there. A new build is a new
// worker: it fills a cache of its own and, once in charge, drops the older ones.

const kCache = `wavlor-${kSite.version}`;
const kScope = new URL(self.registration.scope);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Fetched afresh: a copy the browser kept from an older build must not be taken.
    await cache.addAll(Object.keys(kSite.files).map(
        (file) => new Request(new URL(file, kScope), {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('wavlor-') && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page itself whatever its address's query (the choices); any other file of the build
// as kept; anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== kScope.origin) return;
  const file = url.pathname.startsWith(kScope.pathname) ?
      decodeURIComponent(url.pathname.slice(kScope.pathname.length)) || 'index.html' : null;
  if (file === null || !Object.hasOwn(kSite.files, file)) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = await cache.match(new URL(file, kScope));
    return kept || fetch(request);
  })());
});
