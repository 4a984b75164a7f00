// SPDX-License-Identifier: MIT
// The page's service worker: every file of the page is kept in the browser's cache at the first
// visit, so that the page (an installed app too) starts with no network. A request goes to the
// network first, so a newer build is used as soon as the server has it, and the cache answers
// only when the network does not. The saved font and palette are in the page's own storage,
// which this leaves alone.
'use strict';
const cacheName = 'glyph13-page';
const pageFiles = ['./', 'index.html', 'run-main.js', 'glyph13.js', 'glyph13.wasm', 'convert-worker.js',
  'glyph13-convert.js', 'glyph13-convert.wasm', 'icon.svg', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(pageFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

async function answer(request) {
  const cache = await caches.open(cacheName);
  try {
    const response = await fetch(request);
    if (response.ok && new URL(request.url).origin === self.location.origin) await cache.put(request, response.clone());
    return response;
  } catch (offline) {
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw offline;
  }
}

self.addEventListener('fetch', (event) => {
  if (event.request.method === 'GET') event.respondWith(answer(event.request));
});
