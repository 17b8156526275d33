// Time from opening a page to the prompt on its screen, in headless Chromium: the web page next to
// the floor page, each opened `runs` times, alternating, with the browser's cache off.  The time
// is the page's own clock (from the start of navigation) when "Zadej a,b: " is first drawn in its
// #screen.  Prints the two medians in milliseconds, one a line.
//   node page_time.mjs PAGE_FOLDER FLOOR_FOLDER RUNS
import { launch, serve } from '../tests/browser/browsers.mjs';

const [pageFolder, floorFolder, runs] = process.argv.slice(2);
const browser = await launch('chromium');
const servers = [await serve(pageFolder), await serve(floorFolder)];

// Set before any script of the page runs: notes when the prompt is first on the screen, that is
// when the frame drawn after it came into the page is done (a task posted from that frame's
// animation callback runs right after the frame).
function watchForPrompt() {
  new MutationObserver((_, observer) => {
    const screen = document.getElementById('screen');
    if (!screen?.textContent.includes('Zadej a,b: ')) return;
    observer.disconnect();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => (window.promptShownAt = performance.now());
      channel.port2.postMessage(null);
    });
  }).observe(document, { childList: true, subtree: true, characterData: true });
}

async function timeToPrompt(url) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.evaluateOnNewDocument(watchForPrompt);
  await page.goto(url);
  await page.waitForFunction(() => window.promptShownAt !== undefined, { timeout: 10_000 });
  const shownAt = await page.evaluate(() => window.promptShownAt);
  await page.close();
  return shownAt;
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const times = [[], []];
for (let run = 0; run < Number(runs); run++) {
  for (const [index, { url }] of servers.entries()) times[index].push(await timeToPrompt(url));
}
await browser.close();
for (const { server } of servers) server.close();
for (const series of times) console.log(median(series).toFixed(1));
