// The service worker: keeps one build of the site in a cache of its own, so
// that the page loads and runs without a network, and never serves the
// files of two builds to one page (a .wasm of one build with the .js of
// another would fail in odd ways).
//
// The build writes in BUILD, a hash of every file of the site, and FILES,
// the site's files. The cache is named after the worker's scope and BUILD,
// so that sites in other folders of the same host keep their own caches.
// - install: fetches every file from the server into the cache, marked as
//   its answers go out; a server that already holds another build, or a
//   file that fails, fails the install, which the browser tries again later.
// - activate: deletes this site's caches of other builds, takes over.
// - a load of the page asks the server for index.html first, waiting at
//   most NAVIGATION_WAIT_MS. index.html carries the build's hash, so it
//   differs whenever any file differs: when the server's equals the cached
//   one, the page's files come from the cache; when it differs, that page
//   gets all its files from the server (and the browser installs the new
//   worker beside it). Without an answer in time, the cached build is
//   served whole.
"use strict";

var BUILD = "@BUILD@";
var FILES = [/* @FILES@ */];
var NAVIGATION_WAIT_MS = 3000;

var SCOPE = self.registration.scope; // ends in "/"
var PREFIX = "zentrello " + SCOPE + " ";
var CACHE = PREFIX + BUILD;
var INDEX = new URL("index.html", SCOPE).href;

// The pages (client ids) that found a newer build on the server when they
// loaded: they get every file from the server.
var fromServer = new Set();

function buildOf(html) {
  var found = /data-build="([^"]*)"/.exec(html);
  return found ? found[1] : "";
}

// Each file goes into the cache as its answer will go out (see uncached):
// an answer straight from the cache is handed to the page as it is stored,
// while one made anew at each request streams through this worker, which
// made every file of a warm load arrive some 12 ms later.
function store(cache, name) {
  var request = new Request(new URL(name, SCOPE).href, { cache: "no-cache" });
  return fetch(request).then(function (response) {
    if (!response.ok) throw new Error(name + ": " + response.status);
    return response.blob().then(function (body) {
      return cache.put(request, uncached(response, body));
    });
  });
}

self.addEventListener("install", function (event) {
  event.waitUntil(
    caches.open(CACHE).then(function (cache) {
      return Promise.all(
        FILES.map(function (name) {
          return store(cache, name);
        })
      )
        .catch(function (error) {
          return caches.delete(CACHE).then(function () {
            throw error;
          });
        })
        .then(function () {
          return cache.match(INDEX);
        })
        .then(function (index) {
          return index.text();
        })
        .then(function (html) {
          if (buildOf(html) !== BUILD) {
            return caches.delete(CACHE).then(function () {
              throw new Error("the server holds build " + buildOf(html) + ", not " + BUILD);
            });
          }
          return self.skipWaiting();
        });
    })
  );
});

self.addEventListener("activate", function (event) {
  event.waitUntil(
    caches
      .keys()
      .then(function (names) {
        var old = names.filter(function (name) {
          return name.startsWith(PREFIX) && name !== CACHE;
        });
        return Promise.all(
          old.map(function (name) {
            return caches.delete(name);
          })
        );
      })
      .then(function () {
        return self.clients.claim();
      })
  );
});

// Every answer goes out marked "no-cache": the browser's own caches (the
// memory cache a new page shares with the one before it included) would
// otherwise take a file of the last build as still fresh, going by its
// age, and never ask this worker for the new one. `body`, when given,
// replaces the response's own.
function uncached(response, body) {
  if (!response || response.type === "opaque") return response;
  var headers = new Headers(response.headers);
  headers.set("Cache-Control", "no-cache");
  return new Response(body === undefined ? response.body : body, {
    status: response.status,
    statusText: response.statusText,
    headers: headers,
  });
}

function isPage(url) {
  var path = url.split(/[?#]/)[0];
  return path === SCOPE || path === INDEX;
}

// A load of the page: see the top of the file.
function loadPage(event) {
  var server = fetch(INDEX, { cache: "no-cache" })
    .then(function (response) {
      return response.ok ? response : null;
    })
    .catch(function () {
      return null;
    });
  var late = new Promise(function (resolve) {
    setTimeout(resolve, NAVIGATION_WAIT_MS, null);
  });
  var cached = caches.open(CACHE).then(function (cache) {
    return cache.match(INDEX);
  });
  return Promise.all([Promise.race([server, late]), cached]).then(function (found) {
    var fresh = found[0];
    var own = found[1];
    if (!fresh) return own || fetch(event.request);
    if (!own) {
      fromServer.add(event.resultingClientId);
      return fresh;
    }
    return Promise.all([fresh.clone().text(), own.text()]).then(function (texts) {
      if (texts[0] !== texts[1]) {
        fromServer.add(event.resultingClientId);
        self.registration.update().catch(function () {});
      }
      return fresh;
    });
  });
}

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || !request.url.startsWith(SCOPE)) return;
  if (request.mode === "navigate") {
    if (isPage(request.url)) event.respondWith(loadPage(event).then(uncached));
    return;
  }
  if (fromServer.has(event.clientId)) {
    event.respondWith(fetch(request, { cache: "no-cache" }).then(uncached));
    return;
  }
  // The cache's answers are stored marked already (store).
  event.respondWith(
    caches.match(request, { ignoreSearch: true, cacheName: CACHE }).then(function (hit) {
      return hit || fetch(request).then(uncached);
    })
  );
});
