// The hosted page's service worker: it keeps the files of the page's folder on the device, so that
// the page opens and runs offline once it has been opened online.  When it is installed it fetches
// each of the folder's files from the host, past any HTTP cache, into a cache named by the release
// and a hash of those files, all of them or none, each checked against the hash its release gave it;
// it then answers every request for one of them from that cache, and takes no part in any other
// (the page's own policy refuses those).  It asks the network for nothing but its files.
//
// The hosted page, index.html, is checked for what it runs, not byte for byte: a host or a proxy may
// add to a page (a comment after its end, a script of its own before its body ends), which the
// page's policy keeps from running.  Its head, up to and with its policy, must be the release's,
// so that nothing added can run before the policy does, and each of its scripts and stylesheets
// (its program among them), and the footer's line that names the release, must be there as the
// release made them (tools/page/hosted.mjs's pageChecks).
//
// A new release is a new worker, since its cache's name is in its text: the browser installs it at
// the next visit, and once it has every file as its release made it, it takes over and deletes
// every cache an earlier release of the same folder kept, so that the page is never made of two
// releases' files.  Where the host has the new worker but not yet every file of its release (an
// upload half done, a stale copy), the install fails and the older release goes on running whole;
// the browser tries again at a later visit.  Where an install fails, the worker tells the folder's
// open pages why (offline.js says it).  A release taken off its host retires: where the host
// answers the worker's own address with "not found", the worker unregisters and deletes what it
// kept, and the next visit is the host's.  tools/page/hosted.mjs fills in RELEASE.
const RELEASE = JSON.parse('@RELEASE@');

// The folder the worker lies in, which is all it covers.
const folder = new URL('./', self.location.href).href;
// Caches are shared by every page of the host: those of this folder start with this prefix.
const prefix = `rovnice ${folder} `;
const cacheName = `${prefix}${RELEASE.version} ${RELEASE.hash}`;
const urls = RELEASE.files.map((file) => new URL(file, folder).href);
const index = new URL('index.html', folder).href;

// The file a request asks for, as the cache knows it: the folder itself is its index.html.
function fileFor(request) {
  const url = new URL(request.url);
  url.hash = '';
  url.search = '';
  const href = url.href === folder ? index : url.href;
  return urls.indexOf(href) >= 0 ? href : null;
}

// Why a file could not be kept, for the page to say: `kind` is one of offline.js's reasons.
class NotKept extends Error {
  constructor(reason) {
    super(`${reason.kind}: ${reason.file || ''} ${reason.status || ''}`);
    this.reason = reason;
  }
}

async function integrityOf(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return `sha256-${btoa(String.fromCharCode.apply(null, digest))}`;
}
const utf8 = new TextEncoder();

// Whether the hosted page's text is the release's in all it runs (RELEASE.page).
async function isTheReleasePage(text) {
  if (text.indexOf(RELEASE.page.head) !== 0) return false;
  for (const part of RELEASE.page.parts) {
    let found = false;
    for (let at = text.indexOf(part.open); !found && at >= 0; at = text.indexOf(part.open, at + 1)) {
      const start = at + part.open.length;
      const end = text.indexOf(part.close, start);
      if (end < 0) break;
      found = await integrityOf(utf8.encode(text.slice(start, end))) === part.integrity;
    }
    if (!found) return false;
  }
  return true;
}

// The file as the release made it, from the host's answer, or NotKept saying how it is not: an
// answer but the whole file (a status other than 200: a 404, a 206 with part of it), one that has
// the browser clear the site's storage (which would take the kept files and the worker with it),
// or bytes other than the release's.
async function releaseFile(file, response) {
  if (response.status !== 200) throw new NotKept({ kind: 'status', file, status: response.status });
  if (response.headers.has('clear-site-data')) throw new NotKept({ kind: 'clears', file });
  const bytes = await response.arrayBuffer();
  const fits = file === RELEASE.page.file ? await isTheReleasePage(new TextDecoder().decode(bytes))
    : await integrityOf(bytes) === RELEASE.integrity[file];
  if (!fits) throw new NotKept({ kind: 'changed', file });
  return bytes;
}

