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
import { launch, missing, serve } from './browsers.mjs';
import { TEST_LIMIT_MS, paste, referenceRun, waitForPrompt, waitUntil } from './page_driving.mjs';

const { values: options } = parseArgs({
  options: {
    browser: { type: 'string' }, module: { type: 'string' }, page: { type: 'string' },
    seed: { type: 'string', default: process.env.ROVNICE_SEQUENCE_SEED ?? '44' },
    runs: { type: 'string', default: process.env.ROVNICE_SEQUENCE_RUNS ?? '4' },
    path: { type: 'string' },
  },
});
let why = await missing(options.browser);
let fc;
try {
  fc = (await import('fast-check')).default;
} catch {
  why ??= 'fast-check is missing (tools/check-toolchain --browser installs it)';
}
if (why !== null) {
  console.log(`skipped: ${why}`);
  process.exit(77);
}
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
  browser = await launch(engine);
  server = await serve(dirname(resolve(options.page)));
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// What the page shows now: its state, the focus, the line being typed, and each run kept, with what
// it was sent and what it wrote, how it ended and how many times it was said to end.
const observe = (page) => page.evaluate(() => {
  const shown = (element) => {
    const copy = element.cloneNode(true);
    copy.querySelectorAll('.label').forEach((label) => label.remove());
    return copy.textContent;
  };
  const of = (run, kind) => [...run.querySelectorAll(`[data-kind=${kind}]`)].map(shown).join('');
  const box = document.getElementById('text-box');
  return {
    state: document.documentElement.dataset.state,
    busy: document.documentElement.hasAttribute('aria-busy'),
    focus: document.activeElement ? document.activeElement.id : '',
    line: box ? box.value : '',
    status: document.getElementById('status').textContent,
    stop: !document.getElementById('stop').hidden,
    again: !document.getElementById('again').hidden,
    errors: (window.sequence && window.sequence.errors) || [],
    runs: [...document.querySelectorAll('#log .run')].map((run) => ({
      id: Number(run.dataset.run), sent: of(run, 'echo'), stdout: of(run, 'stdout'), stderr: of(run, 'stderr'),
      end: run.dataset.end === undefined ? null : run.dataset.end,
      code: run.dataset.exitCode === undefined ? null : Number(run.dataset.exitCode),
      ended: (window.sequence && window.sequence.ends[run.dataset.run]) || 0,
    })),
  };
});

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

// Waits until the page is done with what it was given: no run half-ended, and the frames and tasks
// it put off run.
async function settle(page) {
  await waitUntil(page, 'the page to settle', () => new Promise((done) => requestAnimationFrame(() =>
    requestAnimationFrame(() => setTimeout(() => done(document.documentElement.dataset.state !== 'ending'), 0)))));
}

const WORDS = { done: 'Done.', failed: 'Stopped with an error, shown above.', interrupted: 'Stopped.' };

// What must hold whatever was done.
function judge(seen, model) {
  assert.deepEqual(seen.errors, [], 'the page threw');
  if (seen.state !== 'loading') assert.ok(!seen.busy, `the page is busy while ${seen.state}`);
  const last = seen.runs[seen.runs.length - 1];
  assert.equal(last.id, model.runs, `runs started: the last is run ${last.id}, "Run again" started ${model.runs}`);
  for (const run of seen.runs) {
    const expected = reference(run.sent);
    const what = `run ${run.id}, sent ${JSON.stringify(run.sent)}`;
    assert.ok(run.ended <= 1, `${what} was said to end ${run.ended} times`);
    if (run.end === 'done' || run.end === 'failed') {
      assert.deepEqual({ stdout: run.stdout, stderr: run.stderr, code: run.code }, expected, what);
    } else {
      assert.ok(expected.stdout.startsWith(run.stdout) && expected.stderr.startsWith(run.stderr),
        `${what}: it wrote ${JSON.stringify([run.stdout, run.stderr])}, the program ${JSON.stringify([expected.stdout, expected.stderr])}`);
      assert.ok(run.end === null || run.end === 'interrupted', `${what} ended as ${run.end}`);
    }
    if (run !== last) assert.ok(run.end !== null, `${what} is an earlier run, and never ended`);
  }
  if (seen.state === 'ended') {
    assert.equal(seen.status, WORDS[last.end], 'the status after the end');
    assert.deepEqual([seen.stop, seen.again], [false, true], 'Stop and "Run again" after the end');
  }
  if (seen.state === 'running') assert.deepEqual([seen.stop, seen.again], [true, false], 'Stop and "Run again" while it runs');
}

