// platform/web/page/service_worker.js -- keeps the page's files, so that the page starts without the network once opened
//
// Every request for a file of the page goes to the network first, so that a
// new build is seen as soon as it is served; the answer is kept, and the kept
// one is given when the network fails. The files are kept at installation, so
// the first visit is enough for a start offline.
'use strict';

const cacheName = 'velkarin-page';
const pageFiles = [
    'velkarin.html',
    'velkarin.js',
    'velkarin.wasm',
    'velkarin.data',
    'velkarin.webmanifest',
    'velkarin-256.png',
];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(pageFiles)));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(self.clients.claim());
});

function isPageFile(url) {
    return url.origin === self.location.origin && pageFiles.some((name) => new URL(name, self.registration.scope).pathname === url.pathname);
}

self.addEventListener('fetch', (event) => {
    const url = new URL(event.request.url);
    if (event.request.method !== 'GET' || !isPageFile(url)) return;
    event.respondWith(
        fetch(event.request)
            .then((response) => {
                if (response.ok) {
                    const kept = response.clone();
                    caches.open(cacheName).then((cache) => cache.put(url.pathname, kept));
                }
                return response;
            })
            .catch(() =>
                caches.match(url.pathname).then((kept) => kept ?? Promise.reject(new TypeError('offline, and not kept')))));
});
