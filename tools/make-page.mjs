#!/usr/bin/env node
// Makes the web page from the released module: one HTML file that holds its stylesheet, its script
// and the program, so that it runs from any web host and opened from the disk alike, with no
// further request.  The same inputs give the same bytes, so a release's page can be made again and
// compared.
//
//   node tools/make-page.mjs --module RELEASED.wasm --source SOURCE --out PAGE.html
//                            [--page-module PAGE.wasm] [--wasm-opt PROGRAM]
//
// The page's module is the released one made able to wait for the keyboard: Binaryen's asyncify
// transform with only WASI's fd_read waiting, then optimised, every custom section dropped, and
// checked to use nothing but the first version of WebAssembly (which every browser with WebAssembly
// runs).  --page-module writes it out too.  The script is web/page.js and the modules it imports,
// each in a scope of its own; SOURCE names the version and the commit for the page's footer, and
// LICENSE is shown in full beside them, since the page travels alone.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const root = fileURLToPath(new URL('..', import.meta.url));
const web = join(root, 'web');

const { values: options } = parseArgs({
  options: {
    module: { type: 'string' },
    source: { type: 'string' },
    out: { type: 'string' },
    'page-module': { type: 'string' },
    'wasm-opt': { type: 'string', default: 'wasm-opt' },
  },
});
for (const required of ['module', 'source', 'out']) {
  if (options[required] === undefined) fail(`--${required} is missing`);
}

function fail(message) {
  process.stderr.write(`make-page: ${message}\n`);
  process.exit(1);
}

// The arguments that make the page's module from the released one, whose own list of the
// features it may use is dropped first, so that only the first version's are allowed: fd_read is
// the one import that waits.
const STRIP_FEATURES = ['--strip-target-features'];
const ASYNCIFY = [
  '--mvp-features',
  '--asyncify',
  '--pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read',
  '-O2',
  '--strip-debug',
  '--strip-producers',
];

function wasmOpt(input, passes, output) {
  const run = spawnSync(options['wasm-opt'], [input, ...passes, '-o', output], { encoding: 'utf8' });
  if (run.error !== undefined) fail(`cannot run ${options['wasm-opt']}: ${run.error.message}`);
  if (run.status !== 0) fail(`${options['wasm-opt']} ${passes.join(' ')} failed on ${input}:\n${run.stderr}`);
}

function pageModule(released) {
  const scratch = mkdtempSync(join(tmpdir(), 'make-page-'));
  try {
    wasmOpt(released, STRIP_FEATURES, join(scratch, 'plain.wasm'));
    wasmOpt(join(scratch, 'plain.wasm'), ASYNCIFY, join(scratch, 'page.wasm'));
    return readFileSync(join(scratch, 'page.wasm'));
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// One module's source, split into what it imports, what it exports and its code without either.
const IMPORT = /^import \{([^}]*)\} from '\.\/([a-z_]+\.js)';\n/gm;
const EXPORT = /^export (?:async function|function|class|const|let) ([A-Za-z_$][\w$]*)/gm;

function readModule(file) {
  const text = readFileSync(join(web, file), 'utf8');
  const imports = [...text.matchAll(IMPORT)].map(([, names, from]) => ({
    names: names.split(',').map((name) => name.trim()).filter((name) => name !== ''),
    from,
  }));
  const code = text.replace(IMPORT, '');
  if (/^\s*(import|export)\b/m.test(code.replace(EXPORT, ''))) {
    fail(`web/${file}: an import or export of a form this page's build does not take`);
  }
  const exports = [...code.matchAll(EXPORT)].map(([, name]) => name);
  return { file, imports, exports, code: code.replace(/^export /gm, '') };
}

// The modules page.js needs, each after those it imports.
function modulesInOrder(entry) {
  const ordered = [];
  const seen = new Set();
  const visit = (file, path) => {
    if (path.includes(file)) fail(`web/${file} imports itself through ${path.join(' -> ')}`);
    if (seen.has(file)) return;
    const module = readModule(file);
    for (const { from } of module.imports) visit(from, [...path, file]);
    seen.add(file);
    ordered.push(module);
  };
  visit(entry, []);
  return ordered;
}

const scopeName = (file) => `module_${file.replace(/\.js$/, '')}`;

// Each module in a function of its own, so that modules may use the same names inside them; what
// it imports comes from the objects the modules before it returned.
function script(entry) {
  return modulesInOrder(entry)
    .map(({ file, imports, exports, code }) => {
      const taken = imports
        .map(({ names, from }) => `const { ${names.join(', ')} } = ${scopeName(from)};\n`)
        .join('');
      const given = exports.length > 0 ? `return { ${exports.join(', ')} };\n` : '';
      return `// ${file}\nconst ${scopeName(file)} = (() => {\n${taken}${code.trimEnd()}\n${given}})();\n`;
    })
    .join('');
}

const escapeHtml = (text) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

function replaceOnce(page, placeholder, text) {
  const at = page.indexOf(placeholder);
  if (at === -1 || page.indexOf(placeholder, at + 1) !== -1) {
    fail(`web/index.html must hold ${placeholder} once`);
  }
  return page.slice(0, at) + text + page.slice(at + placeholder.length);
}

const [nameLine, commitLine] = readFileSync(options.source, 'utf8').split('\n');
const version = /^rovnice (\S+)$/.exec(nameLine)?.[1];
const commit = /^commit (\S+)$/.exec(commitLine ?? '')?.[1];
if (version === undefined || commit === undefined) fail(`${options.source} names no version and commit`);

const program = pageModule(options.module);
const code = script('page.js');
const style = readFileSync(join(web, 'style.css'), 'utf8');
if (/<\/script/i.test(code) || /<\/style/i.test(style)) fail('the script or the stylesheet would end its tag');
let page = readFileSync(join(web, 'index.html'), 'utf8');
page = replaceOnce(page, '<link rel="stylesheet" href="style.css">', `<style>\n${style}</style>`);
// A plain script rather than a module, at the end of the page: it runs as soon as it is read, with
// the page above it in place, and costs no module loading.
page = replaceOnce(page, '<script type="module" src="page.js"></script>',
  `<script>\n'use strict';\n(() => {\n${code}})();\n</script>`);
page = replaceOnce(page, '@VERSION@', escapeHtml(version));
page = replaceOnce(page, '@COMMIT@', escapeHtml(commit));
page = replaceOnce(page, '@LICENSE@', escapeHtml(readFileSync(join(root, 'LICENSE'), 'utf8').trimEnd()));
page = replaceOnce(page, '@PROGRAM@', program.toString('base64'));
writeFileSync(options.out, page);
if (options['page-module'] !== undefined) writeFileSync(options['page-module'], program);
