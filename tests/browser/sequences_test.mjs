// What people do to the page, in random sequences (fast-check's model-based testing): type, paste,
// Enter, Backspace, Ctrl+D, Ctrl+C and Stop, "Run again" pressed once, twice and held, Tab, a
// click on the screen, scrolling, resizing, and pauses of 0 to 300 ms, in any order.  After every
// command the page is judged: each run's screen shows what the released program writes for the
// bytes that run was sent (a run that has ended, exactly; one that goes on or was stopped, as far
// as it got), each run ends once, an idle page is never busy, the runs are as many as "Run again"
// started, nothing the page does throws, and where the command's effect is plain (a key typed into
// the line, a line sent, a run stopped or started) it had that effect.  A failing sequence is
// shrunk and printed with its seed and path, to be replayed.
//
//   node sequences_test.mjs --browser chromium|firefox|webkit --module RELEASED.wasm --page PAGE.html
//                           [--seed N] [--runs N] [--path PATH]
//
// The test command runs a fixed seed and a bounded number of sequences, served and from the disk;
// --seed, --runs (or ROVNICE_SEQUENCE_SEED, ROVNICE_SEQUENCE_RUNS) search further, --path replays
// one.  Exits with 77, saying why, where the browser or its driver is missing.
import assert from 'node:assert/strict';
import { basename, dirname, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, missing, missingPackage, serve, skipWhere } from './browsers.mjs';
import {
  PROMPT, TEST_LIMIT_MS, centreOf, nextFrame, paste, readPage, referenceRun, shownWords, waitForIdle, waitForPrompt,
  waitUntil,
} from './page_driving.mjs';
import { RUNS_IN_A_ROW, answerWords, failureWords } from '../../web/run_life.js';
import { whyNotNumbers } from '../../web/typed_numbers.js';

// The page's English words as the status shows them and a screen reader hears them.
const said = shownWords('en');

const { values: options } = parseArgs({
  options: {
    browser: { type: 'string' }, module: { type: 'string' }, page: { type: 'string' },
    seed: { type: 'string', default: process.env.ROVNICE_SEQUENCE_SEED ?? '44' },
    runs: { type: 'string', default: process.env.ROVNICE_SEQUENCE_RUNS ?? '4' },
    path: { type: 'string' },
  },
});
await skipWhere(missing(options.browser), () => missingPackage('fast-check'));
const { default: fc } = await import('fast-check');
const engine = options.browser;
const MAX_COMMANDS = 12;

// The released program's run on `input`, once for each input.
const references = new Map();
function reference(input) {
  if (!references.has(input)) references.set(input, referenceRun(options.module, input));
  return references.get(input);
}

