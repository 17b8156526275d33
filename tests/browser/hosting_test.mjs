// The web folder on the static hosts a teacher may put it on, each played by a server on 127.0.0.1
// that serves the folder as such a host does: plainly, with "pretty URLs" (index.html redirected to
// its folder), in a subfolder whose address without its slash is redirected, cached for long with
// ETags, compressed, with an HTML 404 page, the manifest of a type the host does not know, headers
// of the host's own, a Content-Security-Policy header of its own, what a host or a proxy adds to
// index.html (a comment after its end, a script before its body ends), and a host that drops a
// folder's trailing slash, with a manifest and a service worker of the site's own at its root.  Each
// host gets a browser of its own, with a fresh profile, and four visits: the first, until the
// service worker keeps the folder; a reload; the address typed into a new tab; and a reload once
// the host has gone, where the page must come from the device and run a dialogue whose answer is
// the released module's.  Every visit shows the page under the address it was asked at, never an
// error page, and no note of its host.  A release taken off its host after three visits retires: the
// next visit online still comes from the device, which then lets it go, and the visit after that
// is the host's own answer.
//
// Where a host keeps the page from being kept offline (a script added before the page's policy, a
// worker sent as a type the browser will not run, files answered in part, the site's storage
// cleared with index.html, a policy of the host's that refuses the worker, plain HTTP from the
// computer's address on its network), every visit says so, quietly, by the footer, with what to
// ask of the host, and the page runs all the same; offline it is gone.  A script added before the policy is
// also said.  Embedded in a frame (of the same origin, of another, sandboxed with and without an
// origin of its own), the folder and the one-file page run, take the keys and answer, and the folder
// says where the frame's sandbox keeps it from being kept.  A host's policy that keeps the script
// from running is said on the page, in English and Czech, with what the policy must allow; a
// policy that allows it runs the page, offline too.
//   node hosting_test.mjs --browser ENGINE --folder WEB_FOLDER --module RELEASED.wasm [--page ONE_FILE.html]
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { networkInterfaces } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { parseArgs } from 'node:util';
import { hostPolicy, runningScripts, stylesheets } from '../../tools/page/policy.mjs';
import { scriptWords } from '../../web/texts.js';
import { launch, missing, serve, skipWhere } from './browsers.mjs';
import {
  PROMPT, TEST_LIMIT_MS, screen, threeFour, waitForPrompt, waitForScreen, waitUntil,
} from './page_driving.mjs';

const { values: options } = parseArgs({
  options: {
    browser: { type: 'string' }, folder: { type: 'string' }, module: { type: 'string' }, page: { type: 'string' },
  },
});
await skipWhere(missing(options.browser));
const engine = options.browser;

// What the hosted page holds: its script and stylesheet, and so what a host's own policy must allow,
// as the page says it where it cannot run.
const index = readFileSync(join(options.folder, 'index.html'), 'utf8');
const allowed = hostPolicy({ scripts: runningScripts(index), styles: stylesheets(index), hosted: true });
const files = readdirSync(options.folder);
// A worker fetches the folder's files one after another before it takes over: on a busy machine
// that takes a few seconds.  Where it cannot keep them, the page says so once it knows: at the
// latest when the worker has waited its 10 s for an answer that does not come.
const WORKER_WAIT_MS = 30_000;
const NOT_KEPT_WAIT_MS = 30_000;
// The page says where its script cannot run only after a moment (web/style.css).
const BLOCKED_WAIT_MS = 10_000;

// What a host adds to a page: a script of its own (analytics, a banner), which says that it ran.
const HOST_SCRIPT = '<script>window.hostScriptRan = true;</script>';
// A school's site around the folder, with a manifest and a service worker of its own at its root,
// which the page must never take for its own.
const SCHOOL_SITE = {
  '/manifest.webmanifest': { type: 'application/manifest+json',
    body: JSON.stringify({ name: 'School intranet', start_url: '/', display: 'standalone' }) },
  '/service-worker.js': { type: 'text/javascript', body: "self.addEventListener('fetch', () => {});" },
};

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
  { name: 'a comment added after the end of index.html',
    host: { change: { 'index.html': (text) => `${text}<!-- Served by the school's web host -->\n` } } },
  { name: "a script of the host's added before the page's body ends, which the page's policy refuses",
    host: { change: { 'index.html': (text) => text.replace('</body>', `${HOST_SCRIPT}</body>`) } } },
  { name: 'the folder\'s trailing slash dropped, the site\'s own manifest and worker at its root',
    host: { at: '/rovnice/', dropSlash: true, site: SCHOOL_SITE } },
];

