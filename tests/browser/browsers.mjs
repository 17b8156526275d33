// Debian's browsers for the page's tests and its benchmark, each behind one small interface:
// Chromium and Firefox ESR headless, driven by puppeteer-core, and WebKit (WebKitGTK's MiniBrowser,
// the engine of Safari) by the W3C WebDriver protocol through WebKitGTK's WebKitWebDriver, in a
// display of its own (Xvfb, which picks a free number itself, so that browsers side by side never
// share one).  Nothing is downloaded: the browsers are the system's.  Also a
// small server for a folder of files.  Every call into a browser has a time limit: a browser that
// stops answering fails the call, saying which.
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:http';
import { extname, join, normalize, relative, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { gzipSync } from 'node:zlib';

export const engines = ['chromium', 'firefox', 'webkit'];

// How long one call into a browser (a command, a navigation, a script run in the page) may take.
export const CALL_LIMIT_MS = 60_000;

// WebKitGTK's MiniBrowser lies in the folder of the machine's multiarch triple.
function miniBrowser() {
  for (const triple of existsSync('/usr/lib') ? readdirSync('/usr/lib') : []) {
    const path = `/usr/lib/${triple}/webkit2gtk-4.1/MiniBrowser`;
    if (existsSync(path)) return path;
  }
  return null;
}

const programs = {
  chromium: ['/usr/bin/chromium'],
  firefox: ['/usr/bin/firefox-esr'],
  webkit: ['/usr/bin/WebKitWebDriver', '/usr/bin/Xvfb'],
};

// Why the engine cannot be driven here, or null when it can.
export async function missing(engine) {
  if (!engines.includes(engine)) return `no such browser: ${engine}`;
  for (const path of programs[engine]) {
    if (!existsSync(path)) return `${path} is missing (tools/check-toolchain --browser installs it)`;
  }
  if (engine === 'webkit') {
    if (miniBrowser() === null) return 'WebKitGTK\'s MiniBrowser is missing (package webkit2gtk-driver)';
    return null;
  }
  try {
    await import('puppeteer-core');
  } catch {
    return 'puppeteer-core is missing (tools/check-toolchain --browser installs it)';
  }
  return null;
}

// Ends a test that cannot run here as CTest takes one (exit code 77), saying why: the first of
// `reasons` that is not null, each a reason, a promise of one, or a function that gives one (asked
// only where those before it gave none).
export async function skipWhere(...reasons) {
  for (const reason of reasons) {
    const why = await (typeof reason === 'function' ? reason() : reason);
    if (why !== null && why !== undefined) {
      console.log(`skipped: ${why}`);
      process.exit(77);
    }
  }
}

// Why the npm package `name` cannot be had here, or null when it can.
export async function missingPackage(name) {
  try {
    await import(name);
    return null;
  } catch {
    return `${name} is missing (tools/check-toolchain --browser installs it)`;
  }
}

// Starts a browser.  options.language: the language the browser says its reader prefers (its
// navigator.languages), as a system set up for it would; by default the browser's own.
// options.scheme ('light' or 'dark', Chromium and Firefox): the colour scheme the reader prefers.
// options.screenReader (Chromium and Firefox): the environment of a screen reader's session
// (screen_reader.mjs), where the browser then runs in a window, its accessibility on.
// options.clipboard (Chromium and Firefox): a page may write the clipboard (setClipboard), for a
// paste by the keyboard's Ctrl+V, and read it (copied(), what a copy of the selection gave it).
export async function launch(engine, options = {}) {
  if (engine === 'webkit') return launchWebKit(options);
  const { default: puppeteer } = await import('puppeteer-core');
  let browser;
  let profile = null;  // Chromium's, made here
  if (engine === 'firefox') {
    const prefs = options.language ? { 'intl.accept_languages': options.language } : {};
    if (options.scheme) prefs['layout.css.prefers-color-scheme.content-override'] = options.scheme === 'dark' ? 0 : 1;
    if (options.screenReader) prefs['accessibility.force_disabled'] = -1;
    if (options.clipboard) prefs['dom.events.testing.asyncClipboard'] = true;
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: programs.firefox[0], extraPrefsFirefox: prefs,
      timeout: CALL_LIMIT_MS, protocolTimeout: CALL_LIMIT_MS,
      ...(options.screenReader ? { headless: false, env: options.screenReader } : {}),
    });
  } else {
    // As root Chromium needs --no-sandbox; the rest keeps it from reaching for the network.
    const args = [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ];
    if (options.language) args.push(`--accept-lang=${options.language}`);
    if (options.screenReader) args.push('--force-renderer-accessibility');
    // A profile of its own in which a reader who prefers another language than the browser's is not
    // offered a translation (in a window, Chromium asks whether to translate the page).
    profile = mkdtempSync(join(tmpdir(), 'rovnice-chromium-'));
    mkdirSync(join(profile, 'Default'));
    writeFileSync(join(profile, 'Default', 'Preferences'), JSON.stringify({ translate: { enabled: false } }));
    try {
      browser = await puppeteer.launch({
        executablePath: programs.chromium[0], args, userDataDir: profile, timeout: CALL_LIMIT_MS,
        protocolTimeout: CALL_LIMIT_MS, ...(options.screenReader ? { headless: false, env: options.screenReader } : {}),
      });
    } catch (error) {
      rmSync(profile, { recursive: true, force: true });
      throw error;
    }
  }
  if (options.clipboard && engine === 'chromium') {
    const devtools = await browser.target().createCDPSession();
    await devtools.send('Browser.grantPermissions', { permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'] });
    await devtools.detach();
  }
  return {
    engine,
    pid: browser.process()?.pid,
    async newPage() {
      const page = await browser.newPage();
      if (options.scheme && engine === 'chromium') {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: options.scheme }]);
      }
      return puppeteerPage(page, engine);
    },
    // A tab of its own beside those open, as a person opens one to type an address in.
    newTab() {
      return this.newPage();
    },
    async close() {
      try {
        await browser.close();
      } finally {
        if (profile !== null) rmSync(profile, { recursive: true, force: true });
      }
    },
  };
}

