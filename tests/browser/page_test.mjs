// The page in a real browser, driven as a person drives it: the keys go to whatever the page
// focused, and what is checked is the text on the screen.  Each dialogue's input is also given to
// the released module under node on a pipe, the reference: the page must show exactly the bytes that
// run writes, standard output and standard error apart, and end with its exit code.  Every dialogue
// runs twice: with the page served over HTTP, and opened from the disk (file://).  Beside them: the
// page's policy at work, the keys that scroll the screen, what a phone's keyboard and an input method
// send, a run stopped by Stop and by Ctrl+C, and runs kept one below the other.
// Every test has a time limit of its own, and a wait that runs out says what the screen and the
// status showed.
//
//   node page_test.mjs --browser chromium|firefox|webkit --module RELEASED.wasm --page PAGE.html
//                      [--url URL] [--screenshot FILE.png] [--released]
//
// The page is served from its folder by a server of the test's own, or by the caller at URL.
// --released checks a page as it was released, whose script the suite has already tested from the
// same sources: the 600 runs that look for what each run leaves behind, which test the script and
// not the artifact, are left out.
// Exits with 77, saying why, where the browser or its driver is missing.
import assert from 'node:assert/strict';
import { basename, dirname, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { launch, missing, serve, skipWhere } from './browsers.mjs';
import {
  PROMPT, TEST_LIMIT_MS, nextFrame, paste, press, referenceRun, screen, shownWords, waitForExit, waitForPrompt,
  waitForScreen, waitUntil,
} from './page_driving.mjs';

// The page's English words as the status shows them and a screen reader hears them.
const said = shownWords('en');

const { values: options } = parseArgs({
  options: {
    browser: { type: 'string' },
    module: { type: 'string' },
    page: { type: 'string' },
    url: { type: 'string' },
    screenshot: { type: 'string' },
    released: { type: 'boolean', default: false },
  },
});
await skipWhere(missing(options.browser));
const engine = options.browser;
const puppeteerDriven = engine !== 'webkit';
const reference = (input) => referenceRun(options.module, input);

let browser;
let server = null;
let requests = null;  // what our own server was asked for
let servedUrl = options.url;
const fileUrl = pathToFileURL(resolve(options.page)).href;
before(async () => {
  browser = await launch(engine);
  if (servedUrl === undefined) {
    let base;
    ({ server, url: base, requests } = await serve(dirname(options.page)));
    servedUrl = new URL(basename(options.page), base).href;
  }
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(url = servedUrl, on = browser) {
  const page = await on.newPage();
  await page.goto(url);
  return page;
}

// Runs one dialogue from the prompt on and checks it against the reference.  Each step is what
// the person does (keys, or text pasted) and the whole screen once the program has answered
// ("{report}" stands for the reference's error text); the next step waits for it, so that every
// write must show at once.  `input` is the bytes the steps give the program.
async function expectDialogue(page, { steps, input, code }) {
  const expected = reference(input);
  assert.equal(expected.code, code, `the reference run on ${JSON.stringify(input)} ends as the table says`);
  await waitForPrompt(page);  // before anything is typed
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
  // Each line pasted shows where the program reads it, as a terminal's type-ahead does.
  { name: 'input pasted in one piece, several lines', input: '2 -4\n\n', code: 0, steps: [
    { pasted: '2 -4\r\n\r\n', shown: 'Zadej a,b: 2 -4\nx =   2.00\n\n' }] },
  { name: 'Ctrl+D at the prompt ends the input', input: '', code: 0, steps: [
    { keys: '\x04', shown: 'Zadej a,b: Nekonecne mnoho reseni\n' }] },
  { name: 'Ctrl+D sends a line without its end, then ends the input', input: '5 10', code: 0,
    steps: [
      { keys: '5 10\x04', shown: 'Zadej a,b: 5 10' },
      { keys: '\x04', shown: 'Zadej a,b: 5 10x =  -2.00\n' }] },
];

const limited = { timeout: TEST_LIMIT_MS };

for (const [where, url] of [['served', () => servedUrl], ['from the disk', () => fileUrl]]) {
  for (const dialogue of dialogues) {
    test(`${where}: ${dialogue.name}`, limited, async () => {
      const page = await openPage(url());
      await expectDialogue(page, dialogue);
      assert.deepEqual(await page.errors(), []);
      if (dialogue === dialogues[0] && where === 'served' && options.screenshot !== undefined) {
        await page.screenshot(options.screenshot);
      }
      await page.close();
    });
  }
}

test('the report on standard error is marked for the eye and for a screen reader', limited, async () => {
  const page = await openPage();
  await expectDialogue(page, dialogues.find(({ code }) => code === 1));
  const marks = await page.evaluate(() => {
    const element = document.getElementById('screen');
    const style = (kind) => getComputedStyle(element.querySelector(`[data-kind=${kind}]`));
    return {
      label: element.querySelector('[data-kind=stderr] .stream-label').textContent,
      output: [style('stdout').color, style('stdout').fontWeight],
      error: [style('stderr').color, style('stderr').fontWeight],
      role: element.querySelector('[data-kind=stderr]').closest('[role]').getAttribute('role'),
      status: document.getElementById('status').textContent,
    };
  });
  assert.equal(marks.label, said.errorOutput);
  // Told apart by more than colour: by weight too.
  assert.notEqual(marks.error[0], marks.output[0]);
  assert.ok(Number(marks.error[1]) >= 700 && Number(marks.output[1]) < 700,
    `standard error's weight is ${marks.error[1]}, standard output's ${marks.output[1]}`);
  assert.equal(marks.role, 'log');
  assert.equal(marks.status, said.commaNotRead);
  await page.close();
});

// What the page shows of each run, beyond the screen: the status as the run goes on and as it ended,
// and which of Stop and "Run again" is there.
const controls = (page) => page.evaluate(() => ({
  status: document.getElementById('status').textContent,
  stop: !document.getElementById('stop').hidden,
  again: !document.getElementById('again').hidden,
  focus: document.activeElement.id,
  busy: document.documentElement.hasAttribute('aria-busy'),
}));

test('running again, from the keyboard alone: the last run stays above the new one', limited, async () => {
  const page = await openPage();
  await expectDialogue(page, dialogues[1]);
  // The button has the focus when the run ends: Enter presses it.
  assert.deepEqual(await controls(page), { status: said.noSolution, stop: false, again: true, focus: 'again', busy: false });
  await page.press('Enter');
  await expectDialogue(page, dialogues[0]);
  const seen = await screen(page);
  assert.equal(seen.runs, 2);
  assert.equal(seen.all, 'Zadej a,b: 0 5\nZadne reseni\n\nZadej a,b: 3 4\nx =  -1.33\n\n');
  await page.close();
});

test('the status says what the program waits for, with Stop beside it', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await waitUntil(page, 'the page to be ready', () => !document.documentElement.hasAttribute('aria-busy'));
  assert.deepEqual(await controls(page),
    { status: said.waitingForNumbers, stop: true, again: false, focus: 'text-box', busy: false });
  // One number on the line: the program reads on for b.
  await press(page, '3\n');
  await waitForScreen(page, 'Zadej a,b: 3\n');
  assert.equal((await controls(page)).status, said.waitingForMore);
  await press(page, '4\n');
  await waitForScreen(page, 'Zadej a,b: 3\n4\nx =  -1.33\n');
  assert.equal((await controls(page)).status, said.waitingForEnter);
  await press(page, '\n');
  assert.equal(await waitForExit(page), 0);
  assert.equal((await controls(page)).status, said.done);
  await page.close();
});

// What a line typed for the numbers can never be read as, said as soon as it is sent, whatever
// the program does next; and, once the program's own report has ended the run, said again as what
// to do.  The report stays the judge: the page's words follow it, and a line it passes as numbers
// gets the program's own answer.
const traps = [
  // "3,4" is one token: the program reads on for b, and nothing typed next can mend it.
  { line: '3,4', next: '0 7', status: said.commaTyped, end: said.commaNotRead },
  { line: 'abc', next: '5', status: said.lettersTyped, end: said.lettersNotRead },
  // "3," is read at once and fails at once: the words the report gets name the comma.
  { line: '3, 4', end: said.commaNotRead },
  { line: 'x 4', end: said.lettersNotRead },
  // An exponent's e is a number's: what cannot be read is only the program's to say.
  { line: '1e', next: '2', status: said.waitingForMore, end: said.notANumber },
];
for (const { line, next, status, end } of traps) {
  test(`the status says at once why ${JSON.stringify(line)} cannot be numbers, and what to do`, limited, async () => {
    const page = await openPage();
    await waitForPrompt(page);
    const input = next === undefined ? `${line}\n` : `${line}\n${next}\n`;
    const expected = reference(input);
    assert.equal(expected.code, 1, `the reference fails on ${JSON.stringify(input)}`);
    await press(page, `${line}\n`);
    if (next !== undefined) {
      await waitForScreen(page, `Zadej a,b: ${line}\n`);
      await waitUntil(page, 'the status to say what was typed', (text) =>
        document.querySelector('#status').textContent === text, [status]);
      await press(page, `${next}\n`);
    }
    await waitForScreen(page, `Zadej a,b: ${input}${expected.stderr}`);
    assert.equal(await waitForExit(page), 1);
    assert.equal((await controls(page)).status, end);
    await page.close();
  });
}

// After the program's own Czech answer, the status says in the page's words what it means.
const answers = [
  { input: '0 5\n\n', status: said.noSolution },
  { input: '0 0\n\n', status: said.allSolutions },
  { input: '2 -4\n\n', status: said.done },
];
test('the status says what the program\'s answer means', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  for (const { input, status } of answers) {
    const answer = reference(input).stdout.slice(PROMPT.length);
    await paste(page, input);
    assert.equal(await waitForExit(page), 0);
    const { all } = await screen(page);
    assert.ok(all.endsWith(`${PROMPT}${input.slice(0, -1)}${answer}\n`), `the screen shows ${JSON.stringify(all)}`);
    assert.equal((await controls(page)).status, status, `after ${JSON.stringify(input)}`);
    await page.press('Enter');  // Run again
    await waitForPrompt(page);
  }
  await page.close();
});

// A run stopped as a terminal's interrupt stops it: the screen shows what was typed and "^C", the
// status that it was stopped, and "Run again" has the focus; the earlier runs stay.
const stops = [
  ['Ctrl+C', (page) => page.press('c', { control: true })],
  ['Stop', (page) => page.evaluate(() => document.getElementById('stop').click())],
];
for (const [how, stopIt] of stops) {
  test(`${how} stops a run that waits for more input`, limited, async () => {
    const page = await openPage();
    await waitForPrompt(page);
    await press(page, '3,4\n5');
    await waitForScreen(page, 'Zadej a,b: 3,4\n5');
    await stopIt(page);
    assert.ok(Number.isNaN(await waitForExit(page)), 'the stopped run has an exit code');
    assert.equal((await screen(page)).text, 'Zadej a,b: 3,4\n5^C\n');
    assert.equal(await page.evaluate(() => document.getElementById('status').dataset.end), 'interrupted');
    assert.deepEqual(await controls(page), { status: said.interrupted, stop: false, again: true, focus: 'again', busy: false });
    await page.press('Enter');
    await expectDialogue(page, dialogues[0]);
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });
}

test('Ctrl+C with text selected copies it and stops nothing', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await press(page, '3 4');
  await page.evaluate(() => document.getElementById('text-box').setSelectionRange(0, 1));
  await page.press('c', { control: true });
  await nextFrame(page);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'running');
  await page.close();
});

