// The site's service worker: every file of one build in one cache, named by the build's
// content hash; answers from that cache first. A new build installs beside the running one
// and takes over at the next start, when no page of the old one is open any more, or when
// the page's user asks for it; so a page never mixes two builds' files. On taking over it
// deletes the older caches.
'use strict';
const cacheName = 'qz-@BUILD_HASH@';
const files = [@FILES@];

// A response the browser got through a redirect (a host that sends index.html on to the
// folder) must not answer a navigation: the browser refuses it. Its body is kept as a
// response of its own.
async function unredirected(response) {
  if (!response.redirected) {
    return response;
  }
  return new Response(await response.blob(), {
    status: response.status,
    statusText: response.statusText,
    headers: response.headers,
  });
}

// This build's files straight from its cache, where the browser can (static routes): no
// script of this worker runs for them, and a navigation need not wait for it to start. A
// file missing from the cache comes from the network; an address with a query goes to the
// fetch handler below, which matches it without the query.
function addRoutes(event) {
  if (typeof event.addRoutes !== 'function' || typeof URLPattern !== 'function') {
    return Promise.resolve();
  }
  try {
    const scope = new URL(self.registration.scope);
    const pattern = new URLPattern({
      protocol: scope.protocol.slice(0, -1),
      hostname: scope.hostname,
      port: scope.port,
      pathname: `${scope.pathname.replace(/[\\:*?+(){}]/g, '\\$&')}*`,
      search: '',
    });
    // A browser that knows no such route keeps the fetch handler for everything.
    return Promise.resolve(
      event.addRoutes({ condition: { urlPattern: pattern }, source: { cacheName } }),
    ).catch(() => {});
  } catch {
    return Promise.resolve();
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(addRoutes(event));
  event.waitUntil(
    caches.open(cacheName).then((cache) =>
      Promise.all(
        files.map(async (file) => {
          // Past the browser's HTTP cache: the files must be this build's.
          const response = await fetch(new Request(file, { cache: 'reload' }));
          if (!response.ok) {
            throw new Error(`${file}: ${response.status}`);
          }
          await cache.put(file, await unredirected(response));
        }),
      ),
    ),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((name) => name !== cacheName).map((name) => caches.delete(name))),
      )
      .then(() => self.clients.claim()),
  );
});

// The page's button "Neu laden": this build takes over now.
self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'take-over') {
    self.skipWaiting();
  }
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') {
    return;
  }
  event.respondWith(
    caches.open(cacheName).then((cache) =>
      // The address's fragment and query are the page's own: the folder's page answers.
      cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request)),
    ),
  );
});
