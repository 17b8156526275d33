// Time from a paste of many short lines into the page to their answer on its screen, in one browser:
// a megabyte of "3 4" lines (the program reads the first two and ends), pasted as a browser hands a
// paste to the page, timed from the paste until the run has ended and the frame that shows it is
// drawn; and the longest the page held its thread meanwhile, as a key pressed then would have waited
// (a timer of the page's own, due every 20 ms: how late it ran).  The floor: the same page given
// what its scrollback keeps of the paste (its last 100,000 characters) as one text in an element
// styled as the screen, and drawn.  Prints, one a line, the medians of `runs` pastes and of the
// floor, and the longest hold, in milliseconds.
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
const times = [];
const floors = [];
let longestWait = 0;
try {
  for (let run = 0; run < Number(runs); run++) {
    const tab = await browser.newPage();
    await tab.goto(new URL(basename(page), url).href);
    await waitForPrompt(tab);
    floors.push(await tab.evaluate((kept) => {
      const started = performance.now();
      const element = document.createElement('div');
      element.className = 'screen';
      element.textContent = kept;
      document.getElementById('terminal').appendChild(element);
      return new Promise((done) => requestAnimationFrame(() => setTimeout(() => {
        element.remove();
        done(performance.now() - started);
      }, 0)));
    }, MEGABYTE_OF_LINES.slice(-100000)));
    await tab.evaluate(() => {
      window.held = 0;
      let due = performance.now() + 20;
      window.holdTimer = setInterval(() => {
        const now = performance.now();
        window.held = Math.max(window.held, now - due);
        due = now + 20;
      }, 20);
    });
    const started = Date.now();
    await paste(tab, MEGABYTE_OF_LINES);
    await waitForExit(tab);
    await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    times.push(Date.now() - started);
    longestWait = Math.max(longestWait, await tab.evaluate(() => window.held));
    await tab.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(median(times).toFixed(0));
console.log(median(floors).toFixed(0));
console.log(longestWait.toFixed(0));