// However fast "Run again" is pressed, one run starts.  A second press that lands on the new run is
// that run's: an Enter sends it an empty line, as at any prompt; a click's second click, on Stop,
// which takes the button's place, stops nothing.
const presses = [
  ['pressed twice with Enter', async (page) => {
    await page.press('Enter');
    await page.press('Enter');
  }, 'Zadej a,b: \n'],
  ['clicked twice at once', (page) => page.evaluate(() => {
    const again = document.getElementById('again');
    again.click();
    again.click();
  }), 'Zadej a,b: '],
  ['clicked, then Enter', async (page) => {
    await page.evaluate(() => document.getElementById('again').click());
    await page.press('Enter');
  }, 'Zadej a,b: \n'],
];
for (const [how, pressIt, shown] of presses) {
  test(`"Run again" ${how} starts one run`, limited, async () => {
    const page = await openPage();
    await expectDialogue(page, dialogues[1]);
    await pressIt(page);
    await waitForScreen(page, shown);
    assert.equal((await screen(page)).runs, 2);
    await press(page, '3 4\n');
    await waitForScreen(page, `${shown}3 4\nx =  -1.33\n`);
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });
}

if (puppeteerDriven) {
  test('"Run again" double-clicked starts one run, and the second click stops nothing', limited, async () => {
    const page = await openPage();
    await expectDialogue(page, dialogues[1]);
    const box = await page.raw.$eval('#again', (button) => {
      const { x, y, width, height } = button.getBoundingClientRect();
      return { x: x + width / 2, y: y + height / 2 };
    });
    // The second click lands some frames after the first, on Stop, which has taken the place of
    // "Run again" by then.
    await page.click(box.x, box.y, { count: 2, pause: 150 });
    await nextFrame(page);
    assert.deepEqual(await controls(page), { status: said.waitingForNumbers, stop: true, again: false,
      focus: 'text-box', busy: false });
    assert.equal((await screen(page)).runs, 2);
    await page.close();
  });
}

