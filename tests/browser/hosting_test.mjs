// The web folder on the static hosts a teacher may put it on, each played by a server on 127.0.0.1
// that serves the folder as such a host does: plainly, with "pretty URLs" (index.html redirected to
// its folder), in a subfolder whose address without its slash is redirected, cached for long with
// ETags, compressed, with an HTML 404 page, the manifest of a type the host does not know, headers
// of the host's own, and a Content-Security-Policy header of its own.  Each host gets a browser of
// its own, with a fresh profile, and four visits: the first, until the service worker controls
// the page; a reload; the address typed into a new tab; and a reload once the host has gone, where
// the page must come from the device and run a dialogue whose answer is the released module's.
// Every visit shows the page under the address it was asked at, never an error page.  A host's
// policy that keeps the script from running is said on the page, in English and Czech, with what
// the policy must allow; a policy that allows it runs the page, offline too.
//   node hosting_test.mjs --browser ENGINE --folder WEB_FOLDER --module RELEASED.wasm
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { parseArgs } from 'node:util';
import { hostPolicy, runningScripts, stylesheets } from '../../tools/page/policy.mjs';
import { scriptWords } from '../../web/texts.js';
import { launch, missing, serve, skipWhere } from './browsers.mjs';
import {
  PROMPT, TEST_LIMIT_MS, press, referenceRun, screen, waitForExit, waitForPrompt, waitForScreen, waitUntil,
} from './page_driving.mjs';

const { values: options } = parseArgs({
  options: { browser: { type: 'string' }, folder: { type: 'string' }, module: { type: 'string' } },
});
await skipWhere(missing(options.browser));
const engine = options.browser;

// What the hosted page holds: its script and stylesheet, and so what a host's own policy must allow,
// as the page says it where it cannot run.
const index = readFileSync(join(options.folder, 'index.html'), 'utf8');
const allowed = hostPolicy({ scripts: runningScripts(index), styles: stylesheets(index), hosted: true });
const files = readdirSync(options.folder);
// A worker fetches the folder's files one after another before it takes over: on a busy machine
// that takes a few seconds.
const WORKER_WAIT_MS = 30_000;
// The page says where its script cannot run only after a moment (web/style.css).
const BLOCKED_WAIT_MS = 10_000;

// The hosts, each as the server plays it (browsers.mjs's serve, options.host), and the address of
// the folder a visit starts from, relative to the host's root, when it is not the folder's own.
const NOT_FOUND = '<!doctype html><html lang="en"><title>Page not found</title><h1>404: Page not found</h1></html>';
const HOSTS = [
  { name: 'a plain static host', host: {} },
  { name: 'pretty URLs, index.html redirected to its folder', host: { cleanUrls: true } },
  { name: 'a subfolder with pretty URLs, its address without the slash redirected',
    host: { at: '/apps/rovnice/', cleanUrls: true }, first: 'apps/rovnice' },
  { name: 'long caching with ETags', host: { maxAge: 600 } },
  { name: 'compressed', host: { gzip: true, maxAge: 600 } },
  { name: 'an HTML page for a 404, in a subfolder', host: { at: '/rovnice/', notFound: NOT_FOUND } },
  { name: 'the manifest as a type the host does not know',
    host: { types: { '.webmanifest': 'application/octet-stream' } } },
  { name: 'headers of its own', host: { headers: {
    'X-Content-Type-Options': 'nosniff', 'Cross-Origin-Opener-Policy': 'same-origin',
    'Referrer-Policy': 'no-referrer', 'X-Frame-Options': 'DENY', 'Permissions-Policy': 'camera=(), microphone=()',
  } } },
  { name: 'a policy of its own that allows what the page says it must',
    host: { headers: { 'Content-Security-Policy': `default-src 'self'; ${allowed}` } } },
];

// One host, played for a browser of its own: runs `visits(page, browser, host, folder)`, where
// folder is the folder's address, and checks that the host was asked for nothing but the folder's
// files.
async function onHost(host, visits) {
  const server = await serve(options.folder, { host });
  const folder = new URL((host.at ?? '/').slice(1), server.url).href;
  const browser = await launch(engine);
  try {
    const page = await browser.newPage();
    await visits(page, browser, server, folder);
  } finally {
    await browser.close();
    await server.stop();
  }
  const path = new URL(folder).pathname;
  const theFolders = new Set([path, path.slice(0, -1), ...files.map((file) => `${path}${file}`)]);
  const unknown = server.requests.filter((asked) => !theFolders.has(asked.split('?')[0]));
  assert.deepEqual(unknown, [], `the host was asked for what the folder does not hold: ${server.requests.join(' ')}`);
}

const controlled = (page) =>
  page.evaluate(() => navigator.serviceWorker !== undefined && navigator.serviceWorker.controller !== null);