// Hosts that keep the folder from being kept offline, and the reasons the page may give for each
// (which one, the engine decides: Chromium names a type it refuses, Firefox and WebKit only refuse;
// a browser told to clear the site's storage stops the worker, which WebKit lets see the header).
const NOT_KEPT = [
  { name: "a script of the host's added right after <head>, before the page's policy",
    host: { change: { 'index.html': (text) => text.replace('<head>', `<head>${HOST_SCRIPT}`) } },
    reasons: [{ kind: 'changed', file: 'index.html' }], scriptNote: true },
  { name: 'the worker sent as a type the host does not know, under nosniff',
    host: { types: { '.js': 'application/octet-stream' }, headers: { 'X-Content-Type-Options': 'nosniff' } },
    reasons: [{ kind: 'type' }, { kind: 'refused' }] },
  { name: 'every file answered with 206 (Partial Content) to a plain request',
    host: { partial: true }, reasons: [{ kind: 'status', file: 'LICENSE', status: 206 }] },
  { name: "the site's storage cleared with index.html (Clear-Site-Data)",
    host: { fileHeaders: { 'index.html': { 'Clear-Site-Data': '"storage"' } } },
    reasons: [{ kind: 'clears', file: 'index.html' }, { kind: 'stopped', file: 'index.html' }] },
  { name: 'a policy of its own that allows the page but not its worker',
    host: { headers: { 'Content-Security-Policy': `default-src 'self'; ${allowed.split('; ')
      .filter((directive) => !directive.startsWith('worker-src')).join('; ')}` } },
    reasons: [{ kind: 'policy' }] },
  // Plain HTTP from a laptop's address on the school's network, where no worker may run (a browser
  // takes only HTTPS and this computer's own addresses for secure).
  { name: "plain HTTP from the computer's address on its network", address: networkAddress(),
    reasons: [{ kind: 'insecure' }] },
];

// This computer's IPv4 address on a network, where it has one.
function networkAddress() {
  const found = Object.values(networkInterfaces()).flat()
    .find((address) => address.family === 'IPv4' && !address.internal);
  return found === undefined ? null : found.address;
}

// Whether `text` is what the page says for `reason`, whatever the browser's own message in it.
function saysWhy(text, reason) {
  const mark = '\u0000';
  const expected = scriptWords('en').notKept({ ...reason, message: mark });
  const pattern = expected.replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replace(mark, '.+');
  return text !== null && new RegExp(`^${pattern}$`).test(text);
}

// One host, played for a browser of its own: runs `visits(page, browser, host, folder)`, where
// folder is the folder's address, and checks that the host was asked for nothing but the folder's
// files while the page was the folder's (visits may resolve with how many of the host's requests
// that was, where a visit ends at a page of the host's own).
async function onHost(host, visits, address = undefined) {
  const server = await serve(options.folder, { host, address });
  const folder = new URL((host.at ?? '/').slice(1), server.url).href;
  const browser = await launch(engine);
  let ours;
  try {
    const page = await browser.newPage();
    ours = await visits(page, browser, server, folder);
  } finally {
    await browser.close();
    await server.stop();
  }
  const path = new URL(folder).pathname;
  const theFolders = new Set([path, path.slice(0, -1), ...files.map((file) => `${path}${file}`)]);
  const unknown = server.requests.slice(0, ours).filter((asked) => !theFolders.has(asked.split('?')[0]));
  assert.deepEqual(unknown, [], `the host was asked for what the folder does not hold: ${server.requests.join(' ')}`);
}

const controlled = (page) =>
  page.evaluate(() => navigator.serviceWorker !== undefined && navigator.serviceWorker.controller !== null);

// What the page says of its host by the footer, each note's text or null where it shows none, and
// whether a script the host added ran.
const notes = (page) => page.evaluate(() => {
  const shown = (id) => {
    const note = document.getElementById(id);
    return note === null || note.hidden ? null : note.textContent;
  };
  return { offline: shown('offline-note'), script: shown('script-note'), hostScriptRan: window.hostScriptRan === true };
});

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

// The folder's release kept on the device: its worker, and no other, active for it, the page
// linking its own manifest; nothing said of the host, and no script of the host's run.
async function expectKept(page, how, folder) {
  await waitUntil(page, `the folder's service worker to keep it (${how})`, async (at) => {
    const registration = await navigator.serviceWorker.getRegistration(at);
    return registration !== undefined && registration.active !== null;
  }, [folder], WORKER_WAIT_MS);
  const seen = await page.evaluate(async () => ({
    scopes: (await navigator.serviceWorker.getRegistrations()).map((registration) => registration.scope),
    manifest: document.querySelector('link[rel="manifest"]').href,
  }));
  assert.deepEqual(seen, { scopes: [folder], manifest: `${folder}manifest.webmanifest` }, how);
  assert.deepEqual(await notes(page), { offline: null, script: null, hostScriptRan: false }, how);
}