// Save puts the runs as the screen shows them into a text file named by the day, with the browser's
// downloads; the status says which file, once for each press.  The link the page clicks is caught
// here and its file read, in every engine alike.
test('Save makes a file of the runs as shown, named by the day, and says so', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await page.evaluate(() => {
    // The page's policy lets it fetch nothing, its own files' addresses included: the file is read
    // where the page makes it.
    window.savedFiles = [];
    const made = new Map();
    const makeAddress = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      const address = makeAddress.call(URL, blob);
      made.set(address, blob);
      return address;
    };
    document.addEventListener('click', (event) => {
      const link = event.target;
      if (!(link instanceof HTMLAnchorElement) || !link.download) return;
      event.preventDefault();
      const blob = made.get(link.href);
      window.savedFiles.push(blob.text().then((text) => ({ name: link.download, type: blob.type, text })));
    }, true);
  });
  await paste(page, '0 5\n\n');
  assert.equal(await waitForExit(page), 0);
  await page.press('Enter');  // Run again
  await waitForPrompt(page);
  await press(page, '3 4\n\n');
  assert.equal(await waitForExit(page), 0);
  await page.press('Tab');  // from "Run again" to Save
  assert.equal(await page.evaluate(() => document.activeElement.id), 'save');
  await page.press('Enter');
  const files = await page.evaluate(() => Promise.all(window.savedFiles));
  const today = await page.evaluate(() => {
    const day = new Date();
    return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-${String(day.getDate()).padStart(2, '0')}`;
  });
  const name = `rovnice-${today}.txt`;
  assert.deepEqual(files, [{ name, type: 'text/plain;charset=utf-8', text: (await screen(page)).all }]);
  assert.equal(files[0].text, 'Zadej a,b: 0 5\nZadne reseni\n\nZadej a,b: 3 4\nx =  -1.33\n\n');
  assert.equal((await controls(page)).status, said.saved(name));
  // "Run again" still starts the next run.
  await page.evaluate(() => document.getElementById('again').click());
  await waitForPrompt(page);
  await page.close();
});

test('a report stays on the screen when the next run begins', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await press(page, 'abc 1\n');
  assert.equal(await waitForExit(page), 1);
  await page.press('Enter');  // the Enter the intro asks for, here "Run again"
  await waitForPrompt(page);
  const seen = await screen(page);
  assert.equal(seen.all, `Zadej a,b: abc 1\n${reference('abc 1\n').stderr}Zadej a,b: `);
  const earlier = await page.evaluate(() => document.querySelector('#log .run.past .run-label').textContent);
  assert.equal(earlier, said.earlierRun);
  await page.close();
});

// A click on the screen scrolled back keeps it where it is, and gives the text box the keys only
// while the program takes them.
test('a click on the screen keeps its scroll, and after the end focuses nothing', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await paste(page, `3 4\n\n${'1 2 3 4 5 6 7 8 9\n'.repeat(30)}`);
  assert.equal(await waitForExit(page), 0);
  await page.press('Enter');
  await waitForPrompt(page);
  await press(page, '3,4\n');
  await waitForScreen(page, 'Zadej a,b: 3,4\n');
  await nextFrame(page);
  const scrolled = await page.evaluate(() => {
    const element = document.getElementById('screen');
    element.scrollTop = 0;
    return element.scrollTop;
  });
  assert.equal(scrolled, 0);
  await page.evaluate(() => document.getElementById('text-box').blur());
  await page.evaluate(() => document.getElementById('screen').dispatchEvent(new MouseEvent('click', { bubbles: true })));
  await nextFrame(page);
  assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.getElementById('screen').scrollTop]),
    ['text-box', 0]);
  await page.press('c', { control: true });
  await waitForExit(page);
  await page.evaluate(() => document.getElementById('screen').dispatchEvent(new MouseEvent('click', { bubbles: true })));
  await nextFrame(page);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'again', 'the click moved the focus');
  await page.close();
});

// A phone's on-screen keyboard: no capital letter at the start, no correction, no curly quotes or
// long dashes, a Return key that sends, and text large enough that Safari does not zoom in when
// the text area takes the focus.  (How the keyboard itself behaves shows only on a phone.)
test('the text box asks a phone\'s keyboard for plain text, and Return sends the line', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  const textBox = await page.evaluate(() => {
    const box = document.getElementById('text-box');
    const attributes = {};
    for (const name of ['autocapitalize', 'autocorrect', 'autocomplete', 'spellcheck', 'inputmode',
      'enterkeyhint']) {
      attributes[name] = box.getAttribute(name);
    }
    return { attributes, fontSize: parseFloat(getComputedStyle(box).fontSize),
      focused: document.activeElement === box };
  });
  assert.deepEqual(textBox.attributes, {
    autocapitalize: 'none', autocorrect: 'off', autocomplete: 'off', spellcheck: 'false',
    inputmode: 'text', enterkeyhint: 'enter',
  });
  assert.ok(textBox.fontSize >= 16, `the text box's font is ${textBox.fontSize} px`);
  assert.ok(textBox.focused, 'the text box has the focus');
  // What Android's keyboards send: each character as text the keyboard composed, and every key,
  // Return too, as a keydown with the keyCode 229, the characters' with the key "Unidentified".
  const android = (text, key) => page.evaluate((typed, name) => {
    const box = document.getElementById('text-box');
    const down = new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true });
    Object.defineProperty(down, 'keyCode', { value: 229 });
    const taken = box.dispatchEvent(down);
    if (taken && typed !== '') {
      box.value += typed;
      box.dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', data: typed }));
    }
    return taken;
  }, text, key);
  assert.equal(await android('0', 'Unidentified'), true, 'a character\'s keydown was stopped');
  await android(' 5', 'Unidentified');
  await waitForScreen(page, 'Zadej a,b: 0 5');
  assert.equal(await android('', 'Enter'), false, 'Return was left to the text box');
  await waitForScreen(page, 'Zadej a,b: 0 5\nZadne reseni\n');
  await page.close();
});

