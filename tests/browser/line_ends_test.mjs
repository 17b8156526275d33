// The page made from sources checked out with CR LF line ends, as on Windows: the page must be the
// same bytes as the one made from the sources as they are (the browser reads CR LF as LF, and so
// hashes the script and the stylesheet without CR), and so, opened from the disk, its policy must
// let its script run (the prompt shows) and its stylesheet apply (the screen has its colour).
//   node line_ends_test.mjs --browser ENGINE --module RELEASED.wasm --source SOURCE
//                           [--wasm-opt PROGRAM] [--esbuild PROGRAM]
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { launch, missing, skipWhere } from './browsers.mjs';
import { TEST_LIMIT_MS, waitForPrompt } from './page_driving.mjs';

const { values: options } = parseArgs({
  options: {
    browser: { type: 'string' }, module: { type: 'string' }, source: { type: 'string' },
    'wasm-opt': { type: 'string', default: 'wasm-opt' }, esbuild: { type: 'string', default: 'esbuild' },
  },
});
await skipWhere(missing(options.browser));
const makePage = fileURLToPath(new URL('../../tools/make-page.mjs', import.meta.url));
const web = fileURLToPath(new URL('../../web/', import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), 'rovnice-line-ends-'));

// The sources with every LF made CR LF.
const windowsWeb = join(scratch, 'web');
cpSync(web, windowsWeb, { recursive: true });
for (const name of readdirSync(windowsWeb)) {
  const path = join(windowsWeb, name);
  writeFileSync(path, readFileSync(path, 'utf8').replace(/\n/g, '\r\n'));
}

function made(sources, out) {
  const run = spawnSync(process.execPath, [makePage, '--module', options.module, '--source', options.source,
    '--out', out, '--web', sources, '--wasm-opt', options['wasm-opt'], '--esbuild', options.esbuild],
  { encoding: 'utf8', timeout: 60_000 });
  assert.equal(run.status, 0, `make-page on ${sources}: ${run.error?.message ?? run.stderr}`);
  return readFileSync(out);
}

let browser;
before(async () => {
  browser = await launch(options.browser);
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

test('a page made from CR LF sources is the same page, and its policy lets it run', { timeout: TEST_LIMIT_MS }, async () => {
  const fromWindows = join(scratch, 'windows.html');
  assert.ok(readFileSync(join(windowsWeb, 'style.css'), 'utf8').includes('\r\n'), 'the copy has CR LF');
  const page = made(windowsWeb, fromWindows);
  assert.ok(page.equals(made(web, join(scratch, 'unix.html'))), 'the page differs with the line ends');
  const tab = await browser.newPage();
  await tab.goto(pathToFileURL(fromWindows).href);
  await waitForPrompt(tab);
  const background = await tab.evaluate(() => getComputedStyle(document.getElementById('screen').parentNode).backgroundColor);
  assert.equal(background, 'rgb(22, 22, 22)', 'the stylesheet was not applied');
});
