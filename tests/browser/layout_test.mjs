// The page as it is seen, on the screens people use it on: a phone upright (320 × 640, 390 × 844)
// and on its side (740 × 360), a tablet (1024 × 768), a laptop (1280 × 800), a maximised browser
// (1920 × 950) and a projector (1920 × 1080), in English, Czech, Slovak and Ukrainian, light and dark
// (Chromium and Firefox) and forced colours (Chromium), served, and some from the disk.  At each
// moment of a run where the status changes, what must show is measured, not compared by pixels:
// the status and its button inside the window, the heading not scrolled away, no element over
// another, nothing wider than the window, the status in the words of the page's one table, the
// screen a whole number of lines high (at 1920 × 1080 at least 25 of them, of 24-pixel text; at
// 320 × 640 at least 8), the terminal taking the height the window leaves and keeping its place
// from moment to moment, no footer line cut by the window's edge, and after a failure the line
// typed and the report's first line in view; at the end, the colours that tell earlier runs and
// standard error apart.  Beside them: zoom, which never makes text smaller, and a phone's keyboard
// opening.  A screenshot of each screen at the end of a run is kept for a person to look at
// (--screenshots).
//
//   node layout_test.mjs --browser chromium|firefox|webkit --page PAGE.html [--screenshots DIR]
//
// Exits with 77, saying why, where the browser or its driver is missing.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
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

const SIZES = [[320, 640], [390, 844], [740, 360], [1024, 768], [1280, 800], [1920, 950], [1920, 1080]];
const LOOKS = { chromium: ['light', 'dark', 'forced colours'], firefox: ['light', 'dark'], webkit: ['light'] }[engine];
const LANGUAGES = ['en-US', 'cs-CZ', 'sk-SK', 'uk-UA'];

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

async function openPage({ look, language, width, height, fromDisk = false }) {
  const scheme = look === 'dark' ? 'dark' : 'light';
  const key = `${scheme} ${language}`;
  if (!browsers.has(key)) browsers.set(key, await launch(engine, engine === 'webkit' ? { language } : { scheme, language }));
  const page = await browsers.get(key).newPage();
  await page.resize(width, height);
  await page.goto(fromDisk ? pathToFileURL(resolve(options.page)).href : pageUrl);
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
    textSize: parseFloat(style.fontSize),
    // The footer's lines that the window's bottom edge cuts through.
    footerCut: (() => {
      const walker = document.createTreeWalker(document.querySelector('footer'), NodeFilter.SHOW_TEXT);
      const text = document.createRange();
      const cut = [];
      for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
        text.selectNodeContents(node);
        for (const rect of text.getClientRects()) {
          if (rect.height > 0 && rect.top < innerHeight - 0.5 && rect.bottom > innerHeight + 0.5) cut.push(node.data.trim().slice(0, 40));
        }
      }
      return cut;
    })(),
    // Whether the current run's last line typed and its report's first line are inside the screen
    // as it is scrolled, where it has them.
    failureShown: (() => {
      const run = [...document.querySelectorAll('#log .run')].pop();
      const shown = screen.getBoundingClientRect();
      const seen = (element) => {
        if (!element) return null;
        const rects = [...element.getClientRects()].filter((rect) => rect.height > 0);
        const first = rects[0];
        return first !== undefined && first.top >= shown.top - 0.5 && first.bottom <= shown.bottom + 0.5;
      };
      const echoes = run ? run.querySelectorAll('.echo') : [];
      return { typed: seen(echoes[echoes.length - 1]), report: seen(run && run.querySelector('.stderr .line-start')) };
    })(),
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
  if (width >= 1920 && height >= 1080) {
    assert.ok(Math.round(seen.lines) >= 25, `the screen shows ${seen.lines} lines, ${what}`);
    assert.ok(seen.textSize >= 24 - 0.01, `the screen's text is ${seen.textSize} px, ${what}`);
  }
  if (width <= 320 && height >= 640) {
    assert.ok(Math.round(seen.lines) >= 8, `the screen shows ${seen.lines} lines, ${what}`);
    // The introduction gives the terminal its room there: it follows the controls, out of the window.
    assert.ok(seen.boxes.introduction.top >= seen.window.height - 0.5, `the introduction is above the terminal, ${what}`);
  }
  assert.deepEqual(seen.footerCut, [], `the window's edge cuts the footer's lines, ${what}`);
  if (seen.failureShown.report !== null) {
    assert.deepEqual(seen.failureShown, { typed: true, report: true },
      `the line typed and the report's first line are not both in view, ${what}`);
  }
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
    errorSide: style('.run.past .stderr .line-start').borderLeftStyle,
    // Marks of standard error on what has no text of it (the empty lines after a report).
    emptyMarked: [...document.querySelectorAll('.stderr, .stderr *')].filter((element) =>
      getComputedStyle(element).borderLeftStyle !== 'none' && element.textContent.trim() === '' ||
      element.classList.contains('stderr') && getComputedStyle(element).borderLeftStyle !== 'none').length,
    scrollbar: style('#screen').scrollbarColor,
    triangle: [triangle.borderTopColor, triangle.borderLeftColor],
  };
});