// An input method (Japanese, Chinese, Korean) composes text and commits it with Enter; Safari gives
// that Enter, after the composition's end, the keyCode 229 and no isComposing.  It commits the text
// and sends nothing; the next Enter sends the line.
const compositions = [
  ['isComposing, as Chromium and Firefox give it', () => {
    const box = document.getElementById('text-box');
    const down = new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true, cancelable: true });
    Object.defineProperty(down, 'keyCode', { value: 229 });
    box.dispatchEvent(down);
    box.dispatchEvent(new CompositionEvent('compositionend', { data: '4', bubbles: true }));
  }],
  ['the keyCode 229 after the composition\'s end, as Safari gives it', () => {
    const box = document.getElementById('text-box');
    box.dispatchEvent(new CompositionEvent('compositionend', { data: '4', bubbles: true }));
    const down = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
    Object.defineProperty(down, 'keyCode', { value: 229 });
    box.dispatchEvent(down);
  }],
];
for (const [how, commit] of compositions) {
  test(`the Enter that ends an input method's composition sends nothing: ${how}`, limited, async () => {
    const page = await openPage();
    await waitForPrompt(page);
    await press(page, '3 ');
    await page.evaluate(() => {
      const box = document.getElementById('text-box');
      box.dispatchEvent(new CompositionEvent('compositionstart', { data: '', bubbles: true }));
      box.value += '4';
      box.dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', data: '4', isComposing: true }));
    });
    await page.evaluate(commit);
    const sent = await page.evaluate(() => {
      document.getElementById('text-box').dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }));
      return document.querySelector('#log .run:last-child').textContent;
    });
    assert.equal(sent, 'Zadej a,b: ', 'the composition\'s Enter sent the line');
    await press(page, '\n');
    await waitForScreen(page, 'Zadej a,b: 3 4\nx =  -1.33\n');
    await page.close();
  });
}

test('keys typed on the screen, after scrolling it, go to the line, Enter too', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await page.evaluate(() => document.getElementById('screen').focus());
  await page.press('PageUp');
  await press(page, '3 44');
  await page.evaluate(() => document.getElementById('screen').focus());
  await page.press('Backspace');
  await page.evaluate(() => document.getElementById('screen').focus());
  await press(page, '\n');
  await waitForScreen(page, 'Zadej a,b: 3 4\nx =  -1.33\n');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'text-box', 'the text box has the keys');
  await page.close();
});

// Dialogues pasted at the prompt, as a terminal's type-ahead: what a run does not read is the next
// run's, each line shown where its run reads it, and two dialogues give two runs, two answers.
test('two dialogues pasted at once give two runs, each line where its run reads it', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await paste(page, '3 4\n\n5 6\n\n');
  await waitUntil(page, 'the second run to end', () =>
    document.querySelectorAll('#log .run').length === 2 && document.getElementById('status').dataset.end !== undefined);
  const seen = await screen(page);
  assert.equal(seen.all, `${PROMPT}3 4\n${reference('3 4\n\n').stdout.slice(PROMPT.length)}\n` +
    `${PROMPT}5 6\n${reference('5 6\n\n').stdout.slice(PROMPT.length)}\n`);
  assert.deepEqual(await controls(page), { status: said.done, stop: false, again: true, focus: 'again', busy: false });
  await page.close();
});

