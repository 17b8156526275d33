// The hosted page installed and kept offline, in one engine, served from 127.0.0.1 as a web host
// serves its folder, in a subfolder of the site (/rovnice/): it is loaded once, its service worker
// takes over, the host goes away, and the page, loaded again, still runs a dialogue as the released
// module does under node.  Then the host comes back half-way through an upload of a newer build,
// the new worker beside the old files: the page stays the older release, whole.  Then the upload
// is complete: the page moves to the newer build, and the old release's cache is gone, while
// another folder's stays.  The host is asked for nothing but the folder's own files, and the
// one-file page registers no worker.
// In Chromium, DevTools finds nothing missing for the page to be installed.
//   node offline_test.mjs --browser ENGINE --folder WEB_FOLDER --page ONE_FILE.html --module RELEASED.wasm
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { releaseOf, serviceWorker, WORKER } from '../../tools/page/hosted.mjs';
import { launch, missing, serve, skipWhere } from './browsers.mjs';
import {
  TEST_LIMIT_MS, threeFour, waitForPrompt, waitUntil,
} from './page_driving.mjs';

const { values: options } = parseArgs({
  options: {
    browser: { type: 'string' }, folder: { type: 'string' }, page: { type: 'string' },
    module: { type: 'string' },
  },
});
await skipWhere(missing(options.browser));
const engine = options.browser;
const web = fileURLToPath(new URL('../../web/', import.meta.url));

// The build's folder, and a newer build of it: the same files, its version one step on (in the
// page's footer and SOURCE), and so a worker of its own, made as the release makes it.
const scratch = mkdtempSync(join(tmpdir(), 'rovnice-offline-'));
const FOLDER = 'rovnice';
const first = join(scratch, 'first', FOLDER);
const newer = join(scratch, 'newer', FOLDER);
const halfway = join(scratch, 'halfway', FOLDER);
cpSync(options.folder, first, { recursive: true });
cpSync(options.folder, newer, { recursive: true });
const version = /^rovnice (\S+)$/m.exec(readFileSync(join(first, 'SOURCE'), 'utf8'))[1];
const nextVersion = `${version}.1`;
for (const file of ['index.html', 'SOURCE']) {
  const path = join(newer, file);
  writeFileSync(path, readFileSync(path, 'utf8').replace(`</span> ${version}<`, `</span> ${nextVersion}<`));
}
const filesOf = (folder) => Object.fromEntries(readdirSync(folder).filter((name) => name !== WORKER)
  .map((name) => [name, readFileSync(join(folder, name))]));
writeFileSync(join(newer, WORKER), serviceWorker(web, { version: nextVersion, files: filesOf(newer) }));
// An upload half done: the newer worker is there, the rest of the folder is the older build's.
cpSync(first, halfway, { recursive: true });
cpSync(join(newer, WORKER), join(halfway, WORKER));
// A worker fetches the folder's files, one after another, before it takes over: on a busy machine
// that takes a few seconds.
const WORKER_WAIT_MS = 30_000;
const releaseFiles = new Set([`/${FOLDER}/`, ...readdirSync(first).map((name) => `/${FOLDER}/${name}`)]);

