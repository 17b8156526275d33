// The page as a blind user hears it and reads it in braille: Orca with its default settings
// (screen_reader.mjs), the page in Firefox ESR or Chromium, opened from a server and from the disk,
// in English and in Czech, and keys typed into the browser's window as a keyboard types them.  What
// Orca says must be what the user needs:
// - at load, the prompt is the first thing heard from inside the page (after, at most, its name);
// - each key typed is echoed once, by the screen reader alone;
// - each line the program writes is heard once, whether the input was typed or pasted;
// - the end of a run is heard once, within 3 s of the Enter that ended it, where the focus is;
// - a failure report is heard once, then how the run ended, once;
// - after "Run again" the keys go to the program with no mode switch asked of the user;
// - the screen's lines can be read back in browse mode, the answer's from the text box at once;
// and the braille display shows the prompt, the line as it is typed, key by key, and the answer.
// Every session hears the first run through its end; one a browser goes on through "Run again", a
// failure and reading back, the other through a pasted dialogue, "Run again" and reading the answer
// back.  A failure shows everything Orca said and showed, in order, with its times.
//
//   node heard_test.mjs --browser chromium|firefox --page PAGE.html
//
// Exits with 77, saying why, where the browser or the screen reader is missing.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { basename, dirname, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import { parseArgs } from 'node:util';
import { launch, missing, serve, skipWhere } from './browsers.mjs';
import { shownWords } from './page_driving.mjs';
import { ADDRESS_BAR, missingScreenReader, spoken, startScreenReader } from './screen_reader.mjs';

const { values: options } = parseArgs({
  options: { browser: { type: 'string' }, page: { type: 'string' } },
});
await skipWhere(missing(options.browser), options.browser === 'webkit' ? 'Orca hears Chromium and Firefox here' : null,
  missingScreenReader);
const engine = options.browser;

// A session: the page in one language, opened from one place, heard through the first run's end,
// or with `whole` on through "Run again", a failure and reading back.  Each browser hears both
// languages, from a server and from the disk, and the whole of a session once.  A session has a
// browser of its own, the one window open: keys go to the window that has the keyboard.
const sessions = engine === 'firefox'
  ? [{ language: 'en-US', from: 'server', whole: true }, { language: 'cs-CZ', from: 'disk', whole: false }]
  : [{ language: 'cs-CZ', from: 'disk', whole: true }, { language: 'en-US', from: 'server', whole: false }];
// The line pasted in one go: the numbers and the Enter that ends the run.
const PASTED = '3 4\n\n';
// What one session may take, what one step may wait for Orca, and how soon the end of a run must
// be heard after the Enter that ended it.
const SESSION_LIMIT_MS = 150_000;
const STEP_LIMIT_S = 20;
// A failure's end is long to hear: the program's report, then what it means and what to do.
const FAILURE_HEARD_LIMIT_S = 45;
const END_HEARD_WITHIN_S = 3;

// The page's words in each language: the button's (the page is written in English) and the
// script's, their spaces as a screen reader says them (a no-break space is a space).
const asSaid = (words) => words.replace(/\u00a0/g, ' ');
const englishButton = (key) => new RegExp(`data-text="${key}"[^>]*>([^<]*)<`).exec(readFileSync(options.page, 'utf8'))[1];
const pageWords = (language) => {
  const words = Object.fromEntries(Object.entries(shownWords(language.split('-')[0]))
    .map(([key, value]) => [key, typeof value === 'string' ? asSaid(value)
      : typeof value === 'function' ? (...details) => asSaid(value(...details)) : value]));
  return { ...words, again: words.again ?? englishButton('again'), save: words.save ?? englishButton('save') };
};
const PROMPT = 'Zadej a,b:';

// Orca's own words and the browser's, not the page's: the page loading (and its name, "Finished
// loading rovnice: ..."), its summary, Orca's modes, the address bar letting go of the focus, and
// the landmark the focus went into (the page's main content, where the terminal stands).
const ORCAS_OWN = [/^Loading\.?$/, /^Please wait\.?$/, /^Finished loading\b/, /^Page has \d/, /^document web\.?$/,
  /^(Focus|Browse) mode$/, /^main content\.?$/, ADDRESS_BAR];
const text = (utterance) => utterance.text.replace(/\s+/g, ' ').trim();
// Orca speaks a text of several sentences as an utterance a sentence: a text has been heard whole
// once its last sentence has.
const lastSentence = (words) => words.split(/(?<=[.!?]) (?=\S)/).pop();
const fromThePage = (utterance) => !ORCAS_OWN.some((own) => own.test(text(utterance)));