// A megabyte of dialogues pasted at the prompt: the page takes it without a freeze of a second or
// more, answers the first at once, runs RUNS_IN_A_ROW of them one after another, each frame drawn
// soon after the last, and shows the rest as not used, the status saying how many lines.
test('a paste of 1 MiB of dialogues runs 100 of them and shows the rest as not used', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  const lines = (1 << 20) / 4;
  await page.evaluate(() => {
    // The longest time between two frames from the paste on, and when the first answer showed.
    window.measured = { gap: 0, firstAnswer: null, started: performance.now() };
    let last = performance.now();
    const watch = (now) => {
      window.measured.gap = Math.max(window.measured.gap, now - last);
      last = now;
      if (window.measured.firstAnswer === null && document.getElementById('log').textContent.includes('x =')) {
        window.measured.firstAnswer = now - window.measured.started;
      }
      if (document.getElementById('status').dataset.end === undefined) requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  const held = await paste(page, '3 4\n'.repeat(lines));
  assert.ok(held < 1000, `the paste held the page for ${Math.round(held)} ms`);
  await waitUntil(page, 'the hundredth run to end', () => document.getElementById('status').dataset.end !== undefined,
    [], 20_000);
  const measured = await page.evaluate(() => window.measured);
  assert.ok(measured.firstAnswer !== null && measured.firstAnswer < 1000, `the first answer: ${measured.firstAnswer} ms`);
  assert.ok(measured.gap < 1000, `the page drew no frame for ${Math.round(measured.gap)} ms`);
  const seen = await page.evaluate(() => ({
    last: Number([...document.querySelectorAll('#log .run')].pop().dataset.run),
    status: document.getElementById('status').textContent,
    unused: [...document.querySelectorAll('#log [data-kind=unused]')].map((span) => span.textContent).join(''),
  }));
  assert.equal(seen.last, 100, 'the runs in a row');
  assert.equal(seen.status, `${said.done} ${said.unused(lines - 200)}`);
  assert.ok(seen.unused.endsWith('3 4\n3 4\n'), `the lines not used: …${seen.unused.slice(-40)}`);
  // Nothing of the paste reaches the next run.
  await page.press('Enter');
  await waitForPrompt(page);
  await press(page, '0 0\n');
  await waitForScreen(page, 'Zadej a,b: 0 0\nNekonecne mnoho reseni\n');
  await page.close();
});

// Keys typed where nothing takes them reach the run as a terminal's would: the heading clicked
// between the numbers and Enter, Backspace and Enter then edit and send the line.
test('keys typed after a click on the heading edit and send the line', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await press(page, '3 44');
  const heading = await page.evaluate(() => {
    const box = document.querySelector('h1').getBoundingClientRect();
    return { x: box.left + 4, y: box.top + box.height / 2 };
  });
  await page.click(heading.x, heading.y);
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'text-box', 'the click left the focus in the text box');
  await page.press('Backspace');
  await page.press('Enter');
  await waitForScreen(page, 'Zadej a,b: 3 4\nx =  -1.33\n');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'text-box', 'the keys went back to the text box');
  await page.close();
});

// The browser's own ways in: a right click (or a phone's long press) on the terminal finds a text
// field under the pointer, whose menu has Paste, as does a middle click, whose paste is of the
// system's selection; text dropped onto the terminal goes in as pasted.
test('a right or middle click on the terminal finds the text box under it, and dropped text goes in', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  const under = await page.evaluate(() => {
    const screenBox = document.getElementById('screen').getBoundingClientRect();
    const x = screenBox.left + screenBox.width / 2;
    const y = screenBox.top + screenBox.height / 2;
    const found = [];
    for (const button of [2, 1]) {
      const target = document.elementFromPoint(x, y);
      target.dispatchEvent(new MouseEvent('mousedown', { button, clientX: x, clientY: y, bubbles: true, cancelable: true }));
      found.push(document.elementFromPoint(x, y).id);
      target.dispatchEvent(new MouseEvent('mouseup', { button, clientX: x, clientY: y, bubbles: true }));
    }
    return found;
  });
  assert.deepEqual(under, ['text-box', 'text-box'], 'what stands under a right and a middle click');
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', '3 4\n');
    const screenElement = document.getElementById('screen');
    screenElement.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
    screenElement.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  await waitForScreen(page, 'Zadej a,b: 3 4\nx =  -1.33\n');
  await page.close();
});

// A dead key's accent (´ on a Czech keyboard) pending as Enter is pressed: the browser puts it in,
// and the line goes with it; an input method's own Enter, which only commits its text, sends
// nothing (above).  The events as Chromium and Firefox give a dead key.
test('Enter on a dead key\'s pending accent sends the line with the accent in it', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await press(page, '3 4 ');
  const taken = await page.evaluate(() => {
    const box = document.getElementById('text-box');
    const dead = new KeyboardEvent('keydown', { key: 'Dead', code: 'Equal', bubbles: true, cancelable: true });
    box.dispatchEvent(dead);
    box.dispatchEvent(new CompositionEvent('compositionstart', { data: '', bubbles: true }));
    box.value += '\u00b4';
    box.dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', data: '\u00b4', isComposing: true }));
    const enter = new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', isComposing: true, bubbles: true, cancelable: true });
    Object.defineProperty(enter, 'keyCode', { value: 229 });
    const left = box.dispatchEvent(enter);
    box.dispatchEvent(new CompositionEvent('compositionend', { data: '\u00b4', bubbles: true }));
    return left;
  });
  assert.equal(taken, true, 'the Enter was kept from the browser, which puts the accent in with it');
  await waitForScreen(page, 'Zadej a,b: 3 4 \u00b4\nx =  -1.33\n');
  await page.close();
});

// Ctrl+A in the terminal selects the screen, the line being typed after its prompt: Ctrl+C then
// copies it, each line once, and stops nothing, even at an empty prompt.
test('Ctrl+A in the terminal selects the screen, and Ctrl+C copies it and stops nothing', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await page.press('a', { control: true });
  await page.press('c', { control: true });
  await nextFrame(page);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'running', 'Ctrl+C stopped the run');
  await press(page, '3,4\n5');
  await page.press('a', { control: true });
  const selected = await page.evaluate(() => document.getSelection().toString());
  assert.equal(selected.replace(/\s+$/, ''), 'Zadej a,b: 3,4\n5', 'what is selected');
  if (puppeteerDriven) {
    const copied = await page.copied();
    assert.equal(copied.replace(/\s+$/, ''), 'Zadej a,b: 3,4\n5', 'what is copied');
  }
  await page.close();
});