describe(`the web folder on static hosts, in ${engine}`, { concurrency: 3 }, () => {
  for (const { name, host, first } of HOSTS) {
    test(name, { timeout: TEST_LIMIT_MS }, () => onHost(host, async (page, browser, server, folder) => {
      const start = first === undefined ? folder : new URL(first, server.url).href;
      const other = `${folder}index.html`;
      // The first visit: the folder's address as it is shared, which the host may redirect (where it
      // drops the slash, the page gives its address the slash back, and is kept, but not yet
      // controlled, since the browser took the address without the slash as out of its scope).
      await page.goto(start);
      await expectPage(page, 'the first visit', [folder, other]);
      await expectKept(page, 'the first visit', folder);
      await page.reload();
      await expectPage(page, 'a reload', [folder, other]);
      assert.ok(await controlled(page), 'a reload: no worker controls the page');
      if (engine === 'chromium') {
        const devtools = await page.raw.createCDPSession();
        const { installabilityErrors } = await devtools.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, [], 'what Chromium finds missing for the page to be installed');
        assert.equal((await devtools.send('Page.getAppManifest')).url, `${folder}manifest.webmanifest`);
        await devtools.detach();
      }
      // The folder's index.html typed into a new tab: the worker answers it as it stands.
      const tab = await browser.newTab();
      await tab.goto(other);
      await expectPage(tab, 'index.html in a new tab', [other]);
      assert.ok(await controlled(tab), 'index.html in a new tab: no worker controls the page');
      // The host is gone: the page comes from the device, under both its addresses (the visit
      // offline asked the host whether the release is still there, and a network that is down
      // said nothing: it is still kept for the next).
      await server.stop();
      await tab.reload();
      await expectPage(tab, 'a reload offline', [other]);
      await threeFour(tab, options.module, 'a dialogue offline');
      await tab.goto(folder);
      await expectPage(tab, 'the folder offline', [folder]);
      assert.deepEqual(await notes(tab), { offline: null, script: null, hostScriptRan: false });
    }));
  }

  // A release taken off its host: three visits, then the folder is gone from the host; the next
  // visit comes from the device and asks the host, which answers "not found", and the worker lets
  // the release go; the visit after that is the host's own 404 page.
  test('the release taken off the host after three visits', { timeout: TEST_LIMIT_MS }, () =>
    onHost({ at: '/rovnice/', notFound: NOT_FOUND }, async (page, browser, server, folder) => {
      await page.goto(folder);
      await expectPage(page, 'the first visit', [folder]);
      await expectKept(page, 'the first visit', folder);
      await page.reload();
      await expectPage(page, 'a reload', [folder]);
      const tab = await browser.newTab();
      await tab.goto(`${folder}index.html`);
      await expectPage(tab, 'index.html in a new tab', [`${folder}index.html`]);
      server.takeDown();
      await tab.reload();
      await expectPage(tab, 'the visit once the release is off the host', [`${folder}index.html`]);
      await waitUntil(tab, 'the worker to let the release go', async (prefix) =>
        (await caches.keys()).every((name) => name.indexOf(prefix) !== 0), [`rovnice ${folder} `], WORKER_WAIT_MS);
      // Unregistered, the worker answers no more visits: the next is the host's (and the browser's
      // own requests for that page, its icon, are the host's affair).
      const ours = server.requests.length;
      await tab.reload();
      await waitUntil(tab, "the host's own page", () => /404: Page not found/.test(document.body.textContent));
      return ours;
    }));

  // Hosts that keep the page from being kept offline: each visit says why, with what to ask of the
  // host, and the page runs all the same; offline it is not there.
  for (const { name, host = {}, address, reasons, scriptNote = false } of NOT_KEPT) {
    const skip = address === null ? 'this computer has no address on a network' : false;
    test(name, { timeout: TEST_LIMIT_MS, skip }, () => onHost(host, async (page, browser, server, folder) => {
      const expectSaid = async (at, how) => {
        await waitUntil(at, `the page to say why it is not kept (${how})`, () =>
          !document.getElementById('offline-note').hidden, [], NOT_KEPT_WAIT_MS);
        const said = await notes(at);
        assert.ok(reasons.some((reason) => saysWhy(said.offline, reason)),
          `${how}: the page says ${JSON.stringify(said.offline)}, not why for ${JSON.stringify(reasons)}`);
        assert.deepEqual([said.script !== null, said.hostScriptRan], [scriptNote, scriptNote],
          `${how}: whether the page says that the host's script ran, and whether it ran`);
        if (scriptNote) assert.equal(said.script, scriptWords('en').scriptBeforePolicy, how);
        assert.equal(await controlled(at), false, `${how}: a worker controls the page`);
      };
      await page.goto(folder);
      await expectPage(page, 'the first visit', [folder]);
      await expectSaid(page, 'the first visit');
      await threeFour(page, options.module, 'a dialogue');
      await page.reload();
      await expectPage(page, 'a reload', [folder]);
      await expectSaid(page, 'a reload');
      const tab = await browser.newTab();
      await tab.goto(`${folder}index.html`);
      await expectPage(tab, 'index.html in a new tab', [`${folder}index.html`]);
      await expectSaid(tab, 'index.html in a new tab');
      await server.stop();
      await tab.reload().catch(() => {});  // the browser's error page, in some engines an error here
      assert.equal(await tab.evaluate(() => document.getElementById('log')), null,
        'the page came offline, from a device that was not to keep it');
    }, address));
  }

  // The folder and the one-file page in a frame of a page of a site's or a learning platform's: of
  // the same origin, of another, sandboxed with scripts allowed, and with an origin of its own too.
  // Each runs, takes the keys once clicked and answers; the folder is kept on the device, or says
  // that the frame's sandbox keeps it from being kept.
  const FRAMES = [
    { name: 'a frame of the same origin', sameOrigin: true, sandbox: null },
    { name: 'a frame of another origin', sameOrigin: false, sandbox: null },
    { name: 'a sandboxed frame (allow-scripts)', sameOrigin: true, sandbox: 'allow-scripts', keeps: false },
    { name: 'a sandboxed frame with an origin of its own (allow-scripts allow-same-origin)', sameOrigin: false,
      sandbox: 'allow-scripts allow-same-origin' },
  ];
  const embedded = [{ what: 'the folder', served: options.folder, at: '' }];
  if (options.page !== undefined) embedded.push({ what: 'the one-file page', served: dirname(options.page), at: basename(options.page), file: true });
  for (const { what, served, at, file = false } of embedded) {
    for (const { name, sameOrigin, sandbox, keeps = true } of FRAMES) {
      test(`${what} in ${name}`, { timeout: TEST_LIMIT_MS }, async () => {
        const frameFor = (src) => ({ '/embed.html': { type: 'text/html; charset=utf-8', body: '<!doctype html>' +
          '<html lang="en"><title>A course</title><h1>Linear equations</h1>' +
          `<iframe src="${src}" title="rovnice" width="900" height="640"${sandbox === null ? '' : ` sandbox="${sandbox}"`}></iframe></html>` } });
        const app = await serve(served, { host: sameOrigin ? { site: frameFor(`/${at}`) } : {} });
        const site = sameOrigin ? app : await serve(served, { host: { site: frameFor(`${app.url}${at}`) } });
        const browser = await launch(engine);
        try {
          const page = await browser.newPage();
          await page.goto(`${site.url}embed.html`);
          const frame = await page.frame();
          // A click on the frame's screen gives it the keys, as a pupil's does (WebKit lets a frame
          // of another origin take the focus only from a click).
          await waitForScreen(frame, PROMPT);
          const inside = await frame.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
          await frame.click(inside.left + inside.width / 2, inside.top + inside.height / 2);
          await waitForPrompt(frame);
          await threeFour(frame, options.module, 'a dialogue in the frame');
          if (file || !keeps) {
            // (Where the sandbox forbids workers, reading of them throws.)
            assert.equal(await frame.evaluate(() => {
              try {
                return navigator.serviceWorker === undefined ? null : navigator.serviceWorker.controller;
              } catch (error) {
                return null;
              }
            }), null, 'a worker controls the page');
          } else {
            await waitUntil(frame, 'the folder\'s service worker to keep it', async () => {
              const registration = await navigator.serviceWorker.getRegistration();
              return registration !== undefined && registration.active !== null;
            }, [], WORKER_WAIT_MS);
          }
          const said = await notes(frame);
          const expected = file || keeps ? null : scriptWords('en').notKept({ kind: 'sandboxed' });
          assert.deepEqual(said, { offline: expected, script: null, hostScriptRan: false }, 'what the page says of its host');
          await frame.leave();
          assert.deepEqual(await page.errors(), [], 'what the pages threw');
        } finally {
          await browser.close();
          await app.stop();
          if (site !== app) await site.stop();
        }
      });
    }
  }

  // A host whose own policy refuses the page's script (default-src 'self', as stricter hosts and
  // school networks send): the terminal says so in every language, with what the policy must allow.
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
      assert.match(said('en'), /^The program cannot run on this website: the website's security settings block the page's script\. /);
      assert.match(said('en'), /Content-Security-Policy header must allow this/);
      assert.match(said('cs'), /^Program rovnice na tomto webu nemůže běžet: bezpečnostní nastavení webu blokuje skript stránky\. /);
      assert.match(said('cs'), /hlavička Content-Security-Policy musí povolovat toto/);
      assert.match(said('sk'), /^Program rovnice na tomto webe nemôže bežať: /);
      assert.match(said('uk'), /^Програма rovnice не може працювати на цьому сайті: /);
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

