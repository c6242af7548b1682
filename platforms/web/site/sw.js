// Keeps the game's files so that it starts again without the network. The list and the cache's
// name are filled in by the build; a new build brings a new name and replaces the old cache.
'use strict';
const CACHE = 'blockfall-@SITE_HASH@';
const FILES = [@SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The page isolated from other origins, as the site asks of its host, also where the host
// cannot send the headers: an isolated page's clock is precise enough for a 1 ms timer. Every
// file of the site comes from its own origin, so isolation keeps none of them out.
const ISOLATION = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};

function isolated(response) {
  if (!response || response.type === 'opaque' || response.type === 'error') return response;
  const headers = new Headers(response.headers);
  for (const name of Object.keys(ISOLATION)) headers.set(name, ISOLATION[name]);
  return new Response(response.body,
      {status: response.status, statusText: response.statusText, headers: headers});
}

// The cache first, the network for what it lacks.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const page = event.request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then((cache) =>
      cache.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request)))
      .then((response) => page ? isolated(response) : response));
});