// Back, then forward: a browser that kept the page as it was (its back-forward cache) shows the line
// as it was typed, and the text box holds it too, so that what is typed next follows it (WebKit
// emptied a text box that asks for no autocompletion).  A browser that loads the page again shows
// it afresh; either way the line shown is the line sent.
test('back, then forward: the line typed is the line shown, and goes on from there', limited, async () => {
  if (server === null) return;  // the caller serves the page, and no page to go back to
  const page = await openPage(new URL('elsewhere.html', servedUrl).href);
  await page.goto(servedUrl);
  await waitForPrompt(page);
  await press(page, '3');
  await page.evaluate(() => {
    window.keptLine = true;
  });
  await page.back();
  await page.forward();
  await waitUntil(page, 'the page to be back', () => document.getElementById('screen') !== null &&
    document.getElementById('screen').textContent.startsWith('Zadej a,b: '));
  const seen = await page.evaluate(() => ({
    kept: window.keptLine === true,
    box: document.getElementById('text-box').value,
    line: document.getElementById('line').textContent,
  }));
  assert.equal(seen.line, seen.box, 'the line shown and the text box\'s');
  assert.equal(seen.box, seen.kept ? '3' : '', `the line, the page ${seen.kept ? 'kept' : 'loaded again'}`);
  await page.evaluate(() => document.getElementById('text-box').focus());
  await press(page, ' 4\n');
  await waitForScreen(page, `Zadej a,b: ${seen.box} 4\n${seen.kept ? 'x =  -1.33\n' : ''}`);
  await page.close();
});

// The page in each language it speaks besides English, chosen from the browser's languages; the
// program's own texts stay its own.
for (const [language, tag] of [['cs', 'cs-CZ'], ['sk', 'sk-SK'], ['uk', 'uk-UA']]) {
  test(`the page speaks ${language} to a reader who prefers it; the program's texts stay its own`, limited, async () => {
    const words = shownWords(language);
    const browserOf = await launch(engine, { language: tag });
    try {
      const page = await openPage(servedUrl, browserOf);
      await waitForPrompt(page);
      const seen = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        status: document.getElementById('status').textContent,
        label: document.getElementById('screen').getAttribute('aria-label'),
        description: document.querySelector('meta[name="description"]').content,
        languages: navigator.languages,
      }));
      assert.equal(seen.lang, language, `navigator.languages: ${seen.languages}`);
      assert.equal(seen.status, words.waitingForNumbers);
      assert.equal(seen.label, words.screen);
      assert.equal(seen.description, words.description);
      await press(page, '1e400 2\n');
      assert.equal(await waitForExit(page), 1);
      const shown = await screen(page);
      assert.equal(shown.stderr, reference('1e400 2\n').stderr);
      assert.equal(await page.evaluate(() =>
        document.querySelector('[data-kind=stderr] .stream-label').textContent), words.errorOutput);
      assert.equal((await controls(page)).status, words.tooLarge);
      await page.close();
    } finally {
      await browserOf.close();
    }
  });
}

// The policy the page carries: the page runs under it, served and from the disk, and what would
// send anything out of it is refused, with the browser saying so, and reaches nobody.  The
// requests go to the test's own server, which must have been asked for the page alone.
for (const [where, url] of [['served', () => servedUrl], ['from the disk', () => fileUrl]]) {
  test(`${where}: the page's policy lets nothing leave it`, { ...limited, skip: options.url !== undefined && 'the page is served by the caller' }, async () => {
    requests.length = 0;
    const page = await openPage(url());
    await waitForPrompt(page);
    await press(page, '3 4');
    const tried = await page.evaluate(async (target) => {
      const refused = [];
      document.addEventListener('securitypolicyviolation',
        (event) => refused.push(`${event.effectiveDirective || event.violatedDirective} ${event.blockedURI}`));
      let fetched;
      try {
        await fetch(`${target}leak?typed=3%204`);
        fetched = 'answered';
      } catch (error) {
        fetched = 'refused';
      }
      const image = new Image();
      const loaded = new Promise((done) => {
        image.onload = () => done('loaded');
        image.onerror = () => done('refused');
      });
      image.src = `${target}leak.png?typed=3%204`;
      document.body.appendChild(image);
      const shown = await loaded;
      image.remove();
      // The reports come in tasks of their own: both, or a second's wait for them.
      for (let waited = 0; refused.length < 2 && waited < 1000; waited += 20) {
        await new Promise((done) => setTimeout(done, 20));
      }
      const meta = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
      return { fetched, shown, refused, policy: meta && meta.content,
        styled: getComputedStyle(document.body).maxWidth !== 'none' };
    }, new URL('.', servedUrl).href);
    assert.ok(tried.policy, 'the page carries no policy');
    assert.match(tried.policy, /^default-src 'none'; script-src 'sha256-[^']+'(?: 'sha256-[^']+')* 'wasm-unsafe-eval'/);
    assert.ok(tried.styled, 'the page\'s own stylesheet is applied under its policy');
    assert.deepEqual([tried.fetched, tried.shown], ['refused', 'refused']);
    const directives = tried.refused.map((report) => report.split(' ')[0]).sort();
    assert.deepEqual(directives, ['connect-src', 'img-src'], `reported: ${tried.refused.join('; ')}`);
    const pagePath = where === 'served' ? [new URL(servedUrl).pathname] : [];
    assert.deepEqual(requests, pagePath, 'what the test\'s server was asked for');
    await press(page, '\n\n');
    assert.equal(await waitForExit(page), 0);
    // Firefox reports the refusals as errors too; nothing else may be one.
    assert.deepEqual((await page.errors()).filter((message) => !/Content-Security-Policy: .*\/leak/.test(message)), []);
    await page.close();
  });
}