let browser;
let page;
before(async () => {
  browser = await launch(engine);
  page = await browser.newPage();
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

const footer = () => page.evaluate(() => document.getElementById('source').textContent);
const cacheNames = () => page.evaluate(() => caches.keys());

async function load(url) {
  await page.goto(url);
  await waitForPrompt(page);
}

test('the hosted page runs offline once visited, and moves to a newer build', { timeout: TEST_LIMIT_MS }, async () => {
  let host = await serve(dirname(first));
  const url = `${host.url}${FOLDER}/`;
  const port = Number(new URL(url).port);
  const asked = [];
  try {
    await load(url);
    await waitUntil(page, 'the service worker to control the page',
      () => navigator.serviceWorker !== undefined && navigator.serviceWorker.controller !== null, [], WORKER_WAIT_MS);
    const kept = await cacheNames();
    assert.deepEqual(kept, [`rovnice ${url} ${version} ${releaseOf(readFileSync(join(first, WORKER), 'utf8')).hash}`]);
    if (engine === 'chromium') {
      const devtools = await page.raw.createCDPSession();
      const { installabilityErrors } = await devtools.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], 'what Chromium finds missing for the page to be installed');
      const manifest = await devtools.send('Page.getAppManifest');
      assert.equal(manifest.url, `${url}manifest.webmanifest`);
      assert.deepEqual(manifest.errors, [], 'what Chromium finds wrong with the manifest');
    }

    // The host is gone: the page comes from the device.
    asked.push(...host.requests);
    await host.stop();
    await load(url);
    await threeFour(page, options.module);
    assert.equal(await footer(), `rovnice, version ${version}`);

    // The newer worker beside the older files: it cannot keep its release, which is not all there,
    // and the older one goes on whole, loaded again and again.
    const older = await cacheNames();
    host = await serve(dirname(halfway), { port });
    await load(url);
    // What becomes of the newer worker the browser finds (at the load, or when asked to look).
    const outcome = await page.evaluate(async (limit) => {
      const registration = await navigator.serviceWorker.getRegistration();
      const found = new Promise((done) => registration.addEventListener('updatefound', () => done(registration.installing)));
      let worker = registration.installing;
      if (worker === null) {
        await registration.update().catch(() => {});
        worker = registration.installing || await Promise.race([found,
          new Promise((done) => setTimeout(() => done(null), limit))]);
      }
      if (worker === null) return 'no newer worker was found';
      if (worker.state === 'redundant' || worker.state === 'activated') return worker.state;
      return new Promise((done) => worker.addEventListener('statechange', () => {
        if (worker.state === 'redundant' || worker.state === 'activated') done(worker.state);
      }));
    }, WORKER_WAIT_MS / 2);
    assert.equal(outcome, 'redundant', 'the newer worker beside the older files');
    assert.deepEqual(await cacheNames(), older, 'the caches after the half-done upload');
    for (let again = 0; again < 2; again++) {
      await load(url);
      assert.equal(await footer(), `rovnice, version ${version}`);
    }
    await threeFour(page, options.module);
    asked.push(...host.requests);
    await host.stop();

    // A newer build on the same host: the worker of the page loaded next finds it, keeps its files
    // and lets the old release's go; the load after that is the newer page.
    // Another copy of rovnice on the same host, in a folder of its own, keeps its cache.
    const other = `rovnice ${host.url}other/ 0.9 0123456789abcdef`;
    await page.evaluate((name) => caches.open(name).then(() => true), other);
    host = await serve(dirname(newer), { port });
    await load(url);
    await waitUntil(page, 'the newer release to replace the older one on the device', async (expected) => {
      const names = (await caches.keys()).filter((name) => name.indexOf('/other/') < 0);
      return names.length === 1 && names[0].indexOf(expected) > 0;
    }, [` ${nextVersion} `], WORKER_WAIT_MS);
    assert.ok((await cacheNames()).includes(other), 'the other folder\'s cache was deleted');
    await load(url);
    assert.equal(await footer(), `rovnice, version ${nextVersion}`);
    await threeFour(page, options.module);
  } finally {
    asked.push(...host.requests);
    await host.stop();
  }
  const unknown = asked.filter((path) => !releaseFiles.has(path));
  assert.deepEqual(unknown, [], `the host was asked for what the folder does not hold: ${asked.join(' ')}`);
});

test('the one-file page registers no worker, even served', { timeout: TEST_LIMIT_MS }, async () => {
  const host = await serve(dirname(options.page));
  try {
    await load(new URL(basename(options.page), host.url).href);
    // The worker would be registered with the icon, once the prompt's frame is drawn.
    await waitUntil(page, 'the icon to be shown', () =>
      document.querySelector('link[rel="icon"]').getAttribute('href').startsWith('data:image/svg'));
    const registrations = await page.evaluate(async () =>
      navigator.serviceWorker === undefined ? 0 : (await navigator.serviceWorker.getRegistrations()).length);
    assert.equal(registrations, 0);
    assert.deepEqual(host.requests, [`/${basename(options.page)}`]);
  } finally {
    await host.stop();
  }
});
