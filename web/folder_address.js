// The hosted page's address as its folder's, before the page asks for any other file: a host that
// drops a folder's trailing slash (it answers /rovnice/ by a redirect to /rovnice) leaves the page
// an address against which its own files' addresses resolve one folder up, to the site's own
// manifest and service worker, if it has any.  The hosted page is always its folder's index.html,
// so an address that ends in none of "/", "/index" or a file's ".html" is its folder's, without the
// slash: the address shown gets the slash back, which asks nothing of the host, and every address in
// the page then resolves inside its folder, as its service worker's scope is.  (In the head of the
// hosted page alone, before its links, as tools/page/hosted.mjs puts it there.)
(function () {
  var path = location.pathname;
  if (/(\/|\/index|\.html?)$/.test(path)) return;
  try {
    history.replaceState(history.state, '', path + '/' + location.search + location.hash);
  } catch (error) {
    // A frame that its sandbox gives no origin of its own may not change its address: such a frame
    // keeps nothing for use without a network either, and the page says so (offline.js).
    return error;
  }
})();