// The file's answer as it is kept, under the address it is asked at: a host may redirect one of the
// folder's addresses to another (index.html to the folder, as a host's "clean URLs" do), and a
// response that followed a redirect is one a browser must refuse for a navigation, whose redirect
// mode is its own.  The body is the bytes as checked, already decoded: the headers that told how
// they travelled (compressed, their length) go.
const TRAVEL_HEADERS = ['content-encoding', 'content-length', 'transfer-encoding'];
function kept(response, bytes) {
  const headers = new Headers(response.headers);
  for (const name of TRAVEL_HEADERS) headers.delete(name);
  return new Response(bytes, { status: 200, statusText: response.statusText, headers });
}

// Tells the folder's open pages how keeping the release goes: which file it is getting, and why it
// could not be kept (every page of the host hears it; each takes what is of its own folder).  A
// browser told by a host to clear the site's storage may end the worker with no word from it: the
// file it was getting then says where.
async function tell(message) {
  const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  for (const page of pages) page.postMessage({ rovnice: message.kind, folder, ...message });
}

// The host's answer to a request for one of the folder's files, or NotKept where no answer has come
// in ANSWER_MS: where a host tells the browser to clear the site's storage with a file, a browser may
// hold the worker's request until the worker has ended (Firefox: for a minute), and the pages it
// opens meanwhile with it, so the worker gives up first, and its install with it.  An answer's body
// may take longer: only its start is waited for.
const ANSWER_MS = 10000;
function answered(url, file) {
  let timer;
  const late = new Promise((done, failed) => {
    timer = setTimeout(() => failed(new NotKept({ kind: 'stopped', file })), ANSWER_MS);
  });
  const answer = fetch(url, { cache: 'no-store', credentials: 'same-origin' });
  return Promise.race([answer, late]).finally(() => clearTimeout(timer));
}

// One file after another, each put away before the next is asked for (a browser holds a connection
// until the answer's body is read, and has a handful to a host); all of them, or, where one cannot
// be had, none, and the install fails.
async function keepFiles() {
  const cache = await caches.open(cacheName);
  try {
    for (let at = 0; at < urls.length; at++) {
      await tell({ kind: 'getting', file: RELEASE.files[at] });
      const response = await answered(urls[at], RELEASE.files[at]);
      await cache.put(urls[at], kept(response, await releaseFile(RELEASE.files[at], response)));
    }
  } catch (error) {
    await caches.delete(cacheName);
    await tell({ kind: 'not kept', reason: error instanceof NotKept ? error.reason : { kind: 'failed', message: String(error) } });
    throw error;
  }
}

async function forgetThisFolder(except) {
  const names = await caches.keys();
  await Promise.all(names.filter((name) => name.indexOf(prefix) === 0 && name !== except)
    .map((name) => caches.delete(name)));
}

// Where the host answers the worker's own address with "not found" (a host that answers at all: a
// network that is down tells nothing), the release has been taken down: the worker goes, with what
// it kept, and the next visit is the host's (the page open now is the device's, which is over).
async function retireIfTakenDown() {
  let response;
  try {
    response = await fetch(self.location.href, { cache: 'no-store', credentials: 'same-origin' });
  } catch (error) {
    return;
  }
  if (response.status !== 404 && response.status !== 410) return;
  // What it kept first: a browser may hold the unregistering until this visit's event is over.
  await forgetThisFolder(null);
  await self.registration.unregister();
}

// From the release's cache, which it only reads (opening it would make it again, empty, once the
// release has retired).
async function answer(request, file) {
  const found = await caches.match(file, { cacheName });
  // Not there only where the browser let the cache go: then from the host, as without a worker.
  return found || fetch(request);
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepFiles().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(forgetThisFolder(cacheName).then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const file = fileFor(event.request);
  if (file === null) return;
  event.respondWith(answer(event.request, file));
  // A visit, answered from the device: whether the host still has the release is asked beside it.
  if (event.request.mode === 'navigate') event.waitUntil(retireIfTakenDown());
});
