// The hosted page kept for use offline: where the page names a manifest (the hosted page does, the
// one-file page does not) and came over HTTP or HTTPS, it registers the service worker that lies
// beside it, which keeps the folder's files on the device (service_worker.js).  Opened from the
// disk, or where the browser has no service workers, nothing is registered and the page runs as it
// is.  A registration that fails leaves the page as it is too: it needs no worker to run.
export function keepForOffline() {
  if (document.querySelector('link[rel="manifest"]') === null) return;
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  navigator.serviceWorker.register('service-worker.js').catch(() => {});
}
