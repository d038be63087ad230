// The service worker: keeps every file of this build, so a later visit plays with the
// network off. tools/web/build writes kVersion and kFiles above this line.
const kCache = "hordetap-" + kVersion;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(kCache)
      .then((cache) => cache.addAll(kFiles))
      .then(() => self.skipWaiting())
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((n) => n.startsWith("hordetap-") && n !== kCache).map((n) => caches.delete(n)))
      )
      .then(() => self.clients.claim())
  );
});

// The kept copy first: it is the build the page was made with. What is not kept (another
// query string, say) comes from the network, and without one from the kept page.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  event.respondWith(
    caches.open(kCache).then((cache) =>
      cache.match(request, { ignoreSearch: request.mode === "navigate" }).then(
        (kept) =>
          kept ||
          fetch(request).catch(() =>
            request.mode === "navigate" ? cache.match("./") : Response.error()
          )
      )
    )
  );
});

self.addEventListener("notificationclick", (event) => {
  event.notification.close();
  event.waitUntil(
    self.clients.matchAll({ type: "window" }).then((windows) =>
      windows.length ? windows[0].focus() : self.clients.openWindow("./")
    )
  );
});
