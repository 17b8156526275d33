#!/usr/bin/env node
// Makes the web page from the released module: one HTML file that holds its stylesheet, its script
// and the program, so that it runs from any web host and opened from the disk alike, with no
// further request.  The same inputs give the same bytes, so a release's page can be made again and
// compared.
//
//   node tools/make-page.mjs --module RELEASED.wasm [--source SOURCE --out PAGE.html]
//                            [--page-module PAGE.wasm] [--wasm-opt PROGRAM] [--esbuild PROGRAM]
//
// The page's module is the released one made able to wait for the keyboard (tools/page/module.mjs);
// --page-module writes it out too, and alone it is all that is made.  The script is web/page.js
// and the modules it imports, bundled by esbuild for the browsers web/.browserslistrc names
// (tools/page/script.mjs); SOURCE names the version and the commit for the page's footer, and
// LICENSE is shown in full beside them, since the page travels alone.  The page's policy names its
// script and stylesheet by their hashes (tools/page/policy.mjs), checked on the page as made.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { pageModule } from './page/module.mjs';
import { checkPolicy, contentSecurityPolicy } from './page/policy.mjs';
import { bundleScript, esbuildTargets } from './page/script.mjs';
import { asciiMarkup, escapeHtml, fillTemplate, inlineText } from './page/template.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const web = join(root, 'web');

const { values: options } = parseArgs({
  options: {
    module: { type: 'string' },
    source: { type: 'string' },
    out: { type: 'string' },
    'page-module': { type: 'string' },
    'wasm-opt': { type: 'string', default: 'wasm-opt' },
    esbuild: { type: 'string', default: 'esbuild' },
  },
});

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

function makePage(program) {
  const { version, commit } = versionAndCommit(options.source);
  const script = inlineText('script', bundleScript(join(web, 'page.js'), {
    esbuild: options.esbuild, targets: esbuildTargets(join(web, '.browserslistrc')),
  }));
  const style = inlineText('style', readFileSync(join(web, 'style.css'), 'utf8'));
  const page = asciiMarkup(fillTemplate(readFileSync(join(web, 'index.html'), 'utf8'), {
    POLICY: escapeHtml(contentSecurityPolicy({ scripts: [script], styles: [style] })),
    STYLE: style,
    SCRIPT: script,
    VERSION: escapeHtml(version),
    COMMIT: escapeHtml(commit),
    LICENSE: escapeHtml(readFileSync(join(root, 'LICENSE'), 'utf8').trimEnd()),
    PROGRAM: program.toString('base64'),
  }));
  checkPolicy(page);
  return page;
}

try {
  if (options.module === undefined) fail('--module is missing');
  if ((options.out === undefined) !== (options.source === undefined)) fail('--out and --source go together');
  if (options.out === undefined && options['page-module'] === undefined) fail('nothing to make: give --out or --page-module');
  const program = pageModule(options.module, { wasmOptProgram: options['wasm-opt'] });
  if (options.out !== undefined) writeFileSync(options.out, makePage(program));
  if (options['page-module'] !== undefined) writeFileSync(options['page-module'], program);
} catch (error) {
  fail(error.message);
}
