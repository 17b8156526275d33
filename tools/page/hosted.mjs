// What the hosted page has beside it, for a web host to serve as one folder: a manifest, so that a
// browser can install the page as an app (an icon on a phone's home screen, a window of its own on
// a computer); its icons, drawn from the SVG sources by librsvg's rsvg-convert; and a service worker
// that keeps the folder's files on the device, so that the page runs offline after the first
// visit.  The one-file page has none of them: from the disk there is no worker, and it asks for no
// file.  The same inputs give the same bytes.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { browserLineEnds } from './template.mjs';

export const MANIFEST = 'manifest.webmanifest';
export const WORKER = 'service-worker.js';

// The icons the folder holds: the SVG as it stands, and PNGs drawn from the sources at their sizes.
// The 512-pixel one and Apple's fill their square (a phone cuts its own shape out of them, and keeps
// what lies within the central circle of 80 %, where the drawing is); the others keep their corners.
const ICONS = [
  { file: 'icon.svg', source: 'icon.svg' },
  { file: 'icon-192.png', source: 'icon.svg', size: 192 },
  { file: 'icon-512.png', source: 'icon-maskable.svg', size: 512 },
  { file: 'apple-touch-icon.png', source: 'icon-maskable.svg', size: 180 },
];

// The colours of the page's own background, in the light scheme and the dark (web/style.css).
const LIGHT = '#f4f4f0';
const DARK = '#1f1f1f';

// The head's links to the manifest and Apple's icon, for the hosted page alone, after `script`, which
// gives a page whose host dropped its folder's slash its folder's address first (web/folder_address.js,
// bundled), so that they are its folder's files.
export const hostedHead = (script) =>
  `\n<script id="folder">${script}</script>` +
  `\n<link rel="manifest" href="${MANIFEST}">\n<link rel="apple-touch-icon" href="apple-touch-icon.png">`;

// What the service worker checks of the hosted page, index.html, where a host or a proxy on the way
// may add to it (a comment after its end, a script of the host's before its body ends): its head up
// to and with its policy, as the release made it, so that nothing anyone adds runs before the
// policy, which lets nothing run but the page's own scripts; each script and stylesheet it holds
// (the program among them), as elements whose texts have the release's hashes; and the footer's line
// that names the release, its version and its commit, so that no other release's page passes for it.
export function pageChecks(page) {
  const policy = /^[\s\S]*?<meta http-equiv="Content-Security-Policy" content="[^"]*">/.exec(page);
  if (policy === null) throw new Error('the hosted page has no policy in its head');
  const elements = [...page.matchAll(/(<(script|style)(?:\s[^>]*)?>)([\s\S]*?)(<\/\2>)/g),
    ...page.matchAll(/(<(p) id="source"[^>]*>)([\s\S]*?)(<\/p>)/g)];
  if (!elements.some(([, open]) => open.startsWith('<p'))) throw new Error('the hosted page names no release');
  const parts = elements.map(([, open, , text, close]) => ({ open, close, integrity: integrityOf(text) }));
  return { head: policy[0], parts };
}

const integrityOf = (bytes) => `sha256-${createHash('sha256').update(bytes).digest('base64')}`;

// The SVG icon as a data: address, which the page's policy allows as its one image.
export function iconAddress(web) {
  const svg = browserLineEnds(readFileSync(join(web, 'icon.svg'), 'utf8')).trim().replace(/"/g, "'");
  return `data:image/svg+xml,${svg.replace(/[%<>#\n]/g, (character) =>
    `%${character.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`)}`;
}

// The manifest: the app's names, what it is, its folder as where it starts and all it covers, a
// window of its own, its colours and its icons.
export function manifest({ description }) {
  return `${JSON.stringify({
    name: 'rovnice',
    short_name: 'rovnice',
    description,
    lang: 'en',
    dir: 'ltr',
    id: './',
    start_url: './',
    scope: './',
    display: 'standalone',
    background_color: LIGHT,
    theme_color: LIGHT,
    user_preferences: { color_scheme_dark: { background_color: DARK, theme_color: DARK } },
    icons: [
      { src: 'icon.svg', sizes: 'any', type: 'image/svg+xml', purpose: 'any' },
      { src: 'icon-192.png', sizes: '192x192', type: 'image/png', purpose: 'any' },
      { src: 'icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
    ],
  }, null, 2)}\n`;
}

// The icons' files: { name: bytes }.
export function icons(web, rsvgConvert) {
  const files = {};
  for (const { file, source, size } of ICONS) {
    if (size === undefined) {
      files[file] = readFileSync(join(web, source));
      continue;
    }
    const drawn = spawnSync(rsvgConvert, ['--width', String(size), '--height', String(size),
      join(web, source)], { maxBuffer: 1 << 24, timeout: 60_000 });
    if (drawn.error !== undefined) throw new Error(`cannot run ${rsvgConvert}: ${drawn.error.message}`);
    if (drawn.status !== 0) throw new Error(`${rsvgConvert} failed on ${source}: ${drawn.stderr}`);
    checkPng(drawn.stdout, size, file);
    files[file] = drawn.stdout;
  }
  return files;
}

// A PNG of `size` by `size` pixels, read back from its header.
function checkPng(bytes, size, name) {
  const signature = '89504e470d0a1a0a';
  if (bytes.length < 24 || bytes.subarray(0, 8).toString('hex') !== signature ||
      bytes.subarray(12, 16).toString('latin1') !== 'IHDR') {
    throw new Error(`${name} is not a PNG`);
  }
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  if (width !== size || height !== size) throw new Error(`${name} is ${width}x${height}, not ${size}x${size}`);
}

// The service worker, for the folder's other files `files` ({ name: bytes }): web/service_worker.js
// told the release's version, the files to keep with the hash each must have (as a fetch's
// integrity names it), what it checks of the hosted page (pageChecks) in place of index.html's
// hash, and the name of the cache it keeps them in, which the version and a hash of the files make,
// so that a new release, or any change to a file, has a cache of its own.
export function serviceWorker(web, { version, files }) {
  const names = Object.keys(files).sort();
  const digest = createHash('sha256');
  for (const name of names) {
    digest.update(`${name}\n${files[name].length}\n`);
    digest.update(files[name]);
  }
  const integrity = Object.fromEntries(names.map((name) => [name, integrityOf(files[name])]));
  const page = { file: 'index.html', ...pageChecks(files['index.html'].toString('latin1')) };
  const release = { version, hash: digest.digest('hex').slice(0, 16), files: names, integrity, page };
  const text = browserLineEnds(readFileSync(join(web, 'service_worker.js'), 'utf8'));
  const json = JSON.stringify(release).replace(/\\/g, '\\\\').replace(/'/g, "\\'");
  if (text.split("'@RELEASE@'").length !== 2) throw new Error('service_worker.js must hold \'@RELEASE@\' once');
  return text.replace("'@RELEASE@'", `'${json}'`);
}

// The release a worker made by serviceWorker() was told: its text's string read back.
export function releaseOf(workerText) {
  const found = /JSON\.parse\('((?:[^'\\]|\\.)*)'\)/.exec(workerText);
  if (found === null) throw new Error('the worker names no release');
  return JSON.parse(found[1].replace(/\\(.)/g, '$1'));
}
