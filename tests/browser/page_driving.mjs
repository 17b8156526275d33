// Driving the page as a person does, for the page's tests: keys, a paste, what the screen shows,
// and waits that, when they run out, say what the screen and the status showed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { plainText, scriptWords } from '../../web/texts.js';

// The time one test may take, and one wait in it.
export const TEST_LIMIT_MS = 120_000;
export const WAIT_MS = 10_000;

export const PROMPT = 'Zadej a,b: ';

// The page's words in `language` ('en', 'cs') as the status shows them and a screen reader hears
// them: their marks taken off (web/texts.js).
export const shownWords = (language) => Object.fromEntries(Object.entries(scriptWords(language))
  .map(([key, text]) => [key, typeof text === 'string' ? plainText(text) : text]));

// Chromium's forced colours (Windows' contrast themes), emulated for `page` from now on through its
// DevTools protocol, and seen so by the page; resolves with the protocol's session.
export async function forceColours(page) {
  const devtools = await page.raw.createCDPSession();
  await devtools.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
  assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), 'forced colours are not on');
  return devtools;
}

const launcher = fileURLToPath(new URL('../../packaging/wasi/rovnice.mjs', import.meta.url));

// The released `module` under node with `input` on a pipe, what the page must show: its output and
// error text with the terminal's line ends (with { bytes: true }, as the bytes it wrote, CR LF and
// all), and its exit code.  A run that has not ended in 10 s is stopped and fails, naming its input.
export function referenceRun(module, input, { bytes = false } = {}) {
  const run = spawnSync(process.execPath, [launcher, '--module', module], { input, timeout: 10_000 });
  if (run.error !== undefined) assert.fail(`the reference run on ${JSON.stringify(input)}: ${run.error.message}`);
  const text = (written) => (bytes ? written.toString('latin1') : written.toString('latin1').replace(/\r\n/g, '\n'));
  return { stdout: text(run.stdout), stderr: text(run.stderr), code: run.status };
}

// Keys as a terminal user presses them: "\n" is Enter, "\b" Backspace, "\x04" Ctrl+D; the rest is
// typed.
export async function press(page, keys) {
  for (const part of keys.split(/([\n\b\x04])/)) {
    if (part === '\n') await page.press('Enter');
    else if (part === '\b') await page.press('Backspace');
    else if (part === '\x04') await page.press('d', { control: true });
    else if (part !== '') await page.type(part);
  }
}

// Text pasted into the focused element as the browser hands a paste to the page: a paste event
// whose clipboardData holds the text (a test cannot reach the clipboard of a headless browser).
// Firefox gives a paste event made by a script no data of its own, so there the event carries it
// as a property of its own.  Resolves with how long the page was held: until the frame after the
// paste was drawn.
export function paste(page, text) {
  return page.evaluate((pasted) => {
    const started = performance.now();
    const clipboardData = new DataTransfer();
    clipboardData.setData('text/plain', pasted);
    const event = new ClipboardEvent('paste', { clipboardData, bubbles: true, cancelable: true });
    if (!event.clipboardData || event.clipboardData.getData('text/plain') !== pasted) {
      Object.defineProperty(event, 'clipboardData', { value: clipboardData });
    }
    document.activeElement.dispatchEvent(event);
    return new Promise((done) => requestAnimationFrame(() =>
      setTimeout(() => done(performance.now() - started), 0)));
  }, text);
}

// Text shown in a message: its end, when it is long.
const abridged = (text) => JSON.stringify(text.length > 400 ? `…${text.slice(-400)}` : text) +
  (text.length > 400 ? ` (${text.length} characters)` : '');

// What the page shows, read in the page at once: each run on the screen (its text as the eye sees
// it, without what only a screen reader hears, what it was sent and what each stream wrote, how it
// ended), the line being typed and the text box's value, the whole screen, the status, which of the
// buttons shows, where the focus is, and the page's state.  The one place that reads the screen.
export function readPage(page) {
  return page.evaluate(() => {
    const shown = (element) => {
      const copy = element.cloneNode(true);
      copy.querySelectorAll('.label').forEach((label) => label.remove());
      return copy.textContent;
    };
    const of = (run, kind) => [...run.querySelectorAll(`[data-kind=${kind}]`)].map(shown).join('');
    const box = document.getElementById('text-box');
    const root = document.documentElement;
    return {
      runs: [...document.querySelectorAll('#log .run')].map((run) => ({
        id: Number(run.dataset.run), text: shown(run), sent: of(run, 'echo'), stdout: of(run, 'stdout'),
        stderr: of(run, 'stderr'), end: run.dataset.end === undefined ? null : run.dataset.end,
        cut: run.dataset.cut === 'true',
        code: run.dataset.exitCode === undefined ? null : Number(run.dataset.exitCode),
      })),
      line: shown(document.getElementById('line')),
      lineValue: box ? box.value : '',
      all: shown(document.getElementById('screen')),
      status: document.getElementById('status').textContent,
      stop: !document.getElementById('stop').hidden,
      again: !document.getElementById('again').hidden,
      focus: document.activeElement ? document.activeElement.id : '',
      state: root.dataset.state,
      idle: root.dataset.idle === 'true',
      busy: root.hasAttribute('aria-busy'),
      heard: document.getElementById('live-output').textContent,
      licenceOpen: document.querySelector('footer details').open,
      selected: !document.getSelection().isCollapsed,
      textBoxInTabOrder: box !== null && box.tabIndex >= 0,
      // Whether the cursor of the line being typed is in view, on the screen and in the window.
      cursorInView: (() => {
        const cursor = document.querySelector('#line .cursor').getBoundingClientRect();
        const view = document.getElementById('screen').getBoundingClientRect();
        const middle = (cursor.top + cursor.bottom) / 2;
        return middle >= Math.max(view.top, 0) && middle <= Math.min(view.bottom, window.innerHeight);
      })(),
    };
  });
}

