// The terminal's screen (web/screen.js) alone, in a real browser: what the log shows of
// each stream's bytes, how standard error is marked, the line being typed and its cursor, runs kept
// one below the other, and the scrollback.  Each case runs in the page against a fresh view and
// returns what it saw.  And a whole terminal (web/terminal.js), made and disposed, leaving nothing.
//
//   node screen_test.mjs --browser chromium|firefox|webkit
//
// Exits with 77, saying why, where the browser or its driver is missing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { launch, missing, serve, skipWhere } from './browsers.mjs';
import { TEST_LIMIT_MS, waitUntil } from './page_driving.mjs';

const { values: options } = parseArgs({ options: { browser: { type: 'string' } } });
await skipWhere(missing(options.browser));
const root = fileURLToPath(new URL('../..', import.meta.url));
let browser;
let server;
let page;
let url;
before(async () => {
  ({ server, url } = await serve(root));
  browser = await launch(options.browser);
  page = await browser.newPage();
  await page.goto(new URL('tests/browser/pages/screen.html', url).href);
  await waitUntil(page, 'the view to load', () => window.ready === true);
});
after(async () => {
  await browser?.close();
  server?.close();
});


// Each case: a function run in the page with a fresh view, `view`, and what it returns.
const cases = [
  ['a character split between two writes comes out whole', () => {
    const view = window.makeView();
    view.write(1, new Uint8Array([0x5a, 0xc4]));
    view.write(1, new Uint8Array([0x8d, 0x0a]));
    return document.getElementById('log').textContent;
  }, 'Z\u010d\n'],
  ['CR LF ends a line; a CR alone is dropped', () => {
    const view = window.makeView();
    view.write(1, new TextEncoder().encode('a\r\nb\rc\r\n'));
    return document.getElementById('log').textContent;
  }, 'a\nbc\n'],
  ['the streams stay apart, and writes of one stream run on in one span', () => {
    const view = window.makeView();
    const encode = (text) => new TextEncoder().encode(text);
    view.write(1, encode('x = '));
    view.write(1, encode('1\n'));
    view.write(2, encode('Exception\n'));
    view.sent('3 4\n');
    view.sent('');
    return [...document.querySelector('#log .run').children].map((span) => [span.dataset.kind, span.textContent]);
  }, [['stdout', 'x = 1\n'], ['stderr', 'Error output: Exception\n'], ['echo', '3 4\n']]],
  ['standard error carries a hidden label in the page\'s language, and the text the eye sees', () => {
    const view = window.makeView();
    view.write(2, new TextEncoder().encode('E'));
    const label = document.querySelector('#log .stderr .stream-label');
    return [label.textContent, label.lang, label.parentNode.lastChild.textContent, getComputedStyle(label).fontSize];
  }, ['Error output: ', 'en', 'E', '0px']],
  // Where colour cannot tell a report apart (forced colours), a mark stands before each of its
  // lines with text: only a line's first piece has it, whatever the writes, and empty lines none.
  ['a report\'s lines with text, however written, are each marked once, its empty lines not', () => {
    const view = window.makeView();
    for (const piece of ['Exception E', 'Error in x\nInvalid', ' input.\n', '\n']) view.write(2, new TextEncoder().encode(piece));
    const report = document.querySelector('#log .stderr');
    return [[...report.querySelectorAll('.line-start')].map((line) => line.textContent), report.textContent];
  }, [['Exception E', 'Invalid'], 'Error output: Exception EError in x\nInvalid input.\n\n']],
  ['an interrupt shows what was typed and ^C on the screen, apart from what was sent', () => {
    const view = window.makeView();
    view.write(1, new TextEncoder().encode('Zadej a,b: '));
    view.sent('3\n');
    view.interrupted('4');
    return [...document.querySelector('#log .run').children].map((span) => [span.dataset.kind, span.textContent]);
  }, [['stdout', 'Zadej a,b: '], ['echo', '3\n'], ['interrupt', '4^C\n']]],
  ['a new run starts below the last, which is named an earlier run and stands whole above it', () => {
    const view = window.makeView();
    view.write(1, new TextEncoder().encode('Zadej a,b: '));
    view.sent('1 2\x04');
    view.beginRun();
    view.write(1, new TextEncoder().encode('Zadej a,b: '));
    const runs = [...document.querySelectorAll('#log .run')];
    const [earlier, current] = runs.map((run) => run.getBoundingClientRect());
    return [runs.map((run) => [run.className, run.textContent]), (current.top + current.bottom) / 2 > earlier.bottom,
      runs[0].querySelector('.run-label').lang];
  }, [[['run past', 'Earlier run: Zadej a,b: 1 2\x04\n\n'], ['run', 'Zadej a,b: ']], true, 'en']],
  ['an earlier run ends in one blank line however it ended: an answer and its Enter, a report, a line, ^C', () => {
    const view = window.makeView();
    const ends = [];
    for (const end of [() => view.sent('\n'), () => view.write(2, new TextEncoder().encode('Invalid.\r\n\r\n')),
      () => view.sent('abc\n'), () => view.interrupted('')]) {
      view.write(1, new TextEncoder().encode('x = 1\r\n'));
      end();
      view.beginRun();
      ends.push([...document.querySelectorAll('#log .run.past')].pop().textContent.slice(-4));
    }
    return ends;
  }, [' 1\n\n', 'd.\n\n', 'bc\n\n', '^C\n\n']],
  ['the cursor stands over the character at the caret', () => {
    const view = window.makeView();
    view.showLine('3 4', 1);
    const cursor = document.querySelector('#line .cursor');
    return [document.getElementById('line').textContent, cursor.textContent, cursor.className];
  }, ['3 4', ' ', 'cursor']],
  ['at the end of the line the cursor is a block of its own', () => {
    const view = window.makeView();
    view.showLine('3 4', 3);
    const cursor = document.querySelector('#line .cursor');
    return [document.getElementById('line').textContent, cursor.textContent, cursor.className];
  }, ['3 4', '', 'cursor at-end']],
  ['the cursor covers a whole character, a surrogate pair included', () => {
    const view = window.makeView();
    view.showLine('a\u{1F600}b', 1);
    return document.querySelector('#line .cursor').textContent;
  }, '\u{1F600}'],
  ['a line shown again unchanged is left as it is', () => {
    const view = window.makeView();
    view.showLine('12', 2);
    const first = document.querySelector('#line .cursor');
    view.showLine('12', 2);
    const same = document.querySelector('#line .cursor') === first;
    view.showLine('12', 1);
    return [same, document.querySelector('#line .cursor') === first];
  }, [true, false]],
  ['past 100,000 characters the oldest go, and the end stays', () => {
    const view = window.makeView();
    const line = `${'9'.repeat(999)}\n`;
    for (let index = 0; index < 110; index++) view.write(1, new TextEncoder().encode(`${index} ${line}`));
    const text = document.getElementById('log').textContent;
    return [text.length <= 100000 && text.length >= 75000, text.endsWith(`109 ${line}`), text.includes('\n0 9')];
  }, [true, true, false]],
  ['past 1,000 lines the oldest runs go whole, and the current run stays', () => {
    const view = window.makeView();
    for (let run = 0; run < 400; run++) {
      if (run > 0) view.beginRun();
      view.write(1, new TextEncoder().encode(`Zadej a,b: ${run}\n`));
      view.sent('0 5\n\n');
    }
    const runs = [...document.querySelectorAll('#log .run')];
    const lines = document.getElementById('log').textContent.split('\n').length - 1;
    return [lines <= 1000 && lines >= 750, runs[runs.length - 1].textContent, runs[0].textContent.startsWith('Earlier run: ')];
  }, [true, 'Zadej a,b: 399\n0 5\n\n', true]],
  ['a run past 1,000 lines alone keeps its last lines', () => {
    const view = window.makeView();
    view.sent(Array.from({ length: 1500 }, (_, index) => `${index}\n`).join(''));
    const text = document.getElementById('log').textContent;
    const lines = text.split('\n').length - 1;
    return [lines <= 1000 && lines >= 750, text.endsWith('1499\n'), text.startsWith(`${1500 - lines}\n`)];
  }, [true, true, true]],
  ['made smaller, the screen keeps its end in view', async () => {
    const view = window.makeView();
    view.write(1, new TextEncoder().encode(Array.from({ length: 40 }, (_, index) => `${index}\n`).join('')));
    await window.nextFrame();
    const screen = document.getElementById('screen');
    screen.style.height = '4em';
    view.resized();
    await window.nextFrame();
    return screen.scrollTop + screen.clientHeight >= screen.scrollHeight - 1;
  }, true],
  ['scrolled back, the screen stays where it was when made smaller', async () => {
    const view = window.makeView();
    view.write(1, new TextEncoder().encode(Array.from({ length: 40 }, (_, index) => `${index}\n`).join('')));
    await window.nextFrame();
    const screen = document.getElementById('screen');
    screen.scrollTop = 0;
    await window.nextFrame();
    screen.style.height = '4em';
    view.resized();
    await window.nextFrame();
    return screen.scrollTop;
  }, 0],
  ['a new run forgets a character split at the end of the last one', () => {
    const view = window.makeView();
    view.write(1, new Uint8Array([0xc4]));
    view.beginRun();
    view.write(1, new Uint8Array([0x41]));
    return document.querySelector('#log .run:last-child').textContent;
  }, 'A'],
];