// A puppeteer page behind the interface every engine's page has.  `raw` is puppeteer's own page,
// for what only Chromium and Firefox can do (scripts before the page's own, the DevTools protocol).
// errors() resolves with the messages of the errors the page's scripts threw and did not catch.
function puppeteerPage(page, engine) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.setDefaultTimeout(CALL_LIMIT_MS);
  return {
    raw: page,
    errors: async () => errors,
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    // History's back and forward, as the browser's buttons go (which puppeteer's own wait for a
    // load that a page kept in the back-forward cache does not give, in Firefox); resolve once the
    // page gone to is shown.
    back: () => historyStep(page, -1),
    forward: () => historyStep(page, 1),
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    // The page's first frame (an <iframe>), whatever its origin, driven as a page is, until leave():
    // what runs in it, and a click at a place in it; the keys go where the focus is.
    async frame() {
      const outer = this;
      const frame = page.frames().find((candidate) => candidate.parentFrame() === page.mainFrame());
      if (frame === undefined) throw new Error('the page has no frame');
      return {
        ...outer,
        evaluate: (fn, ...args) => frame.evaluate(fn, ...args),
        async waitFor(fn, args = [], timeout = 10_000) {
          await frame.waitForFunction(fn, { timeout }, ...args);
        },
        async click(x, y, clicks) {
          const box = await page.evaluate(() => document.querySelector('iframe').getBoundingClientRect().toJSON());
          await outer.click(box.left + x, box.top + y, clicks);
        },
        async leave() {},
      };
    },
    async waitFor(fn, args = [], timeout = 10_000) {
      await page.waitForFunction(fn, { timeout }, ...args);
    },
    type: (text) => page.keyboard.type(text),
    // What a paste will then give the page (a browser launched with options.clipboard).
    setClipboard: (text) => page.evaluate((copied) => navigator.clipboard.writeText(copied), text),
    // The selection copied as the browser copies it (Ctrl+C, or the menu's Copy), and what that put
    // on the clipboard (a browser launched with options.clipboard; a page over HTTP in Chromium).
    async copied() {
      if (engine === 'chromium' && page.url().startsWith('http')) {
        await page.browserContext().overridePermissions(new URL(page.url()).origin,
          ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      }
      return page.evaluate(async () => {
        await navigator.clipboard.writeText('');
        document.execCommand('copy');
        return navigator.clipboard.readText();
      });
    },
    async press(key, { control = false } = {}) {
      if (control) await page.keyboard.down('Control');
      await page.keyboard.press(key);
      if (control) await page.keyboard.up('Control');
    },
    // A key held down for `repeats` repeats, then let go, as a keyboard sends it.
    async hold(key, repeats) {
      await page.keyboard.down(key);
      for (let repeat = 0; repeat < repeats; repeat++) await page.keyboard.down(key);
      await page.keyboard.up(key);
    },
    // A click (or, with count 2, the two clicks of a double click) at (x, y) in CSS pixels, `pause`
    // ms between the clicks, as a person's double click has them, each counted as the browser counts
    // it (the second click's detail is 2).  Firefox counts the clicks of one chain of actions only.
    async click(x, y, { count = 1, pause = 0 } = {}) {
      if (engine === 'firefox') {
        const press = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
        const actions = [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }];
        for (let click = 1; click <= count; click++) {
          if (click > 1 && pause > 0) actions.push({ type: 'pause', duration: pause });
          actions.push(...press);
        }
        await page.mainFrame().browsingContext.performActions([{ type: 'pointer', id: '__puppeteer_mouse', actions }]);
        return;
      }
      await page.mouse.move(x, y);
      for (let click = 1; click <= count; click++) {
        if (click > 1 && pause > 0) await sleep(pause);
        await page.mouse.down({ clickCount: click });
        await page.mouse.up({ clickCount: click });
      }
    },
    wheel: (x, y, deltaY) => page.mouse.move(x, y).then(() => page.mouse.wheel({ deltaY })),
    resize: (width, height) => page.setViewport({ width, height }),
    screenshot: (path) => page.screenshot({ path }),
    close: () => page.close(),
  };
}