let reader;
let server;
before(async () => {
  reader = await startScreenReader();
  server = await serve(dirname(resolve(options.page)));
});
after(async () => {
  await server?.stop();
  await reader?.stop();
});

// A record of one session for a failure's message: Orca's utterances, the braille display's lines
// and the session's steps, in the order of their times.
function transcript(steps, from) {
  const lines = reader.speech().filter((utterance) => utterance.start >= from)
    .map((utterance) => [utterance.start, spoken([utterance])]);
  for (const { at, text: shown } of reader.braille()) {
    if (at >= from) lines.push([at, `  ${at.toFixed(2)} s braille ${JSON.stringify(shown)}`]);
  }
  for (const [at, step] of steps) lines.push([at, `>>> ${at.toFixed(2)} s ${step}`]);
  return lines.sort((a, b) => a[0] - b[0]).map(([, line]) => line).join('\n');
}

// What Orca says of a key typed into a text field.
const echoOf = (key) => (key === ' ' ? 'space' : key);

// A braille line as the text it shows: Orca marks a text field's end with "$l", and the cells'
// spaces run together.
const brailleText = (line) => line.replace(/\s*\$l$/, '').replace(/\s+/g, ' ').trim();

for (const session of sessions) {
  const name = `${session.language}, from the ${session.from}, ${session.whole ? 'through a failure and reading back'
    : 'through a pasted dialogue and reading the answer back'}`;
  test(`Orca hears the page in ${engine}: ${name}`, { timeout: SESSION_LIMIT_MS }, async () => {
    const words = pageWords(session.language);
    const browser = await launch(engine, { screenReader: reader.environment, language: session.language,
      clipboard: !session.whole });
    const page = await browser.newPage();
    const steps = [];
    const began = reader.now();
    let opened = began;
    const step = async (what, ...strokes) => {
      steps.push([reader.now(), what]);
      return reader.keys(...strokes);
    };
    // `keys` typed a key at a time, each once its echo has begun: a key press cancels what Orca has
    // not yet begun to say, and on a busy machine the voice began the echo of "3" later than a
    // typist's next key.  Resolves with the time the first was sent.
    const typeHeard = async (keys) => {
      const first = reader.now();
      for (const key of keys) {
        const sent = await step(`${JSON.stringify(key)} typed`, { text: key });
        await reader.hear(`the echo of ${JSON.stringify(key)}`, (utterance) => text(utterance) === echoOf(key),
          { from: sent, limit: STEP_LIMIT_S });
      }
      return first;
    };
    // Orca's utterances from the page between two times, as plain text; and the braille lines.
    const saidBetween = (from, to = Infinity) => reader.speech()
      .filter((utterance) => utterance.start >= from && utterance.start < to && fromThePage(utterance)).map(text);
    const shownBetween = (from, to = Infinity) => reader.braille()
      .filter(({ at }) => at >= from && at < to).map(({ text: shown }) => brailleText(shown));
    try {
      await page.raw.bringToFront();
      reader.focusWindow(browser.pid);
      await reader.quiet();
      // Opened as a person opens it: its address typed into the browser's address bar, and Enter.
      const address = session.from === 'server' ? new URL(basename(options.page), server.url).href
        : pathToFileURL(resolve(options.page)).href;
      // Typed once the address bar has the keys: keys typed before go to the page shown, whose
      // letters Orca takes for its own commands (on a busy machine, "No more headings.").
      const addressBar = await step('the address bar', { key: 'ctrl+l' });
      await reader.see('the address bar', (line) => ADDRESS_BAR.test(line), { from: addressBar, limit: STEP_LIMIT_S });
      await reader.keys({ text: address, delay: 20 });
      await reader.quiet();
      opened = await step('Enter: the page opens', { key: 'Return' });
      await reader.hear('the prompt', (utterance) => text(utterance).startsWith(PROMPT), { from: opened, limit: 30 });
      await reader.quiet();
      const atLoad = saidBetween(opened).filter((said) => said !== 'return');
      assert.ok(atLoad[0].startsWith(PROMPT), `the first thing heard from the page is ${JSON.stringify(atLoad[0])}`);
      assert.equal(atLoad.filter((said) => said.includes(PROMPT)).length, 1, 'the prompt is heard once');
      assert.ok(shownBetween(opened).includes(PROMPT), `the braille display at load: ${JSON.stringify(shownBetween(opened))}`);

      if (!session.whole) {
        await pastedDialogue(words, step, saidBetween, page);
        await savedHeard(words, step, saidBetween, page);
        await answerReadBack(words, step, saidBetween);
        return;
      }

      // A line typed and sent: each key echoed once, and shown in braille as it is typed; the answer
      // heard once and shown, the line never again.
      const typed = await typeHeard('3 4');
      const entered = await step('Enter', { key: 'Return' });
      await reader.hear('the answer', (utterance) => text(utterance).includes('-1.33'), { from: entered, limit: STEP_LIMIT_S });
      await reader.quiet();
      assert.deepEqual(saidBetween(typed, entered), ['3', 'space', '4'], 'the keys typed');
      assert.deepEqual(saidBetween(entered), ['return', 'x = -1.33'], 'after the Enter');
      const whileTyped = shownBetween(typed, entered);
      for (const line of [`${PROMPT} 3`, `${PROMPT} 3 4`]) {
        assert.ok(whileTyped.includes(line), `the braille display while "3 4" was typed: ${JSON.stringify(whileTyped)}`);
      }
      assert.ok(shownBetween(entered).includes('x = -1.33'), `the braille display after the Enter: ${JSON.stringify(shownBetween(entered))}`);

      // The Enter that ends the run: the end heard once, soon, from the button that has the focus.
      await endOfRun(words, step, saidBetween, page, words.done);

      // "Run again", with Space: the prompt heard once, and the keys go to the program at once.
      const again = await step('Space', { key: 'space' });
      await reader.hear('the prompt', (utterance) => text(utterance).startsWith(PROMPT), { from: again, limit: STEP_LIMIT_S });
      await reader.quiet();
      const atAgain = saidBetween(again).filter((said) => said !== 'space');
      assert.ok(atAgain[0].startsWith(PROMPT), `first after "Run again": ${JSON.stringify(atAgain[0])}`);
      assert.equal(atAgain.filter((said) => said.includes(PROMPT)).length, 1, 'the prompt is heard once');

      // A failure: its report heard once, then the end, once.
      const typedWrong = await typeHeard('1e 2');
      const failed = await step('Enter', { key: 'Return' });
      await reader.hear('the end of the run', (utterance) => text(utterance).endsWith(lastSentence(words.notANumber)),
        { from: failed, limit: FAILURE_HEARD_LIMIT_S });
      await reader.quiet();
      assert.deepEqual(saidBetween(typedWrong, failed), ['1', 'e', 'space', '2'], 'the keys typed after "Run again"');
      const atFailure = saidBetween(failed).filter((said) => said !== 'return');
      assert.ok(atFailure[0].startsWith(words.again), `the focus heard at the failure: ${JSON.stringify(atFailure[0])}`);
      assert.match(atFailure.slice(1).join(' '), new RegExp(`^${escape(words.errorOutput)}Exception EInOutError in module ` +
        `rovnice\\.wasm at [0-9A-F]{8}\\. Invalid numeric input\\. ${escape(words.notANumber)}$`), 'the report, then the end');

      // Reading back in browse mode, a line at a time upwards from the button: the report and the
      // line that caused it.
      const lines = [];
      for (let press = 0; press < 8 && !lines.some((line) => line.startsWith(`${PROMPT} 1e 2`)); press++) {
        const up = await step('Up', { key: 'Up' });
        await reader.hear('a line', () => true, { from: up, limit: STEP_LIMIT_S });
        await reader.quiet({ still: 0.8 });
        lines.push(...saidBetween(up));
      }
      assert.ok(lines.includes('Invalid numeric input.') && lines.some((line) => line.startsWith(`${PROMPT} 1e 2`)),
        `read back: ${JSON.stringify(lines)}`);
    } catch (error) {
      throw new Error(`${error.message}\nwhat Orca said:\n${transcript(steps, began)}`,
        { cause: error });
    } finally {
      await browser.close();
    }
  });
}