// The screen scrolls from the keyboard the same way everywhere: the arrows by a line, PageUp and
// PageDown by a screen less a line, Home and End to either end; PageUp and PageDown from the text
// box too.
test('the screen, once it overflows, scrolls from the keyboard', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  // The last line, which the program reads and drops, long enough to fill many screens.
  await paste(page, `3 4\n${'scrolled '.repeat(1600)}\n`);
  assert.equal(await waitForExit(page), 0);
  const position = () => page.evaluate(() => {
    const element = document.getElementById('screen');
    return { top: Math.round(element.scrollTop), line: parseFloat(getComputedStyle(element).lineHeight),
      height: element.clientHeight, bottom: element.scrollHeight - element.clientHeight };
  });
  await page.evaluate(() => document.getElementById('screen').focus());
  const steps = [
    ['End', (at) => at.bottom],
    ['PageUp', (at, before) => before.top - (at.height - at.line)],
    ['ArrowUp', (at, before) => before.top - at.line],
    ['Home', () => 0],
    ['ArrowDown', (at) => at.line],
    ['PageDown', (at, before) => before.top + (at.height - at.line)],
  ];
  let before = await position();
  assert.ok(before.bottom > 3 * before.height, `the screen does not overflow: ${JSON.stringify(before)}`);
  for (const [key, expected] of steps) {
    await page.press(key);
    const at = await position();
    assert.ok(Math.abs(at.top - expected(at, before)) <= 1,
      `after ${key} the screen is scrolled to ${at.top}, not ${Math.round(expected(at, before))}`);
    before = at;
  }
  // The text box, focused, is where the cursor is, at the end; the screen shows it from the next
  // frame on.
  await page.evaluate(() => document.getElementById('text-box').focus());
  await nextFrame(page);
  before = await position();
  await page.press('PageUp');
  await nextFrame(page);  // where the key's release might scroll it back
  const at = await position();
  assert.ok(Math.abs(at.top - (before.top - (at.height - at.line))) <= 1,
    `PageUp from the text box scrolled from ${before.top} to ${at.top}`);
  await page.close();
});

// The errors a page's script throws reach the tests, in every engine: a check of them can fail.
test('an error the page throws is seen', limited, async () => {
  const page = await openPage();
  await waitForPrompt(page);
  await page.evaluate(() => {
    setTimeout(() => {
      throw new Error('planted');
    }, 0);
  });
  const limit = Date.now() + 5000;
  while (!(await page.errors()).some((message) => /planted/.test(message))) {
    assert.ok(Date.now() < limit, 'the planted error was not seen within 5 s');
    await new Promise((done) => setTimeout(done, 20));
  }
  await page.close();
});

// What only puppeteer's engines let a test do: run a script before the page's own, set the size of
// the page's window, and ask the DevTools protocol.
if (puppeteerDriven) {
  test('keys typed before the program starts wait for it', limited, async () => {
    const page = await browser.newPage();
    // A browser that compiles only in the background, where the compiling takes until the test
    // lets it go.
    await page.raw.evaluateOnNewDocument(() => {
      const { Module, compile } = WebAssembly;
      const held = new Promise((resolve) => (window.letProgramGo = resolve));
      const refusing = function Module() {
        throw new RangeError('not compiled on the main thread');
      };
      Object.assign(refusing, { imports: Module.imports, exports: Module.exports });
      WebAssembly.Module = refusing;
      WebAssembly.compile = (bytes) => held.then(() => compile.call(WebAssembly, bytes));
    });
    await page.goto(servedUrl);
    await waitUntil(page, 'the text box to have the focus', () => document.activeElement.id === 'text-box');
    // Shown as typed ahead until the program reads them, then each after its prompt.
    await press(page, '3 4\n\n');
    await waitForScreen(page, '3 4\n\n');
    await page.evaluate(() => window.letProgramGo());
    assert.equal(await waitForExit(page), 0);
    assert.equal((await screen(page)).text, 'Zadej a,b: 3 4\nx =  -1.33\n\n');
    await page.close();
  });

  // With scripts turned off the page says that it needs them, and nothing of a web host's policy
  // (which it says where scripts are on and its own cannot run).  Chromium alone turns them off
  // for one page.
  if (engine === 'chromium') {
    test('with scripts off the page says it needs JavaScript, and nothing else', limited, async () => {
      const page = await browser.newPage();
      await page.raw.setJavaScriptEnabled(false);
      await page.goto(servedUrl);
      await new Promise((done) => setTimeout(done, 2500));  // past the moment the other waits for
      const shown = await page.evaluate(() => ({
        blocked: getComputedStyle(document.getElementById('blocked')).display,
        noscript: [...document.querySelectorAll('noscript p')].map((p) => getComputedStyle(p).display),
      }));
      assert.deepEqual(shown, { blocked: 'none', noscript: ['block', 'block', 'block', 'block'] });
      await page.close();
    });
  }

  // A browser that cannot run the program says why in the status, which takes the focus so that a
  // screen reader says it, and offers no text box to type into.
  const cannotRun = [
    ['with no WebAssembly', () => {
      delete window.WebAssembly;
    }, /^This browser cannot run the program: it has no WebAssembly/],
    ['whose WebAssembly will not compile the program', () => {
      WebAssembly.Module = function Module() {
        throw new WebAssembly.CompileError('refused');
      };
    }, /^The program could not start \(CompileError: refused\)\.$/],
  ];
  for (const [browserWhich, breakIt, says] of cannotRun) {
    test(`a browser ${browserWhich} is told so`, limited, async () => {
      const page = await browser.newPage();
      await page.raw.evaluateOnNewDocument(breakIt);
      await page.goto(servedUrl);
      await waitUntil(page, 'the status to take the focus and the page to be ready',
        () => document.activeElement.id === 'status' && !document.documentElement.hasAttribute('aria-busy'));
      const seen = await page.evaluate(() => ({
        status: document.getElementById('status').textContent,
        textBox: document.getElementById('text-box') !== null,
      }));
      assert.match(seen.status, says);
      assert.equal(seen.textBox, false, 'a text box is in the page');
      await page.close();
    });
  }

  // A program that cannot even start ends its run at once, and leaves the page ready to run it again.
  test('a run that fails before its first read leaves the page ready, and not busy', limited, async () => {
    const page = await browser.newPage();
    await page.raw.evaluateOnNewDocument(() => {
      WebAssembly.Instance = function Instance() {
        throw new TypeError('planted');
      };
    });
    await page.goto(servedUrl);
    await waitUntil(page, 'the run to end', () => document.getElementById('status').dataset.end === 'broke');
    await waitUntil(page, 'the page to be ready', () => !document.documentElement.hasAttribute('aria-busy'));
    assert.deepEqual(await controls(page),
      { status: 'The program stopped: TypeError: planted', stop: false, again: true, focus: 'again', busy: false });
    await page.close();
  });

  test('fits a phone screen 360 pixels wide', limited, async () => {
    const page = await openPage();
    await page.raw.setViewport({ width: 360, height: 640 });
    await waitForPrompt(page);
    const layout = await page.evaluate(() => ({
      width: document.documentElement.scrollWidth,
      terminal: document.getElementById('terminal').getBoundingClientRect().width,
    }));
    assert.ok(layout.width <= 360, `the page is ${layout.width} pixels wide`);
    assert.ok(layout.terminal >= 300, `the terminal is ${layout.terminal} pixels wide`);
    await page.close();
  });
}

