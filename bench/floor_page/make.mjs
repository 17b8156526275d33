// Makes the floor page as tools/make-page.mjs makes the web page: the script bundled by esbuild for
// the same browsers, the program as base64, a policy naming the script by its hash, checked.
//   node bench/floor_page/make.mjs --module FLOOR.wasm --out FLOOR.html [--esbuild PROGRAM]
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { checkPolicy, contentSecurityPolicy } from '../../tools/page/policy.mjs';
import { bundleScript, esbuildTargets } from '../../tools/page/script.mjs';
import { fillTemplate, inlineText } from '../../tools/page/template.mjs';

const { values: options } = parseArgs({
  options: { module: { type: 'string' }, out: { type: 'string' }, esbuild: { type: 'string', default: 'esbuild' } },
});
const here = (file) => fileURLToPath(new URL(file, import.meta.url));
const script = inlineText('script', bundleScript(here('floor.js'), {
  esbuild: options.esbuild, targets: esbuildTargets(here('../../web/.browserslistrc')),
}));
const page = fillTemplate(readFileSync(here('index.html'), 'utf8'), {
  POLICY: contentSecurityPolicy({ scripts: [script], styles: [] }),
  SCRIPT: script,
  PROGRAM: readFileSync(options.module).toString('base64'),
});
checkPolicy(page);
writeFileSync(options.out, page);
