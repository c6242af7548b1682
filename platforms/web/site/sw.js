// Keeps one release of the game, verified whole, so that it starts again without the network.
// The build writes in the release's name and each of its files' SHA-256 (assemble_site.py): a
// new build is a new worker, and its files are kept only when every one of them is the file
// that build made. A file cut short, the host's fallback page, another release's file or an old
// copy from an HTTP cache fails the install, and the release kept so far stays, whole.
'use strict';
const RELEASE = '@RELEASE@';
const FILES = {@FILES@};
const BYTES = @BYTES@;
// The caches of this site's releases: named by the worker's scope too, so that two sites in
// two folders of one host keep theirs apart.
const PREFIX = 'blockfall ' + self.registration.scope + ' ';
const CACHE = PREFIX + RELEASE;

function hex(digest) {
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of the release from the host, checked against its hash. Asked for with the HTTP
// cache revalidated (a host's Cache-Control or an old file's age would otherwise let an old copy
// stand in unasked), and once more past that cache should its copy still be another file.
async function fetchVerified(name) {
  let failure;
  for (const mode of ['no-cache', 'reload']) {
    const response = await fetch(name, {cache: mode, credentials: 'same-origin'});
    if (!response.ok) throw new Error(`${name}: the host answered ${response.status}`);
    const body = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) === FILES[name]) {
      // Kept as a response of its own: the bytes checked, their length, the host's type.
      const headers = {'Content-Length': String(body.byteLength)};
      const type = response.headers.get('Content-Type');
      if (type) headers['Content-Type'] = type;
      return new Response(body, {status: 200, headers});
    }
    failure = new Error(`${name} from the host is not the file of release ${RELEASE}`);
  }
  throw failure;
}

// Whether the browser has refused this worker the room for its release.
let refused = false;

// The files of `names` fetched and checked before anything is stored; a store that fails
// midway is taken back, so no cache of a release is ever left part-filled or empty.
async function keep(names, fresh) {
  await assertRoom();
  const responses = await Promise.all(names.map(fetchVerified));
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(names.map((name, i) => cache.put(name, responses[i])));
  } catch (e) {
    if (fresh) await caches.delete(CACHE);
    throw e;
  }
}

// Room for the release, asked of the browser before a single file is fetched: where it has
// already refused it, asking again costs nothing but this question.
async function assertRoom() {
  if (refused) throw new DOMException('refused before', 'QuotaExceededError');
  if (!self.navigator.storage || !self.navigator.storage.estimate) return;
  const {quota, usage} = await self.navigator.storage.estimate();
  if (quota - usage < BYTES) {
    throw new DOMException(`${quota - usage} bytes free of ${BYTES}`, 'QuotaExceededError');
  }
}

// A browser that refuses the room gets the release's worker all the same, where there is no
// release kept before it: the pages then come from the host through it, and nothing asks for
// the whole release again at every visit. A release kept before stays, and with it its worker.
async function keepRelease() {
  try {
    await keep(Object.keys(FILES), true);
  } catch (e) {
    if (!e || e.name !== 'QuotaExceededError') throw e;
    refused = true;
    const kept = (await caches.keys()).some((name) => name.startsWith(PREFIX) && name !== CACHE);
    if (kept) throw e;
  }
}

// The release's files the cache has lost while this worker runs (the player cleared the site's
// storage, or the browser let it go), fetched again and kept; one refill at a time, and none
// once the browser has refused to store them.
let refilling = null;
function refill() {
  if (refilling || refused) return refilling;
  refilling = (async () => {
    const cache = await caches.has(CACHE) ? await caches.open(CACHE) : null;
    const lost = [];
    for (const name of Object.keys(FILES)) {
      if (!cache || !(await cache.match(name))) lost.push(name);
    }
    if (lost.length) await keep(lost, !cache);
  })().catch((e) => {
    if (e && e.name === 'QuotaExceededError') refused = true;
  }).finally(() => {
    refilling = null;
  });
  return refilling;
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepRelease().then(() => self.skipWaiting()));
});

// Only once this release is kept whole are the site's older releases let go. Pages open as it
// takes over came from the release before (or from the host): what they still ask for comes
// from that release's cache, kept while one of them is open, so that a page loading as the new
// release arrives never gets a file of another build.
const earlierPages = new Set();
let earlierCache = null;

async function letGoOfEarlierReleases() {
  const open = new Set((await self.clients.matchAll()).map((client) => client.id));
  for (const id of earlierPages) {
    if (!open.has(id)) earlierPages.delete(id);
  }
  const names = (await caches.keys()).filter((name) => name.startsWith(PREFIX) &&
                                                      name !== CACHE);
  const kept = earlierPages.size ? earlierCache : null;
  await Promise.all(names.filter((name) => name !== kept).map((name) => caches.delete(name)));
}

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = (await caches.keys()).filter((name) => name.startsWith(PREFIX) &&
                                                        name !== CACHE);
    earlierCache = names.length ? names[names.length - 1] : null;
    for (const client of await self.clients.matchAll()) earlierPages.add(client.id);
    await letGoOfEarlierReleases();
    await self.clients.claim();
  })());
});

// A page asks which program this worker's release holds: another than its own means a new
// release is ready for it. A page asks as it starts, so this is also the worker's second chance
// to let go of older releases after a navigation: an engine may still count the page navigated
// away from as open while the navigation's own request comes (WebKit does), and no later
// navigation may come.
self.addEventListener('message', (event) => {
  if (event.data === 'program?' && event.source) {
    event.source.postMessage({program: FILES['blockfall.wasm']});
    if (earlierPages.size) event.waitUntil(letGoOfEarlierReleases().catch(() => {}));
  }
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
  if (response.type !== 'basic' && response.type !== 'default') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body,
                      {status: response.status, statusText: response.statusText, headers});
}

// The release's files from its cache, the network for what it lacks; a file of the release
// that the cache lacks has the cache refilled.
const RELEASE_URLS = new Set(Object.keys(FILES).map((name) => new URL(name, self.location).href));

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const earlier = earlierPages.has(event.clientId) && earlierCache;
  if (event.request.mode === 'navigate' && earlierPages.size) {
    event.waitUntil(letGoOfEarlierReleases().catch(() => {}));
  }
  const cacheName = earlier || CACHE;
  const hit = caches.match(event.request, {cacheName, ignoreSearch: true});
  const response = hit.then((found) => found || fetch(event.request));
  event.respondWith(ISOLATE && event.request.mode === 'navigate' ? response.then(isolated)
                                                                 : response);
  const url = new URL(event.request.url);
  url.search = url.hash = '';
  if (!earlier && RELEASE_URLS.has(url.href)) {
    event.waitUntil(hit.then((found) => found || refill()).catch(() => {}));
  }
});