const typing = (seen) => seen.state === 'running' && (seen.focus === 'text-box' || seen.focus === 'screen');
const current = (seen) => seen.runs[seen.runs.length - 1];

// A command: what it does to the page, and, from what the page showed before, what it must have
// done (a function of the page before and after that asserts it).
class Command {
  constructor(name, act, expect = () => {}, check = () => true) {
    Object.assign(this, { name, act, expect, check });
  }

  toString() {
    return this.name;
  }

  async run(model, page) {
    const before = await observe(page);
    await this.act(page, before);
    await settle(page);
    const seen = await observe(page);
    const started = seen.runs[seen.runs.length - 1].id - current(before).id;
    assert.ok(started === 0 || started === 1, `${this.name} started ${started} runs`);
    model.runs += started;
    model.state = seen.state;
    this.expect(before, seen, started);
    judge(seen, model);
  }
}

// The ends a line can have: it is sent (Enter), its keys go in, or, pressed on a button, the button.
const sentLine = (before, seen, text) => {
  assert.equal(current(seen).sent, current(before).sent + text, 'what the run was sent');
};

const alphabet = fc.constantFrom(...'0123456789 -.e,x');
const text = fc.array(alphabet, { minLength: 1, maxLength: 6 }).map((characters) => characters.join(''));
const screenCentre = (page) => page.evaluate(() => {
  const box = document.getElementById('screen').getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
});
const centreOf = (page, id) => page.evaluate((which) => {
  const box = document.getElementById(which).getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
}, id);
const ended = (model) => model.state !== 'running';

const commands = [
  text.map((typed) => new Command(`type ${JSON.stringify(typed)}`, (page) => page.type(typed), (before, seen) => {
    if (typing(before) && seen.state === 'running') {
      assert.equal(seen.line, before.line + typed, 'the line being typed');
      assert.equal(seen.focus, 'text-box');
    }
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
    })),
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
    if (typing(before)) assert.equal(current(seen).end, 'interrupted', 'Ctrl+C');
  })),
  fc.constant(new Command('Stop', async (page) => {
    await page.evaluate(() => document.getElementById('stop').focus());
    await page.press('Enter');
  }, (before, seen) => {
    assert.equal(current(seen).end, 'interrupted', 'Stop');
    assert.equal(seen.focus, 'again', 'the focus after Stop');
  }, (model) => model.state === 'running')),
  fc.constant(new Command('"Run again" clicked', async (page) => {
    const { x, y } = await centreOf(page, 'again');
    await page.click(x, y);
  }, (before, seen, started) => assert.equal(started, 1, 'one run started'), ended)),
  fc.constant(new Command('"Run again" clicked twice', async (page) => {
    const { x, y } = await centreOf(page, 'again');
    await page.click(x, y, { count: 2 });
  }, (before, seen, started) => {
    assert.equal(started, 1, 'one run started');
    assert.equal(current(seen).end, null, 'the second click stopped the new run');
  }, ended)),
  fc.constant(new Command('"Run again" held', async (page) => {
    await page.evaluate(() => document.getElementById('again').focus());
    await page.hold('Enter', 3);
  }, (before, seen, started) => {
    assert.equal(started, 1, 'one run started');
    assert.equal(current(seen).sent, '', 'the held Enter reached the new run');
  }, ended)),
  fc.constant(new Command('Tab', (page) => page.press('Tab'))),
  fc.constant(new Command('a click on the screen', async (page) => {
    const { x, y } = await screenCentre(page);
    await page.click(x, y);
  }, (before, seen) => {
    if (before.state === 'running' && seen.state === 'running') assert.equal(seen.focus, 'text-box', 'the focus after the click');
  })),
  fc.integer({ min: -400, max: 400 }).map((deltaY) => new Command(`scroll ${deltaY}`, async (page) => {
    const { x, y } = await screenCentre(page);
    await page.wheel(x, y, deltaY);
  })),
  fc.constantFrom([320, 568], [360, 640], [768, 1024], [1280, 800]).map(([width, height]) =>
    new Command(`resize to ${width} × ${height}`, (page) => page.resize(width, height))),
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
      const model = { runs: 1, state: 'running' };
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
