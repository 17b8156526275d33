// What a paste of many short lines costs the page, in one browser: a megabyte of "3 4" lines, pasted
// as a browser hands a paste to the page.  Each run the page starts reads two of them (the numbers
// and the Enter that finishes it), the next run takes what the last left, up to the page's bound of
// runs in a row, and the rest is shown as not used.  Timed from the paste: until the first run's
// answer is drawn, and until the last run has ended and the frame that shows it is drawn; and the
// longest the page held its thread meanwhile, as a key pressed then would have waited (a timer of
// the page's own, due every 20 ms: how late it ran).  The floor: the same page given what its
// screen keeps once the paste is done (its runs and the lines not used, taken from a first paste),
// as one piece of markup in an element styled as the screen, and drawn: the laying out that no page
// showing that could skip.  Prints, one a line, the medians of `runs` pastes (first answer, whole
// paste), the floor's, the longest hold, in milliseconds, and how many runs the paste made.
//   node paste_time.mjs chromium|firefox|webkit PAGE.html RUNS
import { basename, dirname, resolve } from 'node:path';
import { launch, serve } from '../tests/browser/browsers.mjs';
import { paste, waitForExit, waitForPrompt } from '../tests/browser/page_driving.mjs';

const [engine, page, runs] = process.argv.slice(2);
if (!page || !/^[1-9][0-9]*$/.test(runs ?? '')) {
  console.error('usage: node paste_time.mjs chromium|firefox|webkit PAGE.html RUNS');
  process.exit(2);
}
const MEGABYTE_OF_LINES = '3 4\n'.repeat(1 << 18);

const browser = await launch(engine);
const { server, url } = await serve(dirname(resolve(page)));
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function openPage() {
  const tab = await browser.newPage();
  await tab.goto(new URL(basename(page), url).href);
  await waitForPrompt(tab);
  return tab;
}

// Pastes the megabyte; resolves with the times to the first answer and to the end, in the page's
// clock, the longest hold, and the screen as it is left.
async function timePaste(tab) {
  await tab.evaluate(() => {
    window.held = 0;
    let due = performance.now() + 20;
    window.holdTimer = setInterval(() => {
      const now = performance.now();
      window.held = Math.max(window.held, now - due);
      due = now + 20;
    }, 20);
    // The first run's end: its element marked ended; the frame that draws it done.
    const screen = document.getElementById('screen');
    const observer = new MutationObserver(() => {
      if (!screen.querySelector('[data-run][data-end]')) return;
      observer.disconnect();
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => (window.firstAnswerAt = performance.now());
        channel.port2.postMessage(null);
      });
    });
    observer.observe(screen, { subtree: true, attributes: true, attributeFilter: ['data-end'] });
  });
  const started = await tab.evaluate(() => (window.pasteAt = performance.now()));
  await paste(tab, MEGABYTE_OF_LINES);
  await waitForExit(tab);
  const ended = await tab.evaluate(() =>
    new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now()), 0))));
  return tab.evaluate((start, end) => {
    clearInterval(window.holdTimer);
    const screen = document.getElementById('screen');
    return {
      first: window.firstAnswerAt - start,
      whole: end - start,
      held: window.held,
      shown: screen.innerHTML,
      // The paste went to the page's first run: the last run's number is how many it made.
      runs: Math.max(...[...screen.querySelectorAll('[data-run]')].map((run) => Number(run.dataset.run))),
    };
  }, started, ended);
}

// Lays out and draws `shown` in an element styled as the screen; resolves with the time it took.
const timeFloor = (tab, shown) => tab.evaluate((markup) => {
  const started = performance.now();
  const element = document.createElement('div');
  element.className = 'screen';
  element.innerHTML = markup;
  document.getElementById('terminal').appendChild(element);
  return new Promise((done) => requestAnimationFrame(() => setTimeout(() => {
    element.remove();
    done(performance.now() - started);
  }, 0)));
}, shown);

const firsts = [];
const wholes = [];
const floors = [];
let longestHold = 0;
let shownRuns = 0;
try {
  let shown = null;
  for (let run = 0; run < Number(runs); run++) {
    const tab = await openPage();
    if (shown !== null) floors.push(await timeFloor(tab, shown));
    const timed = await timePaste(tab);
    await tab.close();
    if (shown === null) {
      // The first paste only gives the floor its screen: each floor is laid out on a fresh page, as
      // the paste it stands beside is.
      ({ shown, runs: shownRuns } = timed);
      run--;
      continue;
    }
    firsts.push(timed.first);
    wholes.push(timed.whole);
    longestHold = Math.max(longestHold, timed.held);
  }
} finally {
  await browser.close();
  server.close();
}
console.log(median(firsts).toFixed(0));
console.log(median(wholes).toFixed(0));
console.log(median(floors).toFixed(0));
console.log(longestHold.toFixed(0));
console.log(shownRuns);
