// The hosted page's service worker: it keeps the files of the page's folder on the device, so that
// the page opens and runs offline once it has been opened online.  When it is installed it fetches
// each of the folder's files from the host, past any HTTP cache, into a cache named by the release
// and a hash of those files, all of them or none, each checked against the hash its release gave it
// (a fetch's integrity); it then answers every request for one of them from that cache, and takes
// no part in any other (the page's own policy refuses those).  It asks the network for nothing but
// its files.  A new release is a new worker, since its cache's name is in its text: the browser
// installs it at the next visit, and once it has every file as its release made it, it takes over
// and deletes every cache an earlier release of the same folder kept, so that the page is never
// made of two releases' files.  Where the host has the new worker but not yet every file of its
// release (an upload half done, a stale copy), the install fails and the older release goes on
// running whole; the browser tries again at a later visit.  tools/page/hosted.mjs fills in RELEASE.
const RELEASE = JSON.parse('@RELEASE@');

// The folder the worker lies in, which is all it covers.
const folder = new URL('./', self.location.href).href;
// Caches are shared by every page of the host: those of this folder start with this prefix.
const prefix = `rovnice ${folder} `;
const cacheName = `${prefix}${RELEASE.version} ${RELEASE.hash}`;
const urls = RELEASE.files.map((file) => new URL(file, folder).href);
const integrity = RELEASE.files.map((file) => RELEASE.integrity[file]);
const index = new URL('index.html', folder).href;

// The file a request asks for, as the cache knows it: the folder itself is its index.html.
function fileFor(request) {
  const url = new URL(request.url);
  url.hash = '';
  url.search = '';
  const href = url.href === folder ? index : url.href;
  return urls.indexOf(href) >= 0 ? href : null;
}

// The response as the file's own, under the address it was asked at: a host may redirect one of the
// folder's addresses to another (index.html to the folder, as a host's "clean URLs" do), and a
// response that followed a redirect is one a browser must refuse for a navigation, whose redirect
// mode is its own.  The body is the same bytes, already checked against the release's hash, and
// already decoded: the headers that told how it travelled (compressed, its length) go.
const TRAVEL_HEADERS = ['content-encoding', 'content-length', 'transfer-encoding'];
async function unredirected(response) {
  if (!response.redirected) return response;
  const headers = new Headers(response.headers);
  for (const name of TRAVEL_HEADERS) headers.delete(name);
  return new Response(await response.arrayBuffer(), { status: response.status, statusText: response.statusText, headers });
}

// One file after another, each put away before the next is asked for (a browser holds a connection
// until the answer's body is read, and has a handful to a host); all of them, or, where one cannot
// be had, none, and the install fails.
async function keepFiles() {
  const cache = await caches.open(cacheName);
  try {
    for (let index = 0; index < urls.length; index++) {
      const url = urls[index];
      const response = await fetch(url, { cache: 'no-store', credentials: 'same-origin', integrity: integrity[index] });
      if (!response.ok) throw new Error(`${url}: ${response.status}`);
      await cache.put(url, await unredirected(response));
    }
  } catch (error) {
    await caches.delete(cacheName);
    throw error;
  }
}

async function forgetOtherReleases() {
  const names = await caches.keys();
  await Promise.all(names.filter((name) => name.indexOf(prefix) === 0 && name !== cacheName)
    .map((name) => caches.delete(name)));
}

async function answer(request, file) {
  const cache = await caches.open(cacheName);
  const kept = await cache.match(file);
  // Not there only where the browser let the cache go: then from the host, as without a worker.
  return kept || fetch(request);
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepFiles().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(forgetOtherReleases().then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const file = fileFor(event.request);
  if (file !== null) event.respondWith(answer(event.request, file));
});
