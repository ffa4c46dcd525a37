// The service worker: keeps the app shell so the game starts and plays with no network. A new
// build is a new cache; it waits until the page's next start (index.html asks it to take over).
var VERSION = '@VERSION@';
var CACHE = 'memory-' + VERSION;
var SHELL = ['./', 'index.html', 'memory.js', 'memory.wasm', 'memory.worker.js', 'memory.data',
             'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon.svg',
             'assets/Music/BGMusic.ogg'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Checked with the server rather than taken from the HTTP cache unseen, but not fetched
    // again when unchanged: the page has just downloaded them.
    return cache.addAll(SHELL.map(function (u) { return new Request(u, { cache: 'no-cache' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('memory-') === 0 && k !== CACHE; })
                           .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'activate') self.skipWaiting();
});

// The shell from the cache; fonts for other scripts kept once fetched (they are fetched on first
// need, not with the shell); anything else (the backend's API) from the network.
self.addEventListener('fetch', function (event) {
  var req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  var font = /\/fonts\/[^/]+\.ttf$/.test(new URL(req.url).pathname);
  event.respondWith(caches.open(CACHE).then(function (cache) {
    var key = req.mode === 'navigate' ? 'index.html' : req;
    return cache.match(key, { ignoreSearch: req.mode === 'navigate' }).then(function (hit) {
      if (hit || !font) return hit || fetch(req);
      return fetch(req).then(function (answer) {
        if (answer.ok) cache.put(req, answer.clone());
        return answer;
      });
    });
  }));
});

// A tap on a reminder brings the game forward, or opens it.
self.addEventListener('notificationclick', function (event) {
  event.notification.close();
  event.waitUntil(self.clients.matchAll({ type: 'window' }).then(function (list) {
    if (list.length > 0) return list[0].focus();
    return self.clients.openWindow('./');
  }));
});