// The Enter that ends the run: the end heard once, soon, from the button that takes the focus, and
// shown in braille.
async function endOfRun(words, step, saidBetween, page, endWords) {
  const ended = await step('Enter', { key: 'Return' });
  await reader.hear('the end of the run', (utterance) => text(utterance).endsWith(lastSentence(endWords)),
    { from: ended, limit: STEP_LIMIT_S });
  await reader.quiet();
  const atEnd = saidBetween(ended).filter((said) => said !== 'return');
  assert.ok(atEnd[0].startsWith(words.again), `the focus heard at the end: ${JSON.stringify(atEnd)}`);
  assert.equal(atEnd.slice(1).join(' '), endWords, `after the Enter that ended the run: ${JSON.stringify(atEnd)}`);
  const end = reader.speech().find((utterance) => utterance.start >= ended && text(utterance) === atEnd[1]);
  assert.ok(end.start - ended <= END_HEARD_WITHIN_S,
    `the end was heard ${(end.start - ended).toFixed(2)} s after the Enter`);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
}

// A dialogue pasted in one go, the numbers and the last Enter, by Ctrl+V: the answer is heard once,
// with the end, from "Run again"; nothing is heard twice.
async function pastedDialogue(words, step, saidBetween, page) {
  await page.setClipboard(PASTED);
  const pasted = await step('Ctrl+V: "3 4", Enter, Enter pasted', { key: 'ctrl+v' });
  await reader.hear('the end of the run', (utterance) => text(utterance).endsWith(lastSentence(words.done)),
    { from: pasted, limit: STEP_LIMIT_S });
  await reader.quiet();
  const heard = saidBetween(pasted).filter((said) => !/^((left |right )?control|v)$/i.test(said));  // the keys' echo
  assert.ok(heard[0].startsWith(words.again), `the focus heard after the paste: ${JSON.stringify(heard)}`);
  assert.equal(heard.slice(1).join(' '), `x = -1.33 ${words.done}`, 'after the paste: the answer, then the end');
}

