// The page's script: web/page.js and every module it imports, bundled by esbuild into one plain
// script, minified and written for the browsers web/.browserslistrc names.  esbuild refuses an
// import of a name no module exports, and keeps every export a live binding, so what the bundle does
// is what the modules say.  The same sources and the same esbuild give the same bytes.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

// esbuild's names for the browsers browserslist names.
const ESBUILD_BROWSERS = {
  chrome: 'chrome', edge: 'edge', firefox: 'firefox', safari: 'safari', ios_saf: 'ios',
  opera: 'opera',
};

// esbuild's targets for a browserslist file whose entries are each "BROWSER >= VERSION" (comments
// and blank lines aside): the form both tools read alike.  Any other form is refused, so that the
// two never disagree on what the file means.
export function esbuildTargets(browserslistFile) {
  const targets = [];
  for (const [index, raw] of readFileSync(browserslistFile, 'utf8').split('\n').entries()) {
    const line = raw.replace(/#.*/, '').trim();
    if (line === '') continue;
    const entry = /^([a-z_]+) >= (\d+(?:\.\d+)?)$/.exec(line);
    if (entry === null || !Object.hasOwn(ESBUILD_BROWSERS, entry[1])) {
      throw new Error(`${browserslistFile}:${index + 1}: not of the form "BROWSER >= VERSION" ` +
        `for one of ${Object.keys(ESBUILD_BROWSERS).join(', ')}: ${raw}`);
    }
    targets.push(`${ESBUILD_BROWSERS[entry[1]]}${entry[2]}`);
  }
  if (targets.length === 0) throw new Error(`${browserslistFile} names no browser`);
  return targets;
}

// The script, as text, from the module `entry` and those it imports.  Fails with esbuild's own
// message when esbuild refuses the modules.
export function bundleScript(entry, { esbuild = 'esbuild', targets, minify = true }) {
  const run = spawnSync(esbuild, [
    entry,
    '--bundle',
    '--format=iife',
    `--target=${targets.join(',')}`,
    ...(minify ? ['--minify'] : []),
    '--legal-comments=none',
    '--log-level=warning',
    // Modules are strict code; the bundle stays strict.
    '--banner:js="use strict";',
  ], { encoding: 'utf8', maxBuffer: 64 << 20, timeout: 60_000 });
  if (run.error !== undefined) throw new Error(`cannot run ${esbuild}: ${run.error.message}`);
  if (run.status !== 0 || run.stderr.trim() !== '') {
    throw new Error(`${esbuild} refused ${entry}:\n${run.stderr}`);
  }
  return run.stdout;
}
