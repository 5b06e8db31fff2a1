// Starts the game offline once it has been loaded: the game's files are kept
// under one cache per build; everything else (the backend) goes to the network.
"use strict";
var CACHE = "quillo-@BUILD@";
var FILES = @FILES@;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES);
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf("quillo-") === 0 && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var req = event.request;
  if (req.method !== "GET") {
    return;
  }
  var url = new URL(req.url);
  if (url.origin !== self.location.origin) {
    return;
  }
  var scope = new URL(self.registration.scope);
  var path = url.pathname.slice(scope.pathname.length);
  var isPage = req.mode === "navigate" || path === "" || path === "index.html";
  var known = isPage || FILES.indexOf(path) >= 0;
  if (!known) {
    return;  // the backend's answers are never kept
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(isPage ? "index.html" : path).then(function (hit) {
      return hit || fetch(req);
    });
  }));
});
