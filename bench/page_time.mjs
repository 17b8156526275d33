// Time from opening a page to the prompt on its screen, in one browser: the web page next to the
// floor page (and any other pages named), each opened `runs` times, in turn, never from a cache.  A
// script put first into each page's head notes the page's own clock (from the start of navigation)
// when "Zadej a,b: " is first drawn in its #screen.  Prints the medians in milliseconds, one a line,
// in the order the pages are named.
//   node page_time.mjs chromium|firefox|webkit PAGE.html FLOOR.html [OTHER.html ...] RUNS
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, serve } from '../tests/browser/browsers.mjs';

const [engine, ...rest] = process.argv.slice(2);
const runs = rest.pop();
const pages = rest;
if (pages.length < 2 || !/^[1-9][0-9]*$/.test(runs ?? '')) {
  console.error('usage: node page_time.mjs chromium|firefox|webkit PAGE.html FLOOR.html [OTHER.html ...] RUNS');
  process.exit(2);
}

// Notes when the prompt is first on the screen, that is when the frame that first draws it is done.
// A check runs at the start of every frame, from the first: the first frame whose start finds the
// prompt in #screen draws it, and a task posted then runs right after that frame.  Being asked for
// since the page's head, the check comes before any callback the page asks for in the same frame,
// and so its task comes before any the page posts from there: work the page puts off until after the
// frame that shows the prompt is not counted as holding the prompt up.
function watchForPrompt() {
  const check = () => {
    const screen = document.getElementById('screen');
    if (!screen || !screen.textContent.includes('Zadej a,b: ')) {
      requestAnimationFrame(check);
      return;
    }
    const channel = new MessageChannel();
    channel.port1.onmessage = () => (window.promptShownAt = performance.now());
    channel.port2.postMessage(null);
  };
  requestAnimationFrame(check);
}

const folder = mkdtempSync(join(tmpdir(), 'page-time-'));
const names = pages.map((_, index) => `page-${index}.html`);
for (const [index, file] of pages.entries()) {
  const name = names[index];
  const text = readFileSync(file, 'utf8');
  const at = text.indexOf('<head>') + '<head>'.length;
  writeFileSync(join(folder, name),
    `${text.slice(0, at)}\n<script>(${watchForPrompt})();</script>${text.slice(at)}`);
}
const browser = await launch(engine);
const { server, url } = await serve(folder);

async function timeToPrompt(name) {
  const tab = await browser.newPage();
  await tab.goto(new URL(name, url).href);
  await tab.waitFor(() => window.promptShownAt !== undefined);
  const shownAt = await tab.evaluate(() => window.promptShownAt);
  await tab.close();
  return shownAt;
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const times = pages.map(() => []);
try {
  for (let run = 0; run < Number(runs); run++) {
    for (const [index, name] of names.entries()) times[index].push(await timeToPrompt(name));
  }
} finally {
  await browser.close();
  server.close();
  rmSync(folder, { recursive: true, force: true });
}
for (const series of times) console.log(median(series).toFixed(1));