for (const [name, scenario, expected] of cases) {
  test(name, { timeout: TEST_LIMIT_MS }, async () => {
    assert.deepEqual(await page.evaluate(scenario), expected);
  });
}

// A terminal made, used (the text box given the keys, a right click under way) and disposed leaves
// nothing behind: no listener on any target (the document, the window, its elements), no observer,
// no text box, nothing put off, the terminal's markup as it was; and what is added to a collection
// of disposables once it is disposed is disposed at once.
test('a terminal disposed leaves nothing behind', { timeout: TEST_LIMIT_MS }, async () => {
  // The last test: it takes the page (WebKit's driver has one) to a page of its own.
  await page.goto(new URL('tests/browser/pages/terminal.html', url).href);
  await waitUntil(page, 'the terminal page to load', () => window.ready === true && typeof window.disposal === 'function');
  const { during, leftover, late } = await page.evaluate(() => window.disposal());
  assert.ok(Object.keys(during.listening).includes('document') && during.observers > 0 && during.textBox,
    `what the terminal added: ${JSON.stringify(during)}`);
  assert.deepEqual({ listening: leftover.listening, observers: leftover.observers, textBox: leftover.textBox, pending: leftover.pending },
    { listening: {}, observers: 0, textBox: false, pending: false }, 'what the terminal left behind');
  assert.equal(leftover.terminal, leftover.before, 'the terminal\'s markup');
  assert.equal(late, true, 'added once disposed, and not disposed');
});
