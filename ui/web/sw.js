// The site's service worker: every file of one build in one cache, named by the build's
// content hash; answers from that cache first. A new build installs beside the running one
// and takes over at the next start, when no page of the old one is open any more, so a page
// never mixes two builds' files. On taking over it deletes the older caches.
'use strict';
const cacheName = 'qz-@BUILD_HASH@';
const files = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(cacheName).then((cache) =>
      // Past the browser's HTTP cache: the files must be this build's.
      cache.addAll(files.map((file) => new Request(file, { cache: 'reload' }))),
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
