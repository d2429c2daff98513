'use strict';
// The service worker: keeps the whole site (the list the build wrote, with its version) in a cache
// of that version, so after one visit the page loads, assembles and runs with no server. A new
// version is fetched in the background on a later visit and waits until the page says to take it
// (the page shows a notice with a button), so a page never runs half old and half new files.
importScripts('site-files.js');
const cacheName = `tivaloren-${self.TivalorenSite.version}`;
const siteFiles = ['./', 'site-files.js', ...self.TivalorenSite.files.filter((name) => name !== 'sw.js')];

self.addEventListener('install', (event) => {
  // cache: 'reload' so the copies come from the server, not the browser's HTTP cache.
  event.waitUntil(caches.open(cacheName).then((cache) =>
    cache.addAll(siteFiles.map((name) => new Request(name, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('tivaloren-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-new-version') self.skipWaiting();
});

// The cached copy first (the page's query string, as in ?lang=, does not matter); what the cache
// lacks goes to the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(request)));
});