if (engine === 'chromium') {
  // Runs started again and again from the keyboard leave nothing behind but what the scrollback
  // keeps, which is bounded: after a collection, the JavaScript heap and the count of DOM nodes some
  // 240 runs later are where they were after the 360th, when the scrollback (1,000 lines, three a
  // run here) was already full, and the second measure is taken when it keeps as many runs as at
  // the first.  The heap is counted from a snapshot, without the machine code the
  // engine compiles as the page's functions grow hot (some 60 KB in these runs, the same however
  // many more follow), in two parts: what the page's script makes (objects, strings, closures),
  // and the browser's own memory behind them ("native": the DOM's, its caches, the compiled
  // module's tables, the running program's 128 KB of WebAssembly memory).  The second moves by
  // itself: by 8 to 35 KB between the two measures in most runs of the test, by 67 KB once on a
  // busy machine, with not one DOM node more.
  const soak = options.released ? { skip: 'a released page: the suite runs it on the same script' } : limited;
  test('240 runs more leave the heap and the DOM as they were with the scrollback full', soak, async () => {
    // In a browser of its own: the pages of the other tests would share the heap measured.
    const own = await launch(engine);
    try {
      await manyRuns(await openPage(servedUrl, own));
    } finally {
      await own.close();
    }
  });

  async function manyRuns(page) {
    const devtools = await page.raw.createCDPSession();
    // The heap's bytes without the machine code: { script, native }.
    const heapWithoutCode = async () => {
      const chunks = [];
      const take = ({ chunk }) => chunks.push(chunk);
      devtools.on('HeapProfiler.addHeapSnapshotChunk', take);
      await devtools.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
      devtools.off('HeapProfiler.addHeapSnapshotChunk', take);
      const { snapshot: { meta }, nodes } = JSON.parse(chunks.join(''));
      const width = meta.node_fields.length;
      const typeField = meta.node_fields.indexOf('type');
      const sizeField = meta.node_fields.indexOf('self_size');
      const code = meta.node_types[typeField].indexOf('code');
      const native = meta.node_types[typeField].indexOf('native');
      const bytes = { script: 0, native: 0 };
      for (let node = 0; node < nodes.length; node += width) {
        const type = nodes[node + typeField];
        if (type === native) bytes.native += nodes[node + sizeField];
        else if (type !== code) bytes.script += nodes[node + sizeField];
      }
      return bytes;
    };
    const measure = async () => {
      for (let collection = 0; collection < 3; collection++) {
        await devtools.send('HeapProfiler.collectGarbage');
      }
      const { nodes } = await devtools.send('Memory.getDOMCounters');
      return { heap: await heapWithoutCode(), nodes };
    };
    const runsKept = () => page.evaluate(() => document.querySelectorAll('#log .run').length);
    // Each run is typed ahead and only its end waited for: the test's own scripts in the page
    // would weigh on the heap too.
    // Each measure is taken where the next run waits at its prompt, its memory in use.
    let full;
    let kept;
    await waitForPrompt(page);
    for (let run = 1; run <= 700; run++) {
      await press(page, '0 5\n\n');
      assert.equal(await waitForExit(page), 0);
      await page.press('Enter');  // "Run again" has the focus
      if (run === 360) {
        await waitForPrompt(page);
        full = await measure();
        kept = await runsKept();
      }
      if (run >= 600) {
        await waitForPrompt(page);
        if (await runsKept() === kept) break;
      }
    }
    assert.equal(await runsKept(), kept, 'the scrollback never came back to as many runs');
    const last = await measure();
    // What a run may leave: nothing; what the bounds allow is the browser's own (its tables
    // growing, its buffers of timings, the module's tables as its code is compiled again).  A run
    // that kept 300 bytes of the script's, 1.1 KB of the browser's (its program's memory, 128 KB)
    // or one DOM node would not pass them after 240 runs.
    const SCRIPT_BOUND = 64 * 1024;
    const NATIVE_BOUND = 256 * 1024;
    const NODE_BOUND = 20;
    assert.ok(last.heap.script - full.heap.script <= SCRIPT_BOUND,
      `the script's heap grew from ${full.heap.script} to ${last.heap.script} bytes`);
    assert.ok(last.heap.native - full.heap.native <= NATIVE_BOUND,
      `the browser's own memory in the heap grew from ${full.heap.native} to ${last.heap.native} bytes`);
    assert.ok(last.nodes - full.nodes <= NODE_BOUND,
      `the DOM grew from ${full.nodes} to ${last.nodes} nodes`);
    await devtools.detach();
    await page.close();
  }
}
