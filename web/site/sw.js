"use strict";
// Keeps the site for offline use. Each version of the site has a cache of
// its own, named for its contents; a new version, once served, installs
// beside the old, takes over at once and removes the old cache.
const CACHE = "orvelin-rating-calc-@VERSION@";
const FILES = ["./", "index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png"];

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

// The network first, so that a new version shows as soon as it is served,
// and this version's copy when the network fails.
self.addEventListener("fetch", (event) => {
    if (event.request.method !== "GET")
        return;
    event.respondWith(fetch(event.request).catch(() => caches.open(CACHE)
        .then((cache) => cache.match(event.request, { ignoreSearch: true }))
        .then((response) => response ?? Response.error())));
});
