// The page's Content-Security-Policy, which it carries itself (a <meta http-equiv> element): it runs
// only the script it holds and uses only the stylesheet it holds, each named by its SHA-256 hash,
// and may reach nothing outside itself: no request of any kind, no form sent, no other base for its
// addresses.  Its icon is a data: address.  The hosted page alone may also have its manifest, the
// icons the manifest names (which the browser fetches under the page's policy) and its service
// worker, each from its own origin, and nothing more.
//
// WebAssembly may be compiled: 'wasm-unsafe-eval' says so to browsers since 2022; the older ones
// the page is made for (Safari 12 to 15, Chrome before 97) compile it only under 'unsafe-eval'.  That
// also lets the page's own script make code from a string, which it never does; a script that is
// not the page's runs at all only by its hash, and nothing, eval'd or not, can reach the network.
import { createHash } from 'node:crypto';

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// The texts of the inline scripts in `html` that run: those with no type, or a JavaScript one (a
// data block, type application/wasm;base64, runs nothing); and of its inline stylesheets.
export const runningScripts = (html) => [...html.matchAll(/<script((?:\s[^>]*)?)>([\s\S]*?)<\/script>/g)]
  .filter(([, attributes]) => !/\btype="(?!text\/javascript")/.test(attributes)).map(([, , text]) => text);
export const stylesheets = (html) => [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map(([, text]) => text);

// The policy for a page whose inline <script> elements hold `scripts` and <style> elements `styles`.
export function contentSecurityPolicy({ scripts, styles, hosted = false }) {
  const sources = (texts) => (texts.length > 0 ? texts.map(hash).join(' ') : "'none'");
  return [
    "default-src 'none'",
    `script-src ${sources(scripts)} 'wasm-unsafe-eval' 'unsafe-eval'`,
    `style-src ${sources(styles)}`,
    hosted ? "img-src data: 'self'" : 'img-src data:',
    ...(hosted ? ["manifest-src 'self'", "worker-src 'self'"] : []),
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
}

// What a web host's own Content-Security-Policy header, where it sends one, must allow beside
// anything else it says, for the page to run: a browser enforces the header's policy and the page's
// own, each whole, so the header must let the page have what its own policy lets it have.  The
// page's own script and stylesheet by their hashes, and WebAssembly compiled; its icon; the hosted
// page's manifest, the icons it names and its service worker from its own folder (a worker-src of
// its own, since where a header has none a worker falls under its script-src).  The page says it
// where its script cannot run (web/index.html); README says the rest (older browsers that want
// 'unsafe-eval').
export function hostPolicy({ scripts, styles, hosted = false }) {
  return [
    `script-src ${scripts.map(hash).join(' ')} 'wasm-unsafe-eval'`,
    `style-src ${styles.map(hash).join(' ')}`,
    hosted ? "img-src 'self' data:" : 'img-src data:',
    ...(hosted ? ["manifest-src 'self'", "worker-src 'self'"] : []),
  ].join('; ');
}

// Reads the made page back: its policy must be its first element after the character set, and
// name the hash of every script it runs and every stylesheet it holds, and nothing else by hash;
// the hosted page's, and it alone, names its manifest and lets it have that and its worker from its
// own origin.  Throws, saying what differs.
export function checkPolicy(page, { hosted = false } = {}) {
  const head = /<head>\s*<meta charset="utf-8">\s*<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(page);
  if (head === null) throw new Error('the page does not begin its head with its policy');
  const policy = head[1];
  const named = (directive) => {
    const found = new RegExp(`(?:^|; )${directive} ([^;]*)`).exec(policy);
    return found === null ? [] : found[1].split(' ').filter((source) => source.startsWith("'sha256-")).sort();
  };
  const scripts = runningScripts(page).map(hash).sort();
  const styles = stylesheets(page).map(hash).sort();
  for (const [directive, inline] of [['script-src', scripts], ['style-src', styles]]) {
    if (JSON.stringify(named(directive)) !== JSON.stringify(inline)) {
      throw new Error(`the policy's ${directive} names ${named(directive).join(' ') || 'no hash'}, ` +
        `the page holds ${inline.join(' ') || 'nothing'}`);
    }
  }
  for (const directive of ['manifest-src', 'worker-src']) {
    const found = new RegExp(`(?:^|; )${directive} ([^;]*)`).exec(policy)?.[1] ?? null;
    if (found !== (hosted ? "'self'" : null)) {
      throw new Error(`the ${hosted ? 'hosted' : 'one-file'} page's policy has ${directive} ${found ?? 'nowhere'}`);
    }
  }
  if (/<link rel="manifest"/.test(page) !== hosted) {
    throw new Error(`the ${hosted ? 'hosted page names no' : 'one-file page names a'} manifest`);
  }
  const markup = page.replace(/<(script|style)([^>]*)>[\s\S]*?<\/\1>/g, '<$1$2></$1>');
  const attribute = /<[^>]*\s(style|on[a-z]+)="/i.exec(markup);
  if (attribute !== null) throw new Error(`the page has a ${attribute[1]} attribute, which its policy refuses`);
  return policy;
}
