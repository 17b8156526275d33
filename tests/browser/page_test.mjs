// The page in a real browser, driven as a person drives it: the keys go to whatever the page
// focused, and what is checked is the text on the screen.  Each dialogue's input is also given to
// the same module under node on a pipe, the reference: the page must show exactly the bytes that
// run writes, standard output and standard error apart, and end with its exit code.
//
//   node page_test.mjs --browser chromium|firefox --module RELEASED.wasm
//                      (--page FOLDER | --url URL) [--screenshot FILE.png]
//
// Exits with 77, saying why, where the browser or puppeteer-core is missing.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { launch, missing, serve } from './browsers.mjs';

const { values: options } = parseArgs({
  options: {
    browser: { type: 'string' },
    module: { type: 'string' },
    page: { type: 'string' },
    url: { type: 'string' },
    screenshot: { type: 'string' },
  },
});
const why = await missing(options.browser);
if (why !== null) {
  console.log(`skipped: ${why}`);
  process.exit(77);
}
const launcher = fileURLToPath(new URL('../../packaging/wasi/rovnice.mjs', import.meta.url));

// The module under node with `input` on a pipe: its output and error text with the terminal's line
// ends, and its exit code.
function reference(input) {
  const run = spawnSync(process.execPath, [launcher, '--module', options.module], { input });
  const lines = (bytes) => bytes.toString('latin1').replaceAll('\r\n', '\n');
  return { stdout: lines(run.stdout), stderr: lines(run.stderr), code: run.status };
}

const PROMPT = 'Zadej a,b: ';

// Keys as a terminal user presses them: "\n" is Enter, "\b" Backspace, "\x04" Ctrl+D; the rest is
// typed.
async function press(page, keys) {
  for (const key of keys) {
    if (key === '\n') await page.keyboard.press('Enter');
    else if (key === '\b') await page.keyboard.press('Backspace');
    else if (key === '\x04') {
      await page.keyboard.down('Control');
      await page.keyboard.press('d');
      await page.keyboard.up('Control');
    } else await page.keyboard.type(key);
  }
}

// Text put into the focused element in one piece, as pasting puts it (a test cannot reach the
// clipboard of a headless browser).
async function paste(page, text) {
  await page.evaluate((pasted) => document.execCommand('insertText', false, pasted), text);
}

// What the screen shows (without what only a screen reader hears), and each stream's part of it.
function shownText(element) {
  const copy = element.cloneNode(true);
  copy.querySelectorAll('.visually-hidden').forEach((label) => label.remove());
  return copy.textContent;
}

function screen(page) {
  return page.$eval('#screen', (element, shownSource) => {
    const shown = new Function(`return ${shownSource}`)();
    const of = (kind) => [...element.querySelectorAll(`[data-kind=${kind}]`)].map(shown).join('');
    return { text: shown(element), stdout: of('stdout'), stderr: of('stderr') };
  }, shownText.toString());
}

const exitCode = (page) => page.$eval('#status', (status) => status.dataset.exitCode);

// Waits for the screen to show `text`; says what it shows instead when it does not.
async function waitForScreen(page, text) {
  try {
    await page.waitForFunction(
      (expected, shownSource) => {
        const shown = new Function(`return ${shownSource}`)();
        return shown(document.getElementById('screen')) === expected;
      },
      { timeout: 10_000 }, text, shownText.toString());
  } catch {
    assert.equal((await screen(page)).text, text, 'the screen after waiting 10 s');
  }
}

async function waitForExit(page) {
  await page.waitForFunction(() => document.getElementById('status').dataset.exitCode !== undefined,
    { timeout: 10_000 });
  return Number(await exitCode(page));
}