// Every look, language and size served; the narrowest and the widest also from the disk, in the
// light scheme, English and Czech.
const screens = LOOKS.flatMap((look) => LANGUAGES.flatMap((language) => SIZES.flatMap(([width, height]) => [
  { look, language, width, height, fromDisk: false },
  ...(look === 'light' && ['en-US', 'cs-CZ'].includes(language) && [320, 1920].includes(width) && height !== 950
    ? [{ look, language, width, height, fromDisk: true }] : []),
])));
for (const { look, language, width, height, fromDisk } of screens) {
  const words = shownWords(language.split('-')[0]);
  test(`${look}, ${language}, ${width} × ${height}${fromDisk ? ', from the disk' : ''}: the status and its button in view, nothing over anything`, limited, async (t) => {
    const page = await openPage({ look, language, width, height, fromDisk });
    const made = await page.evaluate(() => [innerWidth, innerHeight]);
    if (made[0] !== width || made[1] !== height) {
      // WebKitGTK's MiniBrowser makes no window narrower than about 450 pixels.
      await page.close();
      t.skip(`the browser's window is ${made.join(' × ')} at the smallest`);
      return;
    }
    const size = { width, height };
    // The terminal's frame where each moment finds it: it keeps its place through a run and
    // across "Run again", whatever the status says.
    const frames = [];
    const at = async (moment) => {
      await waitForIdle(page);
      const seen = await measure(page);
      judge(seen, size, moment, words);
      frames.push({ moment, top: seen.boxes.terminal.top, bottom: seen.boxes.terminal.bottom });
    };
    await at('waitingForNumbers');
    await press(page, '3,4\n');  // a comma: the program reads on for the second number
    await waitForScreen(page, `${PROMPT}3,4\n`);
    await at('commaTyped');
    await press(page, '7\n');
    await waitForExit(page);
    await at('commaNotRead');
    await page.press('Enter');  // "Run again", which has the focus
    await waitForPrompt(page);
    await press(page, 'abc\n');  // letters: read as a, and reported once b is read
    await waitForScreen(page, `${PROMPT}abc\n`);
    await at('lettersTyped');
    await press(page, '5\n');
    await waitForExit(page);
    await at('lettersNotRead');
    await page.press('Enter');
    await waitForPrompt(page);
    await press(page, '1e400 2\n');
    await waitForExit(page);
    await at('tooLarge');
    await page.press('Enter');
    await waitForPrompt(page);
    await press(page, '3\n');  // one number: the program reads on for b
    await waitForScreen(page, `${PROMPT}3\n`);
    await at('waitingForMore');
    await press(page, '4\n');
    await waitForScreen(page, `${PROMPT}3\n4\nx =  -1.33\n`);
    await at('waitingForEnter');
    await press(page, '\n');
    await waitForExit(page);
    await at('done');
    if (options.screenshots) {
      await page.screenshot(join(options.screenshots,
        `${engine}-${look.replace(' ', '-')}-${language}-${width}x${height}${fromDisk ? '-from-disk' : ''}.png`));
    }
    await page.press('Enter');
    await waitForPrompt(page);
    await press(page, '5');
    await page.press('c', { control: true });
    await waitForExit(page);
    await at('interrupted');
    const moved = frames.filter(({ top, bottom }) => Math.abs(top - frames[0].top) > 0.5 ||
      Math.abs(bottom - frames[0].bottom) > 0.5);
    assert.deepEqual(moved, [], `the terminal moved from ${JSON.stringify(frames[0])}`);

    const seen = await marks(page);
    assert.equal(seen.pastError, seen.past, 'an earlier run\'s standard error is not dimmed with its run');
    if (look !== 'forced colours') assert.notEqual(seen.past, seen.current, 'an earlier run is not dimmed');
    if (engine === 'firefox') assert.notEqual(seen.scrollbar, 'auto', 'the screen\'s scroll bar takes the browser\'s light colours');
    if (look === 'forced colours') {
      assert.deepEqual([seen.pastSide, seen.errorSide], ['solid', 'dotted'],
        'earlier runs and standard error are told apart by colour alone');
      assert.equal(seen.emptyMarked, 0, 'a mark of standard error runs on over lines it did not write');
      assert.equal(seen.triangle[0], 'rgba(0, 0, 0, 0)', 'the disclosure triangle is filled in to a square');
      assert.notEqual(seen.triangle[1], 'rgba(0, 0, 0, 0)', 'the disclosure triangle is gone');
    }
    await page.close();
  });
}