let browser;
let server;
before(async () => {
  browser = await launch(engine, { clipboard: true });
  server = await serve(dirname(resolve(options.page)));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// What the page shows now (page_driving.mjs's readPage), with how many times each run was said to
// have ended, and the errors the page threw.
async function observe(page) {
  const seen = await readPage(page);
  const noted = await page.evaluate(() => ({ ends: (window.sequence && window.sequence.ends) || {},
    errors: (window.sequence && window.sequence.errors) || [] }));
  return { ...seen, line: seen.lineValue, errors: noted.errors,
    runs: seen.runs.map((run) => ({ ...run, ended: noted.ends[run.id] || 0 })) };
}

// Notes, in the page, every time a run is said to have ended, and every error it throws.
const watch = (page) => page.evaluate(() => {
  window.sequence = { ends: {}, errors: [] };
  window.addEventListener('error', (event) => window.sequence.errors.push(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => window.sequence.errors.push(String(event.reason)));
  new MutationObserver((records) => {
    for (const record of records) {
      const run = record.target.dataset.run;
      if (record.attributeName === 'data-end' && record.target.dataset.end !== undefined) {
        window.sequence.ends[run] = (window.sequence.ends[run] || 0) + 1;
      }
    }
  }).observe(document.getElementById('log'), { subtree: true, attributes: true, attributeFilter: ['data-end'] });
});

// Waits until the page is done with what it was given: idle, no run half-ended, nothing put off.
const settle = (page) => waitForIdle(page);

// The status a run's end leaves: a failure's says what the program's report means (the report as
// the screen shows it, which is the program's, checked above, or, where the scrollback has cut the
// run's start, the report's end, which is all of it), and where lines typed ahead were not used,
// how many.
// A failure the program reports as what it cannot read is told, where a line it read for the
// numbers holds a comma or letters, by that; an answer by what it means.
const endStatus = (run, unused) => {
  const failure = run.end === 'failed' ? failureWords(run.stderr) : null;
  const why = run.sent.split('\n').map(whyNotNumbers).find((kind) => kind !== null) ?? null;
  const end = said[failure === 'notANumber' && why !== null ? `${why}NotRead` : failure ?? (run.end === 'done' ? answerWords(run.stdout) : run.end)];
  return unused === 0 ? end : `${end} ${said.unused(unused)}`;
};

// What must hold whatever was done.
function judge(seen, model) {
  assert.deepEqual(seen.errors, [], 'the page threw');
  if (seen.state !== 'loading') assert.ok(!seen.busy, `the page is busy while ${seen.state}`);
  const last = seen.runs[seen.runs.length - 1];
  assert.equal(last.id, model.runs, `runs started: the last is run ${last.id}, "Run again" started ${model.runs}`);
  for (const run of seen.runs) {
    const what = `run ${run.id}, sent ${JSON.stringify(run.sent)}`;
    assert.ok(run.ended <= 1, `${what} was said to end ${run.ended} times`);
    if (run !== last) assert.ok(run.end !== null, `${what} is an earlier run, and never ended`);
    // A run the scrollback has cut shows only its end, its start gone with what it was sent.
    if (run.cut) continue;
    const expected = reference(run.sent);
    if (run.end === 'done' || run.end === 'failed') {
      assert.deepEqual({ stdout: run.stdout, stderr: run.stderr, code: run.code }, expected, what);
    } else {
      assert.ok(expected.stdout.startsWith(run.stdout) && expected.stderr.startsWith(run.stderr),
        `${what}: it wrote ${JSON.stringify([run.stdout, run.stderr])}, the program ${JSON.stringify([expected.stdout, expected.stderr])}`);
      assert.ok(run.end === null || run.end === 'interrupted', `${what} ended as ${run.end}`);
    }
  }
  if (seen.state === 'ended') {
    const unused = /\b(\d+) lines typed|^One line typed/.exec(seen.status.slice(endStatus(last, 0).length + 1));
    assert.equal(seen.status, endStatus(last, unused === null ? 0 : Number(unused[1] ?? 1)), 'the status after the end');
    assert.deepEqual([seen.stop, seen.again], [false, true], 'Stop and "Run again" after the end');
    assert.ok(!seen.textBoxInTabOrder, 'the finished text box is in the Tab order');
    assert.equal(seen.heard, '', 'the live region after the end');
  }
  if (seen.state === 'running') assert.deepEqual([seen.stop, seen.again], [true, false], 'Stop and "Run again" while it runs');
}

const typing = (seen) => seen.state === 'running' && (seen.focus === 'text-box' || seen.focus === 'screen');
const current = (seen) => seen.runs[seen.runs.length - 1];

// A command: what it does to the page, and, from what the page showed before, what it must have
// done (a function of the page before and after that asserts it).  A command starts one run at
// most, but for a paste, whose lines the runs read one after another, RUNS_IN_A_ROW at most.
class Command {
  constructor(name, act, expect = () => {}, check = () => true, { mostStarted = 1 } = {}) {
    Object.assign(this, { name, act, expect, check, mostStarted });
  }

  toString() {
    return this.name;
  }

  async run(model, page) {
    const before = await observe(page);
    model.reopened = false;
    await this.act(page, before, model);
    await settle(page);
    const seen = await observe(page);
    // A command that opened the page again starts afresh: its first run is its own.
    const started = model.reopened ? 0 : seen.runs[seen.runs.length - 1].id - current(before).id;
    assert.ok(started >= 0 && started <= this.mostStarted, `${this.name} started ${started} runs`);
    model.runs += started;
    model.state = seen.state;
    this.expect(before, seen, started, model);
    judge(seen, model);
  }
}

// The ends a line can have: it is sent (Enter), its keys go in, or, pressed on a button, the button.
const sentLine = (before, seen, text) => {
  assert.equal(current(seen).sent, current(before).sent + text, 'what the run was sent');
};

const alphabet = fc.constantFrom(...'0123456789 -.e,x');
const text = fc.array(alphabet, { minLength: 1, maxLength: 6 }).map((characters) => characters.join(''));
const ended = (model) => model.state !== 'running';

// A single click, or the `count` clicks of a double click, as a person makes them: once a double
// click's time has passed since the last click (a click sooner at the same place is counted on from
// it, as the next of the same double or triple click, which never acts again).
const DOUBLE_CLICK_MS = 700;
async function click(page, model, x, y, { count = 1, pause = 0 } = {}) {
  const since = Date.now() - (model.clickedAt ?? 0);
  if (since < DOUBLE_CLICK_MS) await sleep(DOUBLE_CLICK_MS - since);
  await page.click(x, y, { count, pause });
  model.clickedAt = Date.now();
}

// Whether the focus is on a button, where Space presses it rather than typing (in Firefox driven
// headless, the keyboard presses no button at all).
const onButton = (seen) => seen.focus === 'again' || seen.focus === 'stop';

const commands = [
  text.map((typed) => new Command(`type ${JSON.stringify(typed)}`, (page) => page.type(typed), (before, seen, started) => {
    if (typing(before) && seen.state === 'running') {
      assert.equal(seen.line, before.line + typed, 'the line being typed');
      assert.equal(seen.focus, 'text-box');
    }
    // Typed after a run has ended: the next run starts, and what was typed is its line.
    if (before.state === 'ended') {
      assert.equal(started, 1, 'what was typed after the end started no run');
      if (seen.state === 'running') {
        if (onButton(before) && typed.startsWith(' ')) assert.ok(typed.endsWith(seen.line), `the line ${JSON.stringify(seen.line)}`);
        else assert.equal(seen.line, typed, 'the line typed after the end');
      }
    }
  })),
  // Typed while the page loads, the moment it is opened (again): kept, in order, for the first run.
  text.map((typed) => new Command(`open the page and type ${JSON.stringify(typed)} at once`, async (page, before, model) => {
    // Opened again by the page itself, so that the test goes on at once; typed as soon as the new
    // document is there (a key sent before goes to the old one), while it loads.
    await page.evaluate((url) => {
      window.oldDocument = true;
      setTimeout(() => (location.href = url), 0);
    }, model.url);
    const limit = Date.now() + 10_000;
    while (await page.evaluate(() => window.oldDocument === true).catch(() => true)) {
      assert.ok(Date.now() < limit, 'the page was not opened again');
    }
    await page.type(typed);
    await waitForPrompt(page, `${PROMPT}${typed}`);
    await watch(page);
    model.runs = 1;
    model.reopened = true;
  }, (before, seen) => {
    assert.equal(seen.line, typed, 'the line typed while the page loaded');
    assert.equal(seen.status, said.waitingForNumbers);
  })),
  fc.array(text, { minLength: 1, maxLength: 3 }).chain((lines) => fc.boolean().map((lineEnd) =>
    `${lines.join('\n')}${lineEnd ? '\n' : ''}`)).map((pasted) => new Command(`paste ${JSON.stringify(pasted)}`,
    (page, before) => (before.focus === 'text-box' ? paste(page, pasted) : Promise.resolve()), (before, seen) => {
      if (before.focus === 'text-box' && before.state === 'running' && seen.runs.length === before.runs.length) {
        const lines = (before.line + pasted).split('\n');
        const rest = lines.pop();
        sentLine(before, seen, lines.map((line) => `${line}\n`).join(''));
        if (seen.state === 'running') assert.equal(seen.line, rest);
      }
    }, undefined, { mostStarted: RUNS_IN_A_ROW })),
  fc.constant(new Command('Enter', (page) => page.press('Enter'), (before, seen, started) => {
    if (typing(before)) sentLine(before, seen, `${before.line}\n`);
    if (before.focus === 'again' && before.state === 'ended') assert.equal(started, 1, 'Enter on "Run again"');
    if (before.focus === 'stop' && before.state === 'running') assert.equal(current(seen).end, 'interrupted');
  })),
  fc.constant(new Command('Backspace', (page) => page.press('Backspace'), (before, seen) => {
    if (typing(before) && seen.state === 'running') assert.equal(seen.line, before.line.slice(0, -1));
  })),
  fc.constant(new Command('Ctrl+D', (page) => page.press('d', { control: true }), (before, seen) => {
    if (!typing(before)) return;
    sentLine(before, seen, before.line);
    if (before.line === '') assert.ok(current(seen).code !== null, 'the end of input ended no run');
  })),
  fc.constant(new Command('Ctrl+C', (page) => page.press('c', { control: true }), (before, seen) => {
    // With text selected on the page it copies, as in a terminal.
    if (typing(before) && !before.selected) assert.equal(current(seen).end, 'interrupted', 'Ctrl+C');
  })),
  fc.constant(new Command('Stop', async (page) => {
    await page.evaluate(() => document.getElementById('stop').focus());
    await page.press('Enter');
  }, (before, seen) => {
    assert.equal(current(seen).end, 'interrupted', 'Stop');
    assert.equal(seen.focus, 'again', 'the focus after Stop');
  }, (model) => model.state === 'running')),
  fc.constant(new Command('"Run again" clicked', async (page, before, model) => {
    const { x, y } = await centreOf(page, 'again');
    await click(page, model, x, y);
  }, (before, seen, started) => assert.equal(started, 1, 'one run started'), ended)),
  fc.integer({ min: 0, max: 200 }).map((pause) => new Command(`"Run again" double-clicked, ${pause} ms between`, async (page, before, model) => {
    const { x, y } = await centreOf(page, 'again');
    await click(page, model, x, y, { count: 2, pause });
  }, (before, seen, started) => {
    assert.equal(started, 1, 'one run started');
    assert.equal(current(seen).end, null, 'the second click stopped the new run');
  }, ended)),
  fc.integer({ min: 0, max: 200 }).map((pause) => new Command(`Stop double-clicked, ${pause} ms between`, async (page, before, model) => {
    const { x, y } = await centreOf(page, 'stop');
    await click(page, model, x, y, { count: 2, pause });
  }, (before, seen, started) => {
    assert.equal(started, 0, 'the second click started a run');
    assert.equal(current(seen).end, 'interrupted', 'Stop');
  }, (model) => model.state === 'running')),
  // One click on Stop the moment it shows, after "Run again" from the keyboard.
  fc.constant(new Command('"Run again" by Enter, then Stop clicked once it shows', async (page, before, model) => {
    await page.evaluate(() => document.getElementById('again').focus());
    await page.press('Enter');
    await waitUntil(page, 'Stop to show', () => !document.getElementById('stop').hidden);
    const { x, y } = await centreOf(page, 'stop');
    await click(page, model, x, y);
  }, (before, seen, started) => {
    assert.equal(started, 1, 'one run started');
    assert.equal(current(seen).end, 'interrupted', 'the click on Stop');
  }, ended)),
  // Enter held down as the run ends: it ends the run and starts none.
  fc.constant(new Command('Enter held', (page) => page.hold('Enter', 5), (before, seen, started) => {
    if (typing(before)) assert.equal(started, 0, 'Enter held started a run');
  }, (model) => model.state === 'running')),
  fc.constant(new Command('"Run again" held', async (page) => {
    await page.evaluate(() => document.getElementById('again').focus());
    await page.hold('Enter', 3);
  }, (before, seen, started) => {
    assert.equal(started, 1, 'one run started');
    assert.equal(current(seen).sent, '', 'the held Enter reached the new run');
  }, ended)),
  fc.constant(new Command('Tab', (page) => page.press('Tab'))),
  fc.constant(new Command('a click on the screen', async (page, before, model) => {
    const { x, y } = await centreOf(page, 'screen');
    await click(page, model, x, y);
  }, (before, seen) => {
    if (before.state === 'running' && seen.state === 'running') assert.equal(seen.focus, 'text-box', 'the focus after the click');
  })),
  fc.integer({ min: -400, max: 400 }).map((deltaY) => new Command(`scroll ${deltaY}`, async (page) => {
    const { x, y } = await centreOf(page, 'screen');
    await page.wheel(x, y, deltaY);
  })),
  // Window sizes, a phone's on its side, and 400 % zoom of a 1280 × 800 window (320 × 200).
  fc.constantFrom([320, 568], [360, 640], [740, 360], [320, 200], [768, 1024], [1280, 800]).map(([width, height]) =>
    new Command(`resize to ${width} × ${height}`, async (page) => {
      await page.resize(width, height);
      await nextFrame(page);  // the browser tells the page of its new size as it draws the next frame
    }, (before, seen) => {
      if (typing(before) && seen.state === 'running' && seen.focus === 'text-box') {
        assert.ok(seen.cursorInView, 'the line being typed is out of view');
      }
    })),
  // Many short lines pasted at once: taken whole, the page free again, the program reads its two.
  fc.integer({ min: 200, max: 3000 }).map((count) => new Command(`paste ${count} lines of "3 4"`,
    (page, before) => (before.focus === 'text-box' ? paste(page, '3 4\n'.repeat(count)) : Promise.resolve()),
    (before, seen, started) => {
      // Whatever it waited for, the program reads its lines and ends, and the runs after it read the
      // rest, RUNS_IN_A_ROW in all; the page is free again.
      if (before.focus === 'text-box' && before.state === 'running') {
        assert.equal(current(seen).end !== null, true, 'the run did not end');
        assert.equal(started, RUNS_IN_A_ROW - 1, 'the runs the paste started');
      }
    }, undefined, { mostStarted: RUNS_IN_A_ROW })),
  // Everything selected and copied: what the page shows, nothing hidden.
  fc.constant(new Command('Ctrl+A, Ctrl+C', async (page, before, model) => {
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await page.press('a', { control: true });
    // What was copied, where the browser lets the test read the clipboard (Chromium over HTTP,
    // Firefox); else what the browser would copy, the selection as it reads it.
    model.copied = await page.copied().catch(() => page.evaluate(() => document.getSelection().toString()));
  }, (before, seen, started, model) => {
    const copied = model.copied;
    assert.equal(started, 0);
    const hidden = ['AGFzbQ', 'WebAssembly, which needs', 'function('];
    if (!seen.licenceOpen) hidden.push('Permission is hereby granted');
    for (const text of hidden) assert.ok(!copied.includes(text), `the copy holds ${JSON.stringify(text)}`);
    const prompts = seen.all.split('Zadej a,b:').length - 1;
    assert.ok(copied.split('Zadej a,b:').length - 1 <= prompts, `the copy holds more prompts than the screen: ${copied}`);
  })),
  fc.integer({ min: 0, max: 300 }).map((ms) => new Command(`pause ${ms} ms`, () => sleep(ms))),
];

for (const [where, url] of [['served', () => new URL(basename(options.page), server.url).href],
  ['from the disk', () => pathToFileURL(resolve(options.page)).href]]) {
  test(`sequences of what people do, ${where}`, { timeout: TEST_LIMIT_MS * 3 }, async () => {
    let page = null;
    const setup = async () => {
      if (page !== null) await page.close();
      page = await browser.newPage();
      await page.resize(1280, 800);
      await page.goto(url());
      await waitForPrompt(page);
      await watch(page);
      await waitUntil(page, 'the page to be ready', () => !document.documentElement.hasAttribute('aria-busy'));
      const model = { runs: 1, state: 'running', url: url() };
      return { model, real: page };
    };
    // The model knows how many runs have started and the state the page was last seen in, from
    // which the commands that need a run going on, or ended, are chosen.
    const sequences = fc.commands(commands, { maxCommands: MAX_COMMANDS });
    await fc.assert(fc.asyncProperty(sequences, (sequence) => fc.asyncModelRun(setup, sequence)), {
      seed: Number(options.seed), numRuns: Number(options.runs), path: options.path, includeErrorInReport: true,
    });
    if (page !== null) await page.close();
  });
}