// What the screen shows of the current run (its part of the log and the line being typed), each
// stream's part of it, the whole log with the earlier runs, and the status.
export async function screen(page) {
  const seen = await readPage(page);
  const run = seen.runs[seen.runs.length - 1];
  return { text: (run ? run.text : '') + seen.line, stdout: run ? run.stdout : '', stderr: run ? run.stderr : '',
    all: seen.all, runs: seen.runs.length, status: seen.status };
}

export const exitCode = (page) => page.evaluate(() => document.getElementById('status').dataset.exitCode);

// Waits for `what` (a function run in the page, with `args`) to hold; when it does not within
// `limit` (WAIT_MS), fails saying what was awaited and what the screen and the status showed.
export async function waitUntil(page, what, fn, args = [], limit = WAIT_MS) {
  try {
    await page.waitFor(fn, args, limit);
  } catch (error) {
    const seen = await screen(page).catch((reason) => ({ text: `(unreadable: ${reason.message})`, status: '' }));
    assert.fail(`waited ${limit} ms for ${what} (${error.message.split('\n')[0]}); the screen shows ` +
      `${abridged(seen.text)} and the status says ${JSON.stringify(seen.status)}`);
  }
}

// Waits for the screen to show `text` for the current run, with the line being typed; when it does
// not within WAIT_MS, fails saying what it showed.
export async function waitForScreen(page, text) {
  const limit = Date.now() + WAIT_MS;
  let seen;
  for (;;) {
    seen = await screen(page);
    if (seen.text === text) return;
    if (Date.now() > limit) break;
    await new Promise((done) => setTimeout(done, 20));
  }
  assert.fail(`waited ${WAIT_MS} ms for the screen to show ${abridged(text)}; it shows ${abridged(seen.text)} ` +
    `and the status says ${JSON.stringify(seen.status)}`);
}

// Waits for the page to be idle: nothing put off, and the program waiting for input or not running.
export function waitForIdle(page) {
  return waitUntil(page, 'the page to be idle', () => document.documentElement.dataset.idle === 'true');
}

// The centre of the element `id`, in CSS pixels of the viewport, once it is scrolled into view as a
// person scrolls to what they mean to click.
export const centreOf = (page, id) => page.evaluate((which) => {
  const element = document.getElementById(which);
  element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  const box = element.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
}, id);

// Waits for the run to end whole, and resolves with its exit code (NaN for a run that was stopped).
export async function waitForExit(page) {
  await waitUntil(page, 'the run to end',
    () => document.getElementById('status').dataset.end !== undefined);
  const code = await exitCode(page);
  return code === undefined || code === null ? NaN : Number(code);
}

// Resolves once the page has drawn the frame after now, and the task after it has run.
export function nextFrame(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
}

// Waits for the page to be ready for the keys: the prompt on the screen and the text box, which
// takes the focus once the frame that shows the prompt is drawn, focused.
export async function waitForPrompt(page, screenText = PROMPT) {
  await waitForScreen(page, screenText);
  await waitUntil(page, 'the text box to take the focus', () => document.activeElement.id === 'text-box');
}

// Answers "3 4" at the prompt and finishes the run, each step checked against the reference run of
// `module` on the same input: the dialogue a test of where the page runs has it run.  `how` names
// the case in what a failure says.
export async function threeFour(page, module, how = 'the dialogue') {
  const expected = referenceRun(module, '3 4\n\n');
  await press(page, '3 4\n');
  await waitForScreen(page, `${PROMPT}3 4\nx =  -1.33\n`);
  await press(page, '\n');
  assert.equal(await waitForExit(page), expected.code, `${how}: the exit code`);
  await waitForScreen(page, `${expected.stdout.replace('x =', '3 4\nx =')}\n`);
}

// Whether a box (as getBoundingClientRect gives it) lies within a window of `width` × `height` CSS
// pixels, to half a pixel, as a browser rounds a box's edges.
export const inside = (box, { width, height }) =>
  box.top >= -0.5 && box.left >= -0.5 && box.bottom <= height + 0.5 && box.right <= width + 0.5;
