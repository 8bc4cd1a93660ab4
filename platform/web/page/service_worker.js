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

// Whether a request is for one of the page's own files (by path, whatever its query).
function isPageFile(url) {
    if (url.origin !== self.location.origin) return false;
    return pageFiles.some((name) => new URL(name, self.registration.scope).pathname === url.pathname);
}

self.addEventListener('fetch', (event) => {
    const url = new URL(event.request.url);
    if (event.request.method !== 'GET' || !isPageFile(url)) return;
    const kept = () => caches.match(url.pathname).then((answer) => answer ?? Promise.reject(new TypeError('not kept')));
    event.respondWith(
        fetch(event.request)
            .then((response) => {
                // The answer is kept by its path, for a start with any query.
                if (response.ok) {
                    const copy = response.clone();
                    event.waitUntil(caches.open(cacheName).then((cache) => cache.put(url.pathname, copy)));
                }
                return response;
            })
            .catch(kept));
});