let browser;
let server = null;
let url = options.url;
before(async () => {
  browser = await launch(options.browser);
  if (url === undefined) ({ server, url } = await serve(options.page));
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage() {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  return { page, errors };
}

// Runs one dialogue from the prompt on and checks it against the reference.  Each step is what
// the person does (keys, or text pasted) and the whole screen once the program has answered
// ("{report}" stands for the reference's error text); the next step waits for it, so that every
// write must show at once.  `input` is the bytes the steps give the program.
async function expectDialogue(page, { steps, input, code }) {
  const expected = reference(input);
  assert.equal(expected.code, code, 'the reference run ends as the table says');
  await waitForScreen(page, PROMPT);  // before anything is typed
  for (const { keys, pasted, shown } of steps) {
    if (pasted !== undefined) await paste(page, pasted);
    if (keys !== undefined) await press(page, keys);
    await waitForScreen(page, shown.replace('{report}', expected.stderr));
  }
  assert.equal(await waitForExit(page), code);
  const seen = await screen(page);
  assert.equal(seen.stdout, expected.stdout);
  assert.equal(seen.stderr, expected.stderr);
}

const dialogues = [
  { name: 'a solved run', input: '3 4\n\n', code: 0, steps: [
    { keys: '3 4\n', shown: 'Zadej a,b: 3 4\nx =  -1.33\n' },
    { keys: '\n', shown: 'Zadej a,b: 3 4\nx =  -1.33\n\n' }] },
  { name: 'no solution', input: '0 5\n\n', code: 0, steps: [
    { keys: '0 5\n', shown: 'Zadej a,b: 0 5\nZadne reseni\n' },
    { keys: '\n', shown: 'Zadej a,b: 0 5\nZadne reseni\n\n' }] },
  { name: 'infinitely many solutions', input: '0 0\n\n', code: 0, steps: [
    { keys: '0 0\n', shown: 'Zadej a,b: 0 0\nNekonecne mnoho reseni\n' },
    { keys: '\n', shown: 'Zadej a,b: 0 0\nNekonecne mnoho reseni\n\n' }] },
  { name: 'the numbers on two lines, the rest of the second discarded', input: '3\n4 5 abc\n\n',
    code: 0, steps: [
      { keys: '3\n', shown: 'Zadej a,b: 3\n' },
      { keys: '4 5 abc\n', shown: 'Zadej a,b: 3\n4 5 abc\nx =  -1.33\n' },
      { keys: '\n', shown: 'Zadej a,b: 3\n4 5 abc\nx =  -1.33\n\n' }] },
  { name: 'Backspace edits the line before it is sent', input: '-6 2\n\n', code: 0, steps: [
    { keys: '3 5\b4\b\b\b\b-6 2\n', shown: 'Zadej a,b: -6 2\nx =   0.33\n' },
    { keys: '\n', shown: 'Zadej a,b: -6 2\nx =   0.33\n\n' }] },
  { name: 'a token that is not a number is reported after the second', input: '3,4\n1\n',
    code: 1, steps: [
      { keys: '3,4\n', shown: 'Zadej a,b: 3,4\n' },
      { keys: '1\n', shown: 'Zadej a,b: 3,4\n1\n{report}' }] },
  { name: 'a number too large is reported at once', input: '1e400 2\n', code: 1, steps: [
    { keys: '1e400 2\n', shown: 'Zadej a,b: 1e400 2\n{report}' }] },
  { name: 'input pasted in one piece, several lines', input: '2 -4\n\n', code: 0, steps: [
    { pasted: '2 -4\r\n\r\n', shown: 'Zadej a,b: 2 -4\n\nx =   2.00\n' }] },
  { name: 'Ctrl+D at the prompt ends the input', input: '', code: 0, steps: [
    { keys: '\x04', shown: 'Zadej a,b: Nekonecne mnoho reseni\n' }] },
  { name: 'Ctrl+D sends a line without its end, then ends the input', input: '5 10', code: 0,
    steps: [
      { keys: '5 10\x04', shown: 'Zadej a,b: 5 10' },
      { keys: '\x04', shown: 'Zadej a,b: 5 10x =  -2.00\n' }] },
];

for (const dialogue of dialogues) {
  test(dialogue.name, async () => {
    const { page, errors } = await openPage();
    await expectDialogue(page, dialogue);
    assert.deepEqual(errors, []);
    if (dialogue.name === 'a solved run' && options.screenshot !== undefined) {
      await page.screenshot({ path: options.screenshot });
    }
    await page.close();
  });
}

test('the report on standard error is marked for the eye and for a screen reader', async () => {
  const { page } = await openPage();
  await expectDialogue(page, dialogues.find(({ code }) => code === 1));
  const marks = await page.$eval('#screen', (element) => {
    const colour = (kind) => getComputedStyle(element.querySelector(`[data-kind=${kind}]`)).color;
    return {
      label: element.querySelector('[data-kind=stderr] .visually-hidden')?.textContent,
      output: colour('stdout'),
      error: colour('stderr'),
      role: element.getAttribute('role'),
    };
  });
  assert.equal(marks.label, 'Error output: ');
  assert.notEqual(marks.error, marks.output);
  assert.equal(marks.role, 'log');
  assert.match(await page.$eval('#status', (status) => status.textContent), /exit code 1\b/);
  await page.close();
});

test('running again, from the keyboard alone', async () => {
  const { page } = await openPage();
  await expectDialogue(page, dialogues[1]);
  // The button has the focus when the run ends: Enter presses it.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
  await page.keyboard.press('Enter');
  await expectDialogue(page, dialogues[0]);
  await page.close();
});

test('keys typed before the program starts wait for it', async () => {
  const page = await browser.newPage();
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.setRequestInterception(true);
  page.on('request', async (request) => {
    if (request.url().endsWith('.wasm')) await held;
    await request.continue();
  });
  await page.goto(url);
  await page.waitForFunction(() => document.activeElement.id === 'keyboard');
  await press(page, '3 4\n\n');
  await waitForScreen(page, '3 4\n\n');
  release();
  assert.equal(await waitForExit(page), 0);
  assert.equal((await screen(page)).text, '3 4\n\nZadej a,b: x =  -1.33\n');
  await page.close();
});

test('fits a phone screen 360 pixels wide', async () => {
  const { page } = await openPage();
  await page.setViewport({ width: 360, height: 640 });
  await waitForScreen(page, PROMPT);
  const layout = await page.evaluate(() => ({
    width: document.documentElement.scrollWidth,
    terminal: document.getElementById('terminal').getBoundingClientRect().width,
  }));
  assert.ok(layout.width <= 360, `the page is ${layout.width} pixels wide`);
  assert.ok(layout.terminal >= 300, `the terminal is ${layout.terminal} pixels wide`);
  await page.close();
});