// Tab from "Run again" to Save, and Enter: the button heard, then what it did, once.  The file's
// download is held back in the page (the browser's own bar would take the focus): what is heard
// is the page's.
async function savedHeard(words, step, saidBetween, page) {
  await page.evaluate(() => document.addEventListener('click', (event) => {
    if (event.target instanceof HTMLAnchorElement && event.target.download) event.preventDefault();
  }, true));
  const tab = await step('Tab: to Save', { key: 'Tab' });
  await reader.hear('the Save button', (utterance) => text(utterance).startsWith(words.save), { from: tab, limit: STEP_LIMIT_S });
  await reader.quiet();
  const pressed = await step('Enter: Save', { key: 'Return' });
  await page.waitFor(() => /rovnice-[0-9-]+\.txt/.test(document.getElementById('status').textContent), [], STEP_LIMIT_S * 1000);
  const name = await page.evaluate(() => /rovnice-[0-9-]+\.txt/.exec(document.getElementById('status').textContent)[0]);
  const saved = words.saved(name);
  await reader.hear('what Save did', (utterance) => text(utterance).endsWith(lastSentence(saved)), { from: pressed, limit: STEP_LIMIT_S });
  await reader.quiet();
  const heard = saidBetween(pressed).filter((said) => said !== 'return');
  assert.equal(heard.join(' '), saved, `after Save, once: ${JSON.stringify(heard)}`);
  const back = await step('Shift+Tab: back to Run again', { key: 'shift+Tab' });
  await reader.hear('Run again', (utterance) => text(utterance).startsWith(words.again), { from: back, limit: STEP_LIMIT_S });
  await reader.quiet();
}

// "Run again" (Space), a line typed and sent, and browse mode's Up from the text box at once: the
// line above it, the answer, is read.
async function answerReadBack(words, step, saidBetween) {
  const again = await step('Space', { key: 'space' });
  await reader.hear('the prompt', (utterance) => text(utterance).startsWith(PROMPT), { from: again, limit: STEP_LIMIT_S });
  await reader.quiet();
  await step('"0 5" typed', { text: '0 5' });
  const entered = await step('Enter', { key: 'Return' });
  await reader.hear('the answer', (utterance) => text(utterance).includes('Zadne reseni'), { from: entered, limit: STEP_LIMIT_S });
  await reader.quiet();
  const browse = await step('Orca+A: browse mode', { key: 'Insert+a' });
  await reader.hear('browse mode', (utterance) => text(utterance) === 'Browse mode', { from: browse, limit: STEP_LIMIT_S });
  await reader.quiet();
  const up = await step('Up', { key: 'Up' });
  await reader.hear('a line', () => true, { from: up, limit: STEP_LIMIT_S });
  await reader.quiet({ still: 0.8 });
  assert.deepEqual(saidBetween(up), ['Zadne reseni'], 'the line above the text box, read back at once');
}

function escape(literal) {
  return literal.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
