#!/usr/bin/env node
// Makes the web page from the released module: one HTML file that holds its stylesheet, its script
// and the program, so that it runs from any web host and opened from the disk alike, with no
// further request.  The same inputs give the same bytes, so a release's page can be made again and
// compared.
//
//   node tools/make-page.mjs --module RELEASED.wasm [--source SOURCE [--out PAGE.html]
//                            [--folder FOLDER]] [--page-module PAGE.wasm] [--wasm-opt PROGRAM]
//                            [--esbuild PROGRAM] [--rsvg-convert PROGRAM]
//
// The page's module is the released one made able to wait for the keyboard (tools/page/module.mjs);
// --page-module writes it out too, and alone it is all that is made.  The script is web/page.js
// and the modules it imports, bundled by esbuild for the browsers web/.browserslistrc names
// (tools/page/script.mjs); SOURCE names the version and the commit for the page's footer, and
// LICENSE is shown in full beside them, since the page travels alone.  The stylesheet is minified
// by esbuild too (tools/page/style.mjs).  The page's policy names its
// script and stylesheet by their hashes (tools/page/policy.mjs), checked on the page as made.
//
// --folder makes the folder a web host serves: the hosted page as index.html, which also names a
// manifest and Apple's icon and keeps its folder for offline use with a service worker, with the
// manifest, the icons (drawn by rsvg-convert), the worker, README.md, LICENSE and SOURCE beside it
// (tools/page/hosted.mjs).  The one-file page (--out) has none of that.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import {
  WORKER, MANIFEST, hostedHead, iconAddress, icons, manifest, serviceWorker,
} from './page/hosted.mjs';
import { pageModule } from './page/module.mjs';
import {
  checkPolicy, contentSecurityPolicy, hostPolicy, runningScripts, stylesheets,
} from './page/policy.mjs';
import { bundleScript, esbuildTargets } from './page/script.mjs';
import { minifyStyle } from './page/style.mjs';
import {
  asciiMarkup, browserLineEnds, escapeHtml, fillTemplate, inlineText, licenceMarkup, shortCommit,
} from './page/template.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));

const { values: options } = parseArgs({
  options: {
    module: { type: 'string' },
    source: { type: 'string' },
    out: { type: 'string' },
    folder: { type: 'string' },
    'rsvg-convert': { type: 'string', default: 'rsvg-convert' },
    'page-module': { type: 'string' },
    'wasm-opt': { type: 'string', default: 'wasm-opt' },
    esbuild: { type: 'string', default: 'esbuild' },
    // The page's sources, web/ by default (a test makes the page from a copy).
    web: { type: 'string', default: join(root, 'web') },
  },
});
const { web } = options;
// A text file as the page takes it: with LF line ends, however it was checked out.
const readText = (path) => browserLineEnds(readFileSync(path, 'utf8'));

function fail(message) {
  process.stderr.write(`make-page: ${message}\n`);
  process.exit(1);
}

// SOURCE's version and commit.
function versionAndCommit(file) {
  const [nameLine, commitLine] = readFileSync(file, 'utf8').split('\n');
  const version = /^rovnice (\S+)$/.exec(nameLine)?.[1];
  const commit = /^commit (\S+)$/.exec(commitLine ?? '')?.[1];
  if (version === undefined || commit === undefined) fail(`${file} names no version and commit`);
  return { version, commit };
}

// The page, one-file or hosted, from the parts they share; the hosted page runs one script more,
// in its head.
function makePage(parts, { hosted }) {
  const scripts = hosted ? [parts.folderScript, ...parts.scripts] : parts.scripts;
  const page = asciiMarkup(fillTemplate(parts.template, {
    POLICY: escapeHtml(contentSecurityPolicy({ scripts, styles: parts.styles, hosted })),
    HOSTPOLICY: escapeHtml(hostPolicy({ scripts, styles: parts.styles, hosted })),
    ICON: escapeHtml(iconAddress(web)),
    HOSTED: hosted ? hostedHead(parts.folderScript) : '',
    STYLE: parts.style,
    SCRIPT: parts.script,
    VERSION: escapeHtml(parts.version),
    COMMIT: escapeHtml(shortCommit(parts.commit)),
    LICENSE: licenceMarkup(readText(join(root, 'LICENSE'))),
    PROGRAM: parts.program.toString('base64'),
  }));
  checkPolicy(page, { hosted });
  return page;
}

function pageParts(program) {
  const { version, commit } = versionAndCommit(options.source);
  const targets = esbuildTargets(join(web, '.browserslistrc'));
  const script = inlineText('script', bundleScript(join(web, 'page.js'), { esbuild: options.esbuild, targets }));
  const folderScript = inlineText('script',
    bundleScript(join(web, 'folder_address.js'), { esbuild: options.esbuild, targets }).trim());
  const style = inlineText('style', browserLineEnds(minifyStyle(join(web, 'style.css'), { esbuild: options.esbuild, targets })));
  // The template's comments are for its reader; the page does without them.
  const template = readText(join(web, 'index.html')).replace(/\n?<!--[\s\S]*?-->/g, '');
  // Every stylesheet the page holds: its own, and those the template writes out as they stand (the
  // one in <noscript>).
  const styles = [style, ...stylesheets(template).filter((text) => text !== '@STYLE@')];
  // And every script it runs: its own, and those the template holds as they stand (the one that
  // keeps the keys typed while the page loads).
  const scripts = [...runningScripts(template).filter((text) => text !== '@SCRIPT@'), script];
  return { version, commit, script, scripts, folderScript, style, styles, program, template };
}

// The description the manifest gives, the page's own (its English one).
function description(template) {
  const found = /<meta name="description"[^>]* content="([^"]*)">/.exec(template);
  if (found === null) fail('web/index.html has no description');
  return found[1];
}

// The web host's folder: the hosted page and everything beside it.
function makeFolder(folder, parts) {
  const files = {
    'index.html': Buffer.from(makePage(parts, { hosted: true })),
    [MANIFEST]: Buffer.from(manifest({ description: description(parts.template) })),
    ...icons(web, options['rsvg-convert']),
    'README.md': readFileSync(join(root, 'README.md')),
    LICENSE: readFileSync(join(root, 'LICENSE')),
    SOURCE: readFileSync(options.source),
  };
  files[WORKER] = Buffer.from(serviceWorker(web, { version: parts.version, files }));
  mkdirSync(folder, { recursive: true });
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(folder, name), bytes);
}

try {
  if (options.module === undefined) fail('--module is missing');
  const pages = options.out !== undefined || options.folder !== undefined;
  if (pages !== (options.source !== undefined)) fail('--source goes with --out or --folder');
  if (!pages && options['page-module'] === undefined) fail('nothing to make: give --out, --folder or --page-module');
  const program = pageModule(options.module, { wasmOptProgram: options['wasm-opt'] });
  if (pages) {
    const parts = pageParts(program);
    if (options.out !== undefined) writeFileSync(options.out, makePage(parts, { hosted: false }));
    if (options.folder !== undefined) makeFolder(options.folder, parts);
  }
  if (options['page-module'] !== undefined) writeFileSync(options['page-module'], program);
} catch (error) {
  fail(error.message);
}