async function historyStep(page, delta) {
  const at = () => page.evaluate(() => location.href).catch(() => null);
  const from = await at();
  await page.evaluate((step) => setTimeout(() => history.go(step), 0), delta);
  const end = Date.now() + CALL_LIMIT_MS;
  for (let now = from; now === from || now === null; now = await at()) {
    if (Date.now() > end) throw new Error(`history.go(${delta}) went nowhere from ${from}`);
    await sleep(20);
  }
}

// The keys WebDriver names by code points of its own.
const webDriverKeys = {
  Enter: '\ue007', Backspace: '\ue003', Control: '\ue009', Tab: '\ue004', PageUp: '\ue00e',
  PageDown: '\ue00f', End: '\ue010', Home: '\ue011', ArrowLeft: '\ue012', ArrowUp: '\ue013',
  ArrowRight: '\ue014', ArrowDown: '\ue015',
};

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

// WebKitWebDriver in a display of its own, and one session in it: one window, which each new page
// takes over.
async function launchWebKit(options) {
  const port = await freePort();
  const environment = { ...process.env };
  let locales = null;
  if (options.language) {
    // WebKitGTK takes the reader's language from the C library's locale, which must exist: it is
    // made for this browser alone, in a folder of its own, from the locales package's sources.
    const locale = options.language.replace(/-/g, '_');
    locales = mkdtempSync(join(tmpdir(), 'rovnice-locale-'));
    const made = spawnSync('localedef', ['-i', locale, '-f', 'UTF-8', join(locales, `${locale}.UTF-8`)],
      { encoding: 'utf8', timeout: CALL_LIMIT_MS });
    if (made.status !== 0) {
      rmSync(locales, { recursive: true, force: true });
      throw new Error(`cannot make the locale ${locale} for WebKit (package locales): ` +
        `${made.error?.message ?? made.stderr}`);
    }
    Object.assign(environment, { LOCPATH: locales, LANG: `${locale}.UTF-8`, LC_ALL: `${locale}.UTF-8` });
  }
  // A display, numbered by the server itself (written to its descriptor 3).
  const xvfb = spawn(programs.webkit[1], ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { detached: true, stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  let displayText = '';
  xvfb.stdio[3].on('data', (data) => (displayText += data));
  const displayLimit = Date.now() + CALL_LIMIT_MS;
  while (!/\d+\n/.test(displayText)) {
    if (xvfb.exitCode !== null || Date.now() > displayLimit) {
      try {
        process.kill(-xvfb.pid, 'SIGKILL');
      } catch {
        // already gone
      }
      if (locales !== null) rmSync(locales, { recursive: true, force: true });
      throw new Error(`Xvfb gave no display (${xvfb.exitCode === null ? 'no answer' : `it exited with ${xvfb.exitCode}`})`);
    }
    await sleep(20);
  }
  environment.DISPLAY = `:${displayText.trim()}`;
  const driver = spawn(programs.webkit[0], [`--port=${port}`], { detached: true, stdio: 'ignore', env: environment });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    let response;
    let reply;
    try {
      response = await fetch(`${base}${path}`, {
        method,
        headers: { 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(CALL_LIMIT_MS),
      });
      reply = await response.json();
    } catch (error) {
      throw new Error(`WebDriver ${method} ${path}: ${error.name === 'TimeoutError' ? `no answer in ${CALL_LIMIT_MS} ms` : error.message}`);
    }
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${path}: ${reply.value?.error}: ${reply.value?.message}`);
    }
    return reply.value;
  };
  const stop = () => {
    for (const group of [driver.pid, xvfb.pid]) {
      try {
        process.kill(-group, 'SIGTERM');
      } catch {
        // already gone
      }
    }
    if (locales !== null) rmSync(locales, { recursive: true, force: true });
  };
  let session;
  try {
    for (let attempt = 0; ; attempt++) {
      try {
        if ((await call('GET', '/status')).ready) break;
      } catch (error) {
        if (attempt >= 100) throw new Error(`WebKitWebDriver did not start: ${error.message}`);
      }
      await sleep(100);
    }
    ({ sessionId: session } = await call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
        },
      },
    }));
  } catch (error) {
    stop();
    throw error;
  }
  const command = (method, path, body) => call(method, `/session/${session}${path}`, body);

  // Runs fn(...args) in the page; its value, awaited, comes back as JSON.
  const evaluate = async (fn, ...args) => {
    const result = await command('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn}).apply(null, [].slice.call(arguments, 0, -1)))
          .then((value) => done({ value }), (error) => done({ error: String(error) }));`,
      args,
    });
    if (result.error !== undefined) throw new Error(`in the page: ${result.error}`);
    return result.value;
  };
  const keys = (actions) =>
    command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  const stroke = (value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }];

  // The errors the page's scripts throw and do not catch, noted in the page itself from when the
  // navigation has ended (WebDriver tells nothing of them); one thrown while the page loads stops it
  // from showing the prompt, which every test waits for.
  const noteErrors = () => {
    window.pageErrors = [];
    window.addEventListener('error', (event) => window.pageErrors.push(event.message));
    window.addEventListener('unhandledrejection', (event) => window.pageErrors.push(String(event.reason)));
  };
  const page = {
    raw: null,
    errors: () => evaluate(() => window.pageErrors || []),
    // The page's first frame (an <iframe>), whatever its origin, driven as a page is, until leave():
    // WebDriver's commands go to the frame it is switched to, the actions' places are the frame's.
    async frame() {
      const found = await command('POST', '/element', { using: 'css selector', value: 'iframe' });
      await command('POST', '/frame', { id: found });
      return { ...page, leave: () => command('POST', '/frame/parent', {}) };
    },
    async goto(url) {
      await command('POST', '/url', { url });
      await evaluate(noteErrors);
    },
    async reload() {
      await command('POST', '/refresh', {});
      await evaluate(noteErrors);
    },
    back: () => command('POST', '/back', {}),
    forward: () => command('POST', '/forward', {}),
    evaluate,
    async waitFor(fn, args = [], timeout = 10_000) {
      const end = Date.now() + timeout;
      while (!(await evaluate(fn, ...args))) {
        if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${fn}`);
        await sleep(20);
      }
    },
    async type(text) {
      await keys([...text].flatMap(stroke));
    },
    async press(key, { control = false } = {}) {
      const value = webDriverKeys[key] ?? key;
      await keys(control
        ? [{ type: 'keyDown', value: webDriverKeys.Control }, ...stroke(value),
          { type: 'keyUp', value: webDriverKeys.Control }]
        : stroke(value));
    },
    // WebDriver sends no repeats of a key held down: a held key is pressed once.
    async hold(key) {
      await page.press(key);
    },
    async click(x, y, { count = 1, pause = 0 } = {}) {
      const pointer = (actions) => command('POST', '/actions',
        { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
      const clicks = [];
      for (let click = 0; click < count; click++) {
        if (click > 0 && pause > 0) clicks.push({ type: 'pause', duration: pause });
        clicks.push({ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 });
      }
      await pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' }, ...clicks]);
    },
    // WebKitGTK's driver scrolls by no wheel: the page is scrolled where the pointer is, as a wheel
    // would scroll it.
    wheel: (x, y, deltaY) => evaluate((at) => {
      const element = document.elementFromPoint(at.x, at.y);
      const scrolled = element && element.closest('#screen');
      if (scrolled) scrolled.scrollTop += at.deltaY;
      else window.scrollBy(0, at.deltaY);
    }, { x, y, deltaY }),
    async resize(width, height) {
      // The window's size, so that its viewport is width × height.
      const inner = await evaluate(() => ({ width: innerWidth, height: innerHeight, outerWidth, outerHeight }));
      await command('POST', '/window/rect', { width: width + inner.outerWidth - inner.width,
        height: height + inner.outerHeight - inner.height });
    },
    async screenshot(path) {
      writeFileSync(path, Buffer.from(await command('GET', '/screenshot'), 'base64'));
    },
    // WebKitGTK lets a page driven by WebDriver read no clipboard.
    copied: () => Promise.reject(new Error('WebKit lets the test read no clipboard')),
    async close() {
      await command('POST', '/url', { url: 'about:blank' });
    },
  };
  return {
    engine: 'webkit',
    async newPage() {
      return page;
    },
    // A window of its own, which the page then drives (MiniBrowser has no tabs); the window before
    // stays open.
    async newTab() {
      const { handle } = await command('POST', '/window/new', { type: 'window' });
      await command('POST', '/window', { handle });
      return page;
    },
    async close() {
      try {
        await command('DELETE', '');
      } finally {
        stop();
      }
    },
  };
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.md': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Serves the files of `folder` on 127.0.0.1 (or options.address), on a free port (or options.port); resolves with the
// server, its URL, the list of the paths it was asked for, in order, and stop(), which closes it and
// every connection to it: the host is then gone, as offline.  By default nothing it serves is kept
// in a browser's HTTP cache (each load is a first one), and a folder's address is its index.html.
// options.host serves it as a static host may, each a way common hosts have:
//   at: the address the folder lies at ('/apps/rovnice/'), whose form without the slash is
//     redirected (301) to it; nothing outside it is served;
//   cleanUrls: "pretty URLs": index.html is redirected (308) to its folder's address, and NAME.html
//     to NAME, which serves it;
//   maxAge: Cache-Control max-age in seconds, with an ETag, and 304 to a request that names it;
//   gzip: compressed where the browser takes it, with Vary: Accept-Encoding;
//   notFound: the HTML page of a 404;
//   types: { '.ext': type } in place of the usual;
//   headers: { name: value } added to every answer; fileHeaders: { file: { name: value } } added to
//     the answers of one file (its name in the folder: 'index.html');
//   change: { file: (text) => text }: what the host (or a proxy on the way) makes of one file's text;
//   dropSlash: a folder's address with its slash is redirected (308) to the one without, which
//     serves its index.html, as is index.html's own address;
//   site: { path: { type, body } }: the site's own files outside the folder, served as they are;
//   partial: every file answered with 206 (Partial Content), the whole of it as its one range.
// takeDown() takes the folder off the host: from then on its files are not found.
export function serve(folder, options = {}) {
  const root = resolve(folder);  // a relative folder too: what is served must lie below it
  const {
    at = '/', cleanUrls = false, maxAge = null, gzip = false, notFound = null, types: ownTypes = {},
    headers = {}, fileHeaders = {}, change = {}, dropSlash = false, site = {}, partial = false,
  } = options.host ?? {};
  const requests = [];
  let takenDown = false;
  const answer = (response, status, head, body) => {
    response.writeHead(status, { ...head, ...headers });
    response.end(body);
  };
  const missingFile = (response) => (notFound === null ? answer(response, 404, {})
    : answer(response, 404, { 'Content-Type': types['.html'] }, notFound));
  const server = createServer((request, response) => {
    requests.push(request.url);
    const address = new URL(request.url, 'http://x');
    const path = decodeURIComponent(address.pathname);
    const moved = (status, to) => answer(response, status, { Location: `${to}${address.search}` });
    if (Object.hasOwn(site, path)) return answer(response, 200, { 'Content-Type': site[path].type }, site[path].body);
    if (takenDown) return missingFile(response);
    if (dropSlash && path !== '/' && path.endsWith('/')) return moved(308, path.slice(0, -1));
    if (dropSlash && path.endsWith('/index.html')) return moved(308, path.slice(0, -'/index.html'.length));
    if (dropSlash && `${path}/` === at) return serveFile(request, response, join(root, 'index.html'));
    if (at !== '/' && path === at.slice(0, -1)) return moved(301, at);
    if (!path.startsWith(at)) return missingFile(response);
    if (cleanUrls && /(^|\/)index\.html$/.test(path)) return moved(308, path.slice(0, -'index.html'.length));
    if (cleanUrls && path.endsWith('.html')) return moved(308, path.slice(0, -'.html'.length));
    const named = join(root, normalize(path.slice(at.length)));
    let file = path.endsWith('/') ? join(named, 'index.html') : named;
    if (cleanUrls && !isFile(file) && isFile(`${file}.html`)) file = `${file}.html`;
    return serveFile(request, response, file);
  });
  const serveFile = (request, response, file) => {
    if (!file.startsWith(root) || !isFile(file)) return missingFile(response);
    const name = relative(root, file);
    let body = readFileSync(file);
    if (Object.hasOwn(change, name)) body = Buffer.from(change[name](body.toString('utf8')));
    const head = {
      'Content-Type': ownTypes[extname(file)] ?? types[extname(file)] ?? 'application/octet-stream',
      ...fileHeaders[name],
    };
    if (maxAge === null) {
      head['Cache-Control'] = 'no-store';
    } else {
      head['Cache-Control'] = `max-age=${maxAge}`;
      head.ETag = `"${createHash('sha256').update(body).digest('hex').slice(0, 20)}"`;
      if (request.headers['if-none-match'] === head.ETag) return answer(response, 304, head);
    }
    if (gzip) {
      head.Vary = 'Accept-Encoding';
      if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
        body = gzipSync(body);
        head['Content-Encoding'] = 'gzip';
      }
    }
    if (partial) {
      head['Content-Range'] = `bytes 0-${body.length - 1}/${body.length}`;
      return answer(response, 206, head, body);
    }
    return answer(response, 200, head, body);
  };
  const stop = () => new Promise((done) => {
    server.close(done);
    server.closeAllConnections();
  });
  const takeDown = () => {
    takenDown = true;
  };
  return new Promise((done, failed) => {
    server.once('error', failed);
    const address = options.address ?? '127.0.0.1';
    server.listen(options.port ?? 0, address, () => {
      done({ server, url: `http://${address}:${server.address().port}/`, requests, stop, takeDown });
    });
  });
}

const isFile = (path) => {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
};
