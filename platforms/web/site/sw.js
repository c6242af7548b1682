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

// Firefox gives a page that is not isolated from other origins a clock that steps in whole
// milliseconds, and on it the game's timer misses ticks at the fastest gravity; an isolated page
// gets a fine one. So the page this worker answers with is isolated in Firefox, by the two
// headers a host would send. Chromium's clock is fine either way, and isolation costs Chromium
// and WebKit time at every visit, so their pages are left as they are (docs/performance.md has
// the figures). Everything the page loads is its own, as its policy already requires, which the
// embedder policy asks of it.
const ISOLATE = /\bFirefox\//.test(self.navigator.userAgent);

function isolated(response) {
  // A redirect or an error of the network is passed on as it is: it has no page to isolate.
  if (response.type !== 'basic') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body,
                      {status: response.status, statusText: response.statusText, headers});
}

// The cache first, the network for what it lacks.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const answer = caches.open(CACHE).then((cache) =>
      cache.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request)));
  event.respondWith(ISOLATE && event.request.mode === 'navigate' ? answer.then(isolated) : answer);
});
