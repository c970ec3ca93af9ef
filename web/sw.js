// The page's service worker: it keeps a copy of the site (the page, the module, the
// bundled scenes) so that the page opens without a network after one visit. Requests go
// to the network first and the copy is refreshed from it; without a network the copy
// answers. tools/build-web.sh writes the list of files and the version into this file.
const kVersion = 'SMOKEDOTS_SITE_VERSION';
const kFiles = SMOKEDOTS_SITE_FILES;
const kCache = `smokedots-${kVersion}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      const response = await fetch(request);
      if (response.ok) cache.put(request, response.clone()).catch(() => {});
      return response;
    } catch (error) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
