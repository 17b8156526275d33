// The page as it is seen, on the screens people use it on: a phone upright (320 × 640, 390 × 844)
// and on its side (740 × 360), a laptop (1280 × 800) and a projector (1920 × 1080), in English and
// Czech, light and dark (Chromium and Firefox) and forced colours (Chromium).  At each moment of a
// run where the status changes, what must show is measured, not compared by pixels: the status and
// its button inside the window, the heading not scrolled away, no element over another, nothing
// wider than the window, the status in the words of the page's one table, the screen a whole
// number of lines high (at 1920 × 1080 at least 25 of them) and the terminal taking the height the
// window leaves; at the end, the colours that tell earlier runs and standard error apart.  A
// screenshot of each screen at the end of a run is kept for a person to look at (--screenshots).
//
//   node layout_test.mjs --browser chromium|firefox|webkit --page PAGE.html [--screenshots DIR]
//
// Exits with 77, saying why, where the browser or its driver is missing.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { parseArgs } from 'node:util';
import { launch, missing, serve, skipWhere } from './browsers.mjs';
import {
  PROMPT, TEST_LIMIT_MS, forceColours, inside, press, shownWords, waitForExit, waitForIdle, waitForPrompt,
  waitForScreen,
} from './page_driving.mjs';

const { values: options } = parseArgs({
  options: { browser: { type: 'string' }, page: { type: 'string' }, screenshots: { type: 'string' } },
});
await skipWhere(missing(options.browser));
const engine = options.browser;
const limited = { timeout: TEST_LIMIT_MS };

const SIZES = [[320, 640], [390, 844], [740, 360], [1280, 800], [1920, 1080]];
const LOOKS = { chromium: ['light', 'dark', 'forced colours'], firefox: ['light', 'dark'], webkit: ['light'] }[engine];
const LANGUAGES = ['en-US', 'cs-CZ'];

let server;
let pageUrl;
const browsers = new Map();  // one a scheme and language
before(async () => {
  let base;
  ({ server, url: base } = await serve(dirname(options.page)));
  pageUrl = new URL(basename(options.page), base).href;
  if (options.screenshots) mkdirSync(options.screenshots, { recursive: true });
});
after(async () => {
  for (const browser of browsers.values()) await browser.close();
  if (server) server.close();
});

async function openPage({ look, language, width, height }) {
  const scheme = look === 'dark' ? 'dark' : 'light';
  const key = `${scheme} ${language}`;
  if (!browsers.has(key)) browsers.set(key, await launch(engine, engine === 'webkit' ? { language } : { scheme, language }));
  const page = await browsers.get(key).newPage();
  await page.resize(width, height);
  await page.goto(pageUrl);
  await waitForPrompt(page);
  if (look === 'forced colours') await forceColours(page);
  return page;
}

// What the page shows, measured in it.
const measure = (page) => page.evaluate(() => {
  const box = (element) => {
    const { top, bottom, left, right } = element.getBoundingClientRect();
    return { top, bottom, left, right };
  };
  const screen = document.getElementById('screen');
  const style = getComputedStyle(screen);
  const button = ['stop', 'again'].map((id) => document.getElementById(id)).find((element) => !element.hidden);
  return {
    window: { width: innerWidth, height: innerHeight, scrolled: scrollY, wide: document.documentElement.scrollWidth },
    boxes: {
      heading: box(document.querySelector('h1')),
      introduction: box(document.querySelector('[data-text=intro]')),
      terminal: box(document.getElementById('terminal')),
      status: box(document.getElementById('status')),
      ...(button ? { button: box(button) } : {}),
    },
    status: document.getElementById('status').textContent,
    // Lines the screen shows when it is scrolled to its end, its top padding scrolled away.
    lines: (screen.clientHeight - parseFloat(style.paddingBottom)) / parseFloat(style.lineHeight),
    // What of a line its top edge cuts off, so scrolled.
    cut: (() => {
      const top = screen.getBoundingClientRect().top + screen.clientTop;
      const walker = document.createTreeWalker(document.getElementById('log'), NodeFilter.SHOW_TEXT);
      const text = document.createRange();
      for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
        text.selectNodeContents(node);
        const letters = [...text.getClientRects()].find((rect) => rect.top < top - 1 && rect.bottom > top + 1);
        if (letters) return { text: node.data, by: top - letters.top };
      }
      return 0;
    })(),
    controlsBottom: document.querySelector('.controls').getBoundingClientRect().bottom,
    rem: parseFloat(getComputedStyle(document.documentElement).fontSize),
  };
});

const overlap = (one, other) => Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top) > 0.5 &&
  Math.min(one.right, other.right) - Math.max(one.left, other.left) > 0.5;

