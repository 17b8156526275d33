// The hosted page kept for use offline: where the page names a manifest (the hosted page does, the
// one-file page does not) and came over HTTP or HTTPS, it registers the service worker that lies
// beside it in its folder, which keeps the folder's files on the device (service_worker.js).
// Opened from the disk nothing is registered: the page is on the device already.  Where the page
// cannot be kept for use offline, it tells `notKept` why, once, as a reason: { kind, file, status,
// message }, kind one of
//   insecure: the page did not come over HTTPS (nor from this computer), where no worker may run;
//   sandboxed: a frame's sandbox gives the page no origin of its own, which keeps nothing;
//   unsupported: the browser has no service workers here (a private window, an old browser);
//   policy: the website's own security policy refuses the worker;
//   type: the host sends the worker as a type the browser refuses for a script;
//   refused: the browser refused the worker for a reason of its own (message);
//   changed, status, clears, failed: the worker could not keep a file (service_worker.js says how);
//   stopped: the worker's install ended, or stood still, with no word from it while it was getting
//     a file (as a browser ends it that the host told to clear the site's storage);
//   dropped: the install ended with no word from the worker at all.
// Should the install that stood still end well after all, `kept` is told.  The page runs as it is
// either way: it needs no worker to run.  Where an older release of the folder is kept and a newer
// one cannot be, nothing is said: the older one goes on whole.
export function keepForOffline({ notKept, kept }) {
  if (document.querySelector('link[rel="manifest"]') === null) return;
  if (!/^https?:$/.test(location.protocol)) return;
  let told = false;
  const tell = (reason) => {
    if (told) return;
    told = true;
    notKept(reason);
  };
  if (window.origin === 'null') return tell({ kind: 'sandboxed' });
  let container;
  try {
    if (window.isSecureContext === false) return tell({ kind: 'insecure' });
    container = navigator.serviceWorker;
  } catch (error) {
    // Reading it throws where the frame's sandbox forbids it.
    return tell({ kind: 'sandboxed', message: String(error) });
  }
  if (container === undefined || container === null) return tell({ kind: 'unsupported' });

  // The page's folder, its address's last slash (web/folder_address.js gave it one where the host
  // dropped it), and the worker's address in it.
  const folder = new URL('./', location.href).href;
  const worker = new URL('service-worker.js', folder).href;
  // What the worker says: the file it is getting, and why an install failed; an install that stands
  // still this long on one file has stopped.
  let getting = null;
  let said = null;
  let stillTimer = null;
  const STILL_MS = 20000;
  const silentEnd = () => (said !== null ? said : getting !== null ? { kind: 'stopped', file: getting } : { kind: 'dropped' });
  container.addEventListener('message', (event) => {
    const message = event.data;
    if (!message || message.folder !== folder) return;
    if (message.rovnice === 'not kept') said = message.reason;
    if (message.rovnice !== 'getting') return;
    getting = message.file;
    clearTimeout(stillTimer);
    stillTimer = setTimeout(() => tell(silentEnd()), STILL_MS);
  });
  if (typeof container.startMessages === 'function') container.startMessages();
  let refusedByPolicy = false;
  const noteViolation = (event) => {
    if (event.blockedURI === worker || /^(worker|script)-src/.test(event.violatedDirective)) refusedByPolicy = true;
  };
  document.addEventListener('securitypolicyviolation', noteViolation);
  // Whether the folder's release is kept on the device: a worker of the folder's is active.
  const keptNow = (registration) => registration.active !== null && registration.active.scriptURL === worker;
  // An install ends in a worker that is active, or in one that is no more, telling why.
  const watch = (registration, installing) => {
    installing.addEventListener('statechange', () => {
      if (installing.state === 'activated') {
        clearTimeout(stillTimer);
        if (told) kept();
      }
      if (installing.state !== 'redundant' || keptNow(registration)) return;
      clearTimeout(stillTimer);
      // The worker's word comes before its end, or just after it.
      setTimeout(() => tell(silentEnd()), 500);
    });
  };
  container.register(worker, { scope: folder }).then((registration) => {
    document.removeEventListener('securitypolicyviolation', noteViolation);
    if (registration.installing !== null) watch(registration, registration.installing);
    registration.addEventListener('updatefound', () => {
      if (registration.installing !== null) watch(registration, registration.installing);
    });
  }, (error) => {
    // The policy's word on the refusal may come just after it.
    setTimeout(() => {
      document.removeEventListener('securitypolicyviolation', noteViolation);
      const message = String((error && error.message) || error);
      if (refusedByPolicy || /Content.Security.Policy|\bCSP\b|by policy/i.test(message)) tell({ kind: 'policy' });
      else if (/MIME|content.type/i.test(message)) tell({ kind: 'type', message });
      else tell({ kind: 'refused', message });
    }, 200);
  });
}

// The scripts in the page that are not its own and that stand before its policy, where the policy
// cannot keep them from running (a host's or a proxy's, added to the page): `own` are the page's.
export function scriptsBeforePolicy(own) {
  const policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
  return [...document.scripts].filter((script) => own.indexOf(script) < 0 &&
    (policy === null || (policy.compareDocumentPosition(script) & Node.DOCUMENT_POSITION_PRECEDING) !== 0));
}
