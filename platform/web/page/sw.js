// The service worker: keeps every file of this build, so a later visit plays with the
// network off. tools/web/build writes kVersion and kFiles (each file with its SHA-256)
// above this line.
//
// Caches are named by the worker's scope, so two builds on one origin (/game/, /beta/)
// never remove each other's. A file is copied from what this scope already holds (what the
// page fetched on its first visit, or the build before) when its content is the one listed;
// only the rest comes from the network.
const kPrefix = "hordetap-" + self.registration.scope + "-";
const kCache = kPrefix + kVersion;
// What the page put aside on its first visit (see page.js).
const kFetched = "hordetap-fetched-" + new URL(self.registration.scope).pathname;
// The caches of builds before the names held the scope.
const kUnscoped = /^hordetap-[0-9a-f]{16}$/;

function Hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// A copy of `url` from the caches `names` whose body is `sha`, or null.
async function KeptCopy(names, url, sha) {
  for (const name of names) {
    const cache = await caches.open(name);
    const kept = await cache.match(url, { ignoreSearch: true });
    if (!kept) continue;
    const body = await kept.arrayBuffer();
    if (Hex(await crypto.subtle.digest("SHA-256", body)) !== sha) continue;
    // The body is kept decoded: only its type goes with it.
    const type = kept.headers.get("Content-Type");
    return new Response(body, { status: 200, headers: type ? { "Content-Type": type } : {} });
  }
  return null;
}

async function Fill() {
  const cache = await caches.open(kCache);
  const names = (await caches.keys()).filter((n) => n === kFetched || (n.startsWith(kPrefix) && n !== kCache));
  for (const [file, sha] of kFiles) {
    const url = new URL(file, self.registration.scope).href;
    if (await cache.match(url)) continue;
    const copy = await KeptCopy(names, url, sha);
    if (copy) {
      await cache.put(url, copy);
      continue;
    }
    const response = await fetch(url, { cache: "no-cache" });
    if (!response.ok) throw new Error(file + ": " + response.status);
    const body = await response.clone().arrayBuffer();
    // A file that changed on the server while this build was being kept: try again later.
    if (Hex(await crypto.subtle.digest("SHA-256", body)) !== sha) throw new Error(file + " is not this build's");
    await cache.put(url, response);
  }
  // The scope's own page, for navigations.
  const page = await cache.match(new URL("index.html", self.registration.scope).href);
  if (page) await cache.put(self.registration.scope, page);
}

self.addEventListener("install", (event) => {
  // A new build waits for the page to ask (in its menu), unless no build runs yet.
  event.waitUntil(Fill());
});

self.addEventListener("message", (event) => {
  if (event.data && event.data.activate) self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((n) => n === kFetched || kUnscoped.test(n) || (n.startsWith(kPrefix) && n !== kCache))
            .map((n) => caches.delete(n))
        )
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
            request.mode === "navigate" ? cache.match(self.registration.scope) : Response.error()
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