// Zooming in: the browser's zoom by z shows the page in a window of 1/z its size in CSS pixels, each
// pixel z times as large.  Text drawn so never comes out smaller than at a lesser zoom, and a
// projector's screen keeps 15 lines at 150 %.
// A projector's screen in every language (whose texts take the terminal's room), the others in
// English.
const ZOOMS = [1, 1.1, 1.25, 1.5, 1.75, 2];
const zoomed = [...LANGUAGES.map((language) => [1920, 1080, language]), [1920, 950, 'en-US'], [1280, 800, 'en-US']];
for (const [width, height, language] of zoomed) {
  test(`zoomed in on ${width} × ${height}, ${language}, from 100 to 200 %: no text drawn smaller, the terminal's lines kept`, limited, async () => {
    const drawn = [];
    for (const zoom of ZOOMS) {
      const page = await openPage({ look: 'light', language, width: Math.round(width / zoom), height: Math.round(height / zoom) });
      const seen = await measure(page);
      drawn.push({ zoom, root: seen.rem * zoom, screen: seen.textSize * zoom, lines: seen.lines });
      await page.close();
    }
    for (const [at, { zoom, root, screen }] of drawn.entries()) {
      if (at === 0) continue;
      const before = drawn[at - 1];
      assert.ok(root >= before.root - 0.05 && screen >= before.screen - 0.05,
        `at ${zoom * 100} % text is drawn smaller than at ${before.zoom * 100} %: ${JSON.stringify(drawn)}`);
    }
    if (width === 1920 && height === 1080) {
      const atOneAndAHalf = drawn.find(({ zoom }) => zoom === 1.5);
      assert.ok(atOneAndAHalf.lines >= 15, `at 150 % the screen shows ${atOneAndAHalf.lines} lines: ${JSON.stringify(drawn)}`);
    }
  });
}

// A phone's on-screen keyboard takes the window's lower part as the text box gets the keys: the
// window the page has left is smaller.  The status's first line and Stop stay in view, and so does
// the line being typed where there is room for it.
for (const [[width, height], open] of [[[390, 844], 500], [[740, 360], 190]]) {
  test(`a phone at ${width} × ${height} with its keyboard open (${height - open} px): the status, Stop and the line typed in view`, limited, async (t) => {
    const page = await openPage({ look: 'light', language: 'en-US', width, height });
    const made = await page.evaluate(() => innerWidth);
    if (made !== width) {
      await page.close();
      t.skip(`the browser's window is ${made} pixels wide at the least`);
      return;
    }
    await press(page, '3,4\n');
    await waitForScreen(page, `${PROMPT}3,4\n`);
    await page.resize(width, open);
    await waitForIdle(page);
    await new Promise((done) => setTimeout(done, 200));
    const seen = await page.evaluate(() => {
      const box = (element) => {
        const { top, bottom, left, right } = element.getBoundingClientRect();
        return { top, bottom, left, right };
      };
      const status = document.getElementById('status');
      const line = parseFloat(getComputedStyle(status).lineHeight);
      const first = box(status);
      return {
        window: { width: innerWidth, height: innerHeight },
        statusFirstLine: { ...first, bottom: first.top + line },
        stop: box(document.getElementById('stop')),
        typed: box(document.getElementById('line')),
      };
    });
    // On a phone on its side there is not room for all three: the line typed may go.
    for (const name of ['statusFirstLine', 'stop', ...(open >= 400 ? ['typed'] : [])]) {
      assert.ok(inside(seen[name], seen.window), `the ${name} is not in view: ${JSON.stringify(seen)}`);
    }
    await page.close();
  });
}
