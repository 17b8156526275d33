// Starting Debian's headless browsers with puppeteer-core, and serving a folder to them, for the
// page's tests and its benchmark.  Nothing is downloaded: the browsers are the system's.
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';

export const browserPaths = { chromium: '/usr/bin/chromium', firefox: '/usr/bin/firefox-esr' };

// Why the tests cannot run here, or null when they can.
export async function missing(browser) {
  if (!(browser in browserPaths)) return `no such browser: ${browser}`;
  if (!existsSync(browserPaths[browser])) return `${browserPaths[browser]} is missing`;
  try {
    await import('puppeteer-core');
  } catch {
    return 'puppeteer-core is missing (tools/check-toolchain --browser installs it)';
  }
  return null;
}

export async function launch(browser) {
  const { default: puppeteer } = await import('puppeteer-core');
  if (browser === 'firefox') {
    return puppeteer.launch({ browser: 'firefox', executablePath: browserPaths.firefox });
  }
  // As root Chromium needs --no-sandbox; the rest keeps it from reaching for the network.
  return puppeteer.launch({
    executablePath: browserPaths.chromium,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.md': 'text/plain; charset=utf-8',
};

// Serves the files of `folder` on 127.0.0.1, on a free port; resolves with the server and its URL.
export function serve(folder) {
  const root = resolve(folder);  // a relative folder too: what is served must lie below it
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? `${path}index.html` : path);
    if (!file.startsWith(root) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const type = types[extname(file)] ?? 'application/octet-stream';
    response.writeHead(200, { 'Content-Type': type }).end(readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}
