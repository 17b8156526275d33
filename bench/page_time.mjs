// Time from opening a page to its first frame and to the prompt on its screen, in one browser: the
// pages named, each opened `runs` times, in turn, never from a cache.  A script put first into each
// page's head notes the page's own clock (from the start of navigation) when its first frame is
// drawn, and when "Zadej a,b: " is first drawn in its #screen.  A page named as first-frame:PAGE is
// timed to its first frame only (it shows no prompt: the page's content alone).  With --slowdown N
// (Chromium alone can), the processor is slowed N times, as the DevTools protocol slows it, for
// every page.  Prints, one a line and in the order the pages are named, the medians in
// milliseconds: to the prompt ("-" for a first-frame page), then to the first frame.
//   node page_time.mjs chromium|firefox|webkit [--slowdown N] RUNS [first-frame:]PAGE.html ...
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, serve } from '../tests/browser/browsers.mjs';

const args = process.argv.slice(2);
const engine = args.shift();
let slowdown = 1;
if (args[0] === '--slowdown') {
  args.shift();
  slowdown = Number(args.shift());
}
const runs = args.shift();
const pages = args.map((name) => (name.startsWith('first-frame:')
  ? { file: name.slice('first-frame:'.length), prompted: false } : { file: name, prompted: true }));
if (pages.length < 1 || !/^[1-9][0-9]*$/.test(runs ?? '') || !(slowdown >= 1) ||
  (slowdown > 1 && engine !== 'chromium')) {
  console.error('usage: node page_time.mjs chromium|firefox|webkit [--slowdown N] RUNS [first-frame:]PAGE.html ...' +
    ' (--slowdown in Chromium alone)');
  process.exit(2);
}

// Notes when the first frame is drawn and when the prompt is first on the screen, each when the frame
// is done.  A check runs at the start of every frame, from the first: the first frame whose start
// finds the prompt in #screen draws it, and a task posted then runs right after that frame.  Being
// asked for since the page's head, the check comes before any callback the page asks for in the same
// frame, and so its task comes before any the page posts from there: work the page puts off until
// after the frame that shows the prompt is not counted as holding the prompt up.
function watchForPrompt() {
  const after = (note) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => note(performance.now());
    channel.port2.postMessage(null);
  };
  const check = () => {
    if (window.firstFrameAt === undefined && window.firstFrameSeen === undefined) {
      window.firstFrameSeen = true;
      after((at) => (window.firstFrameAt = at));
    }
    const screen = document.getElementById('screen');
    if (!screen || !screen.textContent.includes('Zadej a,b: ')) {
      requestAnimationFrame(check);
      return;
    }
    after((at) => (window.promptShownAt = at));
  };
  requestAnimationFrame(check);
}

const folder = mkdtempSync(join(tmpdir(), 'page-time-'));
const names = pages.map((_, index) => `page-${index}.html`);
for (const [index, { file }] of pages.entries()) {
  const name = names[index];
  const text = readFileSync(file, 'utf8');
  const at = text.indexOf('<head>') + '<head>'.length;
  writeFileSync(join(folder, name),
    `${text.slice(0, at)}\n<script>(${watchForPrompt})();</script>${text.slice(at)}`);
}
const browser = await launch(engine);
const { server, url } = await serve(folder);

// Opens a blank tab, slowed where asked, and then the page in it.
async function timeToPrompt(name, prompted) {
  const tab = await browser.newPage();
  if (slowdown > 1) {
    const devtools = await tab.raw.createCDPSession();
    await devtools.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  }
  await tab.goto(new URL(name, url).href);
  if (prompted) await tab.waitFor(() => window.promptShownAt !== undefined);
  await tab.waitFor(() => window.firstFrameAt !== undefined);
  const times = await tab.evaluate(() => [window.promptShownAt, window.firstFrameAt]);
  await tab.close();
  return times;
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const times = pages.map(() => ({ prompt: [], frame: [] }));
try {
  for (let run = 0; run < Number(runs); run++) {
    for (const [index, name] of names.entries()) {
      const [prompt, frame] = await timeToPrompt(name, pages[index].prompted);
      if (pages[index].prompted) times[index].prompt.push(prompt);
      times[index].frame.push(frame);
    }
  }
} finally {
  await browser.close();
  server.close();
  rmSync(folder, { recursive: true, force: true });
}
for (const { prompt, frame } of times) {
  console.log(prompt.length > 0 ? median(prompt).toFixed(1) : '-');
  console.log(median(frame).toFixed(1));
}