// What must hold at every moment, on every screen.
function judge(seen, { width, height }, moment, words) {
  const what = `${moment} at ${width} × ${height}: ${JSON.stringify(seen)}`;
  assert.equal(seen.status, words[moment], `the status, ${moment}`);
  assert.ok(seen.window.wide <= seen.window.width, `wider than the window, ${what}`);
  assert.equal(seen.window.scrolled, 0, `the page scrolled by itself, the heading going away, ${what}`);
  for (const name of ['heading', 'status', ...(seen.boxes.button ? ['button'] : [])]) {
    assert.ok(inside(seen.boxes[name], seen.window), `the ${name} is not all in the window, ${what}`);
  }
  const names = Object.keys(seen.boxes);
  for (const [at, one] of names.entries()) {
    for (const other of names.slice(at + 1)) {
      assert.ok(!overlap(seen.boxes[one], seen.boxes[other]), `the ${one} and the ${other} overlap, ${what}`);
    }
  }
  assert.ok(Math.abs(seen.lines - Math.round(seen.lines)) < 0.05, `the screen is not a whole number of lines high, ${what}`);
  assert.equal(seen.cut, 0, `the screen's top edge cuts a line through its letters, ${what}`);
  if (width >= 1280 && height >= 800) {
    // The window's height goes to the terminal: under the controls, only the page's margin.
    assert.ok(seen.window.height - seen.controlsBottom <= 2 * seen.rem + 1,
      `the terminal leaves the window's height unused, ${what}`);
  }
  if (width >= 1920 && height >= 1080) assert.ok(seen.lines >= 25, `the screen shows ${seen.lines} lines, ${what}`);
}

// The colours and marks that tell an earlier run, and standard error, apart.
const marks = (page) => page.evaluate(() => {
  const style = (selector, pseudo) => getComputedStyle(document.querySelector(selector), pseudo);
  const triangle = style('summary', '::before');
  return {
    past: style('.run.past').color,
    pastError: style('.run.past .stderr').color,
    current: style('.run:not(.past) [data-kind]').color,
    pastSide: style('.run.past').borderLeftStyle,
    errorSide: style('.run.past .stderr').borderLeftStyle,
    scrollbar: style('#screen').scrollbarColor,
    triangle: [triangle.borderTopColor, triangle.borderLeftColor],
  };
});

for (const look of LOOKS) {
  for (const language of LANGUAGES) {
    const words = shownWords(language.split('-')[0]);
    for (const [width, height] of SIZES) {
      test(`${look}, ${language}, ${width} × ${height}: the status and its button in view, nothing over anything`, limited, async (t) => {
        const page = await openPage({ look, language, width, height });
        const made = await page.evaluate(() => [innerWidth, innerHeight]);
        if (made[0] !== width || made[1] !== height) {
          // WebKitGTK's MiniBrowser makes no window narrower than about 450 pixels.
          await page.close();
          t.skip(`the browser's window is ${made.join(' × ')} at the smallest`);
          return;
        }
        const size = { width, height };
        const at = async (moment) => {
          await waitForIdle(page);
          judge(await measure(page), size, moment, words);
        };
        await at('waitingForNumbers');
        await press(page, '3,4\n');  // a comma: the program reads on for the second number
        await waitForScreen(page, `${PROMPT}3,4\n`);
        await at('waitingForMore');
        await press(page, '7\n');
        await waitForExit(page);
        await at('notANumber');
        await page.press('Enter');  // "Run again", which has the focus
        await waitForPrompt(page);
        await press(page, '1e400 2\n');
        await waitForExit(page);
        await at('tooLarge');
        await page.press('Enter');
        await waitForPrompt(page);
        await press(page, '3 4\n');
        await waitForScreen(page, `${PROMPT}3 4\nx =  -1.33\n`);
        await at('waitingForEnter');
        await press(page, '\n');
        await waitForExit(page);
        await at('done');
        if (options.screenshots) {
          await page.screenshot(join(options.screenshots, `${engine}-${look.replace(' ', '-')}-${language}-${width}x${height}.png`));
        }
        await page.press('Enter');
        await waitForPrompt(page);
        await press(page, '5');
        await page.press('c', { control: true });
        await waitForExit(page);
        await at('interrupted');

        const seen = await marks(page);
        assert.equal(seen.pastError, seen.past, 'an earlier run\'s standard error is not dimmed with its run');
        if (look !== 'forced colours') assert.notEqual(seen.past, seen.current, 'an earlier run is not dimmed');
        if (engine === 'firefox') assert.notEqual(seen.scrollbar, 'auto', 'the screen\'s scroll bar takes the browser\'s light colours');
        if (look === 'forced colours') {
          assert.deepEqual([seen.pastSide, seen.errorSide], ['solid', 'dotted'],
            'earlier runs and standard error are told apart by colour alone');
          assert.equal(seen.triangle[0], 'rgba(0, 0, 0, 0)', 'the disclosure triangle is filled in to a square');
          assert.notEqual(seen.triangle[1], 'rgba(0, 0, 0, 0)', 'the disclosure triangle is gone');
        }
        await page.close();
      });
    }
  }
}