// The page loaded and showing its prompt, at `address` (or, on a first visit that the host
// redirects, where it redirected to), and no error page; `how` says which visit, for a failure.
async function expectPage(page, how, addresses) {
  await waitForPrompt(page).catch(async (error) => {
    const at = await page.evaluate(() => location.href).catch(() => 'an address the page cannot tell');
    throw new Error(`${how}, at ${at}: ${error.message}`);
  });
  const at = await page.evaluate(() => location.href);
  assert.ok(addresses.includes(at), `${how}: the page is at ${at}, not ${addresses.join(' or ')}`);
}

async function dialogue(page, how) {
  const expected = referenceRun(options.module, '3 4\n\n');
  await press(page, '3 4\n');
  await waitForScreen(page, `${PROMPT}3 4\nx =  -1.33\n`);
  await press(page, '\n');
  assert.equal(await waitForExit(page), expected.code, how);
  assert.equal((await screen(page)).text, `${expected.stdout.replace('x =', '3 4\nx =')}\n`, how);
}

describe(`the web folder on static hosts, in ${engine}`, { concurrency: 3 }, () => {
  for (const { name, host, first } of HOSTS) {
    test(name, { timeout: TEST_LIMIT_MS }, () => onHost(host, async (page, browser, server, folder) => {
      const start = first === undefined ? folder : new URL(first, server.url).href;
      const other = `${folder}index.html`;
      // The first visit: the folder's address as it is shared, which the host may redirect.
      await page.goto(start);
      await expectPage(page, 'the first visit', [folder, other]);
      await waitUntil(page, 'the service worker to control the page', () =>
        navigator.serviceWorker !== undefined && navigator.serviceWorker.controller !== null, [], WORKER_WAIT_MS);
      if (engine === 'chromium') {
        const devtools = await page.raw.createCDPSession();
        const { installabilityErrors } = await devtools.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, [], 'what Chromium finds missing for the page to be installed');
        await devtools.detach();
      }
      await page.reload();
      await expectPage(page, 'a reload', [folder, other]);
      assert.ok(await controlled(page), 'a reload: no worker controls the page');
      // The folder's index.html typed into a new tab: the worker answers it as it stands.
      const tab = await browser.newTab();
      await tab.goto(other);
      await expectPage(tab, 'index.html in a new tab', [other]);
      assert.ok(await controlled(tab), 'index.html in a new tab: no worker controls the page');
      // The host is gone: the page comes from the device, under both its addresses.
      await server.stop();
      await tab.reload();
      await expectPage(tab, 'a reload offline', [other]);
      await dialogue(tab, 'a dialogue offline');
      await tab.goto(folder);
      await expectPage(tab, 'the folder offline', [folder]);
    }));
  }

  // A host whose own policy refuses the page's script (default-src 'self', as stricter hosts and
  // school networks send): the terminal says so in both languages, with what the policy must allow.
  test('a policy of its own that refuses the page\'s script', { timeout: TEST_LIMIT_MS }, () =>
    onHost({ headers: { 'Content-Security-Policy': "default-src 'self'" } }, async (page, browser, server, folder) => {
      await page.goto(folder);
      await waitUntil(page, 'the page to say why it cannot run', () => {
        const blocked = document.getElementById('blocked');
        return blocked !== null && getComputedStyle(blocked).visibility === 'visible' && blocked.getClientRects().length > 0;
      }, [], BLOCKED_WAIT_MS);
      const seen = await page.evaluate(async () => ({
        texts: [...document.querySelectorAll('#blocked p')].map((p) => ({ lang: p.lang, text: p.textContent })),
        workers: navigator.serviceWorker === undefined ? 0 : (await navigator.serviceWorker.getRegistrations()).length,
      }));
      const said = (lang) => seen.texts.filter((p) => p.lang === lang).map((p) => p.text).join(' ');
      assert.match(said('en'), /^rovnice cannot run on this website: the website's security settings block the page's script\. /);
      assert.match(said('en'), /Content-Security-Policy header must allow this/);
      assert.match(said('cs'), /^Program rovnice na tomto webu nemůže běžet: bezpečnostní nastavení webu blokuje skript stránky\. /);
      assert.match(said('cs'), /hlavička Content-Security-Policy musí povolovat toto/);
      assert.equal(said(''), allowed, 'what the page says the policy must allow');
      assert.equal(seen.workers, 0, 'a worker was registered');
    }));

  // A policy that lets the script run but not compile WebAssembly: the status says what it lacks.
  test('a policy of its own that allows the script but not WebAssembly', { timeout: TEST_LIMIT_MS }, () => {
    const hashes = allowed.split('; ').filter((directive) => !directive.startsWith('worker-src'))
      .map((directive) => directive.replace(" 'wasm-unsafe-eval'", '')).join('; ');
    return onHost({ headers: { 'Content-Security-Policy': `default-src 'self'; ${hashes}` } }, async (page, browser, server, folder) => {
      await page.goto(folder);
      await waitUntil(page, 'the status to say what the policy refuses', (expected) =>
        document.getElementById('status').textContent === expected, [scriptWords('en').wasmRefused]);
      assert.equal(await page.evaluate(() => document.getElementById('blocked')), null, 'the script left what says it cannot run');
    });
  });
});

