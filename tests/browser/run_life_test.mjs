// The page's life (web/run_life.js) without a page: a terminal, controls and a program that the
// test plays, every event sent as the page sends it, and frames and tasks that run only when the
// test lets them, so that every order a browser may take can be tried.  What is checked is what the
// page does: which runs start, how each ends, where keys go, the status, the focus, and when the page
// is ready and idle.  Run by node's test runner.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { CANNOT_RUN, ENDED, ENDING, failureWords, LOADING, RUNNING, RunLife } from '../../web/run_life.js';
import { INTERRUPTED } from '../../web/terminal.js';

globalThis.document = { activeElement: null };
let clock = 0;
globalThis.performance = { now: () => clock };

const words = {
  waitingForNumbers: 'numbers', waitingForMore: 'more', waitingForEnter: 'enter', done: 'done', failed: 'failed',
  notANumber: 'not a number', tooLarge: 'too large', interrupted: 'interrupted', broke: (error) => `broke: ${error.message}`,
};

// A page to drive: what the life did is written down in `did`, in order.
function page({ inFirstFrame = false } = {}) {
  const did = [];
  const frames = [];  // in the frame about to be drawn
  const tasks = [];
  const programs = [];  // per run: { io, resolve, reject }
  const terminal = {
    hasFocus: false,
    programWaits: false,
    beginRun(id) {
      did.push(`begin ${id}`);
      return { id };
    },
    interrupt() {
      did.push('interrupt');
      const error = Object.assign(new Error('interrupted'), { reason: INTERRUPTED });
      programs[programs.length - 1].reject(error);
    },
    endRun() {
      did.push('end');
      return ['unheard'];
    },
    stopTaking: () => did.push('stop taking'),
    takeKeys() {
      did.push('take keys');
      terminal.hasFocus = true;
    },
    perform: (action) => did.push(`perform ${action.kind}${action.text !== undefined ? ` ${JSON.stringify(action.text)}` : ''}`),
  };
  const idle = [];
  const controls = {
    state: (state) => did.push(`state ${state}`),
    idle: (value) => idle.push(value),
    show: (state) => did.push(`show ${state}`),
    say: (text) => did.push(`say ${text}`),
    describeAgain: (nodes, text) => did.push(`describe ${nodes.join('')} ${text}`),
    focusAgain: () => did.push('focus again'),
    focusStatus: () => did.push('focus status'),
    ended: (end) => did.push(`ended ${end.kind} ${end.code}`),
  };
  const scheduler = {
    get idle() {
      return frames.length === 0 && tasks.length === 0;
    },
    inFrame: (then) => frames.push(then),
    afterFrame: (then) => frames.push(() => tasks.push(then)),
    afterTask: (then) => tasks.push(then),
  };
  const life = new RunLife({
    terminal, controls, words, scheduler,
    ready: () => did.push('ready'),
    afterPrompt: () => did.push('after prompt'),
    inFirstFrame,
  });
  const program = (io) => new Promise((resolve, reject) => programs.push({ io, resolve, reject }));
  const settle = () => new Promise((done) => setImmediate(done));  // the program's promise's callbacks
  // An input event as the terminal reports it: a key pressed (keydown), on the 'textBox', the
  // 'screen' or the 'page'; whether the life prevented it is noted.
  const key = (name, { place = 'textBox', repeat = false, pressedAt = clock, ...more } = {}) => {
    const event = { type: 'keydown', key: name, code: '', ctrlKey: false, altKey: false, metaKey: false, composing: false,
      selected: false, repeat, pressedAt, place, ...more, prevented: false };
    event.prevent = () => (event.prevented = true);
    life.send({ type: 'input', input: event });
    return event;
  };
  return {
    life, did, terminal, idle,
    load: () => life.send({ type: 'loaded', program }),
    wait: (details) => life.send({ type: 'wait', id: life.runs, firstWait: false, kind: 'more', ...details }),
    key,
    paste: (text, place = 'textBox') => {
      const event = { type: 'paste', text, place, prevented: false };
      event.prevent = () => (event.prevented = true);
      life.send({ type: 'input', input: event });
      return event;
    },
    press: (button, detail = 0) => life.send({ type: button, detail }),
    click: (details) => life.send({ type: 'click', onTerminal: true, selecting: false, ...details }),
    async exit(code, run = programs.length) {
      programs[run - 1].resolve(code);
      await settle();
    },
    async fail(error) {
      programs[programs.length - 1].reject(error);
      await settle();
    },
    settle,
    frame: () => frames.splice(0).forEach((then) => then()),
    task: () => tasks.splice(0).forEach((then) => then()),
    since(mark) {
      return did.slice(mark);
    },
  };
}

// A page whose first run has shown its prompt, has the keys and is ready.
function prompted(options) {
  const p = page(options);
  p.load();
  p.wait({ firstWait: true, kind: 'numbers' });
  p.frame();
  p.task();
  p.frame();
  p.task();
  return p;
}

// A page whose first run has ended.
async function ended() {
  const p = prompted();
  await p.exit(0);
  p.task();
  assert.equal(p.life.state, ENDED);
  return p;
}

test('the first run: its prompt, the keys once its frame is drawn, ready a frame after that', async () => {
  const p = page();
  assert.equal(p.life.state, LOADING);
  p.load();
  assert.deepEqual(p.did, [`state ${LOADING}`, `state ${RUNNING}`, `show ${RUNNING}`, 'begin 1']);
  const mark = p.did.length;
  p.wait({ firstWait: true, kind: 'numbers' });
  assert.deepEqual(p.since(mark), ['say numbers']);
  p.frame();
  p.task();
  assert.deepEqual(p.since(mark + 1), ['take keys']);
  p.frame();
  p.task();
  assert.deepEqual(p.since(mark + 2), ['ready', 'after prompt']);
});

test('where the text box takes the keys in the first frame: the keys in the frame with the prompt, ready a frame later', async () => {
  const p = page({ inFirstFrame: true });
  p.load();
  p.wait({ firstWait: true, kind: 'numbers' });
  const mark = p.did.length;
  p.frame();
  assert.deepEqual(p.since(mark), ['take keys'], 'while the frame with the prompt is drawn');
  p.frame();
  p.task();
  assert.deepEqual(p.since(mark + 1), ['ready', 'after prompt'], 'once the frame after it is drawn');
});

test('the status says what the program waits for', async () => {
  const p = prompted();
  const mark = p.did.length;
  p.wait({ kind: 'more' });
  p.wait({ kind: 'enter' });
  p.wait({ kind: 'numbers' });
  assert.deepEqual(p.since(mark), ['say more', 'say enter', 'say numbers']);
});

test('the page is idle only with nothing put off and the program waiting, or no run going on', async () => {
  const p = page();
  p.load();
  assert.equal(p.idle.at(-1), false, 'a run going on, its program not waiting');
  p.terminal.programWaits = true;
  p.wait({ firstWait: true, kind: 'numbers' });
  assert.equal(p.idle.at(-1), false, 'a frame put off');
  p.frame();
  p.task();
  p.frame();
  p.task();
  p.wait({});
  assert.equal(p.idle.at(-1), true, 'the program waits, nothing put off');
  await p.exit(0);
  assert.equal(p.idle.at(-1), false, 'the run ending');
  p.task();
  p.key('Shift');
  assert.equal(p.idle.at(-1), true, 'ended');
});

test('a run ends once, whole: the status, what is heard, the focus a task later, then the rest', async () => {
  const p = prompted();
  const mark = p.did.length;
  await p.exit(0);
  assert.deepEqual(p.since(mark), [`state ${ENDING}`, 'end', 'say done', 'describe unheard done', `show ${ENDED}`]);
  assert.equal(p.life.state, ENDING);
  p.task();
  assert.deepEqual(p.since(mark + 5), [`state ${ENDED}`, 'focus again', 'ended done 0']);
  await p.exit(0, 1);  // the program's promise settling again changes nothing
  assert.equal(p.did.length, mark + 8);
});

const endings = [
  ['an exit code but 0', (p) => p.exit(1), 'failed', 'failed 1'],
  ['a program that breaks', (p) => p.fail(new Error('unreachable')), 'broke: unreachable', 'broke null'],
  ['Stop', async (p) => {
    p.press('stop', 1);
    await p.settle();
  }, 'interrupted', 'interrupted null'],
  ['Ctrl+C in the terminal', async (p) => {
    p.key('c', { ctrlKey: true, code: 'KeyC' });
    await p.settle();
  }, 'interrupted', 'interrupted null'],
];
for (const [how, end, text, kind] of endings) {
  test(`a run ended by ${how} says so`, async () => {
    const p = prompted();
    await end(p);
    p.task();
    assert.ok(p.did.includes(`say ${text}`), p.did.join('\n'));
    assert.ok(p.did.includes(`ended ${kind}`), p.did.join('\n'));
  });
}

// A failure is explained by what its report names, whatever the address; a report the page does not
// know, or none, is explained as an error in general.
const reports = [
  ['Exception EInOutError in module rovnice.wasm at 0000A1F3.\nInvalid numeric input.\n\n', 'notANumber'],
  ['Exception EOverflow in module rovnice.wasm at 00000010.\nFloating point overflow.\n\n', 'tooLarge'],
  ['Exception EInvalidOp in module rovnice.exe at 0001B000.\nInvalid floating point operation.\n\n', 'tooLarge'],
  ['Exception EInOutError in module rovnice.wasm at 0000A1F3.\nFile access denied.\n\n', 'failed'],
  ['Exception EInOutError in module rovnice.wasm at 0000a1f3.\nInvalid numeric input.\n\n', 'failed'],
  ['Invalid numeric input.\n', 'failed'],
  ['', 'failed'],
];
test('a failure is explained by the kind its report names', () => {
  for (const [report, expected] of reports) assert.equal(failureWords(report), expected, JSON.stringify(report));
});

test('a run that fails says what its report means', async () => {
  const p = prompted();
  p.terminal.errorWritten = reports[0][0];
  await p.exit(1);
  p.task();
  assert.ok(p.did.includes('say not a number'), p.did.join('\n'));
  assert.ok(p.did.includes('ended failed 1'), p.did.join('\n'));
});

test('"Run again" starts one run however often it is pressed, and only once the last has ended', async () => {
  const p = prompted();
  p.press('again');  // while the run goes on
  await p.exit(0);
  p.press('again');  // while it ends
  assert.equal(p.life.runs, 1);
  p.task();
  p.press('again');
  p.press('again');
  p.press('again');
  assert.equal(p.life.runs, 2);
  assert.equal(p.did.filter((step) => step.startsWith('begin')).length, 2);
});

test('a double click on either button acts once: its second click, on the button that took its place, does nothing', async () => {
  const p = prompted();
  // On Stop: the first click stops the run, the second lands on "Run again" and starts nothing.
  p.press('stop', 1);
  await p.settle();
  p.task();
  p.press('again', 2);
  assert.equal(p.life.runs, 1, 'the second click on Stop started a run');
  // Then a double click on "Run again" at once, counted on from the last (3 and 4): the first starts
  // a run, the second lands on Stop, stops nothing and gives the keys back to the text box.
  p.press('again', 3);
  assert.equal(p.life.runs, 2, 'the double click on "Run again" started no run');
  p.wait({ firstWait: true, kind: 'numbers' });
  p.frame();
  p.task();
  const mark = p.did.length;
  p.press('stop', 4);
  assert.deepEqual(p.since(mark), ['take keys']);
  assert.equal(p.life.state, RUNNING);
  // A click the browser counts on from a double click whose second click did nothing acts: here,
  // the run having ended by itself, one on "Run again", counted fifth.
  await p.exit(0);
  p.task();
  p.press('again', 5);
  assert.equal(p.life.runs, 3);
  // One click on Stop, however soon after it showed, stops the run.
  p.wait({ firstWait: true, kind: 'numbers' });
  p.press('stop', 1);
  assert.ok(p.since(mark).includes('interrupt'));
});

test('a run from "Run again": the keys at its prompt, the buttons a frame later, unless it has ended', async () => {
  const p = await ended();
  p.press('again');
  let mark = p.did.length;
  p.wait({ firstWait: true, kind: 'numbers' });
  assert.deepEqual(p.since(mark), ['say numbers', 'take keys']);
  p.frame();
  p.task();
  assert.deepEqual(p.since(mark + 2), [`show ${RUNNING}`]);
  // Ended before the frame: the buttons stay as the end shows them.
  await p.exit(0);
  p.task();
  p.press('again');
  p.wait({ firstWait: true, kind: 'numbers' });
  await p.exit(1);
  p.task();
  mark = p.did.length;
  p.frame();
  p.task();
  assert.deepEqual(p.since(mark), []);
});

test('what a run put off does nothing once another has begun', async () => {
  const p = page();
  p.load();
  p.wait({ firstWait: true, kind: 'numbers' });
  // The first run ends before the frame that would give the text box the keys.
  await p.exit(0);
  p.task();
  p.press('again');
  const mark = p.did.length;
  p.frame();
  p.task();
  assert.ok(!p.since(mark).includes('take keys'), 'the first run\'s frame gave the keys');
  // A late wait of the first run.
  p.life.send({ type: 'wait', id: 1, firstWait: true, kind: 'numbers' });
  assert.deepEqual(p.since(mark), []);
});

test('keys go to the line being typed as line_editor.js says, and Ctrl+C interrupts', async () => {
  const p = prompted();
  const mark = p.did.length;
  const typed = p.key('3');
  assert.equal(typed.prevented, false, 'a character is the browser\'s to put in');
  const enter = p.key('Enter');
  assert.ok(enter.prevented);
  p.key('c', { ctrlKey: true, code: 'KeyC' });
  assert.deepEqual(p.since(mark), ['perform enter', 'interrupt']);
});

test('keys typed where nothing takes them (the page itself, a button\'s characters) go to the line', async () => {
  const p = prompted();
  p.terminal.hasFocus = false;
  const mark = p.did.length;
  assert.ok(p.key('5', { place: 'page' }).prevented);
  assert.ok(p.key('7', { place: 'page', onControl: true }).prevented);
  assert.ok(!p.key(' ', { place: 'page', onControl: true }).prevented, 'Space on a button presses it');
  assert.ok(!p.key('Tab', { place: 'page' }).prevented);
  assert.deepEqual(p.since(mark), ['take keys', 'perform insert "5"', 'take keys', 'perform insert "7"']);
});

test('keys typed while the program loads are kept for it, in order', () => {
  const p = page();
  assert.ok(p.key('1', { place: 'page' }).prevented);
  assert.ok(!p.key('2').prevented);
  assert.ok(p.key('Enter').prevented);
  assert.deepEqual(p.did.slice(1), ['take keys', 'perform insert "1"', 'perform enter']);
});

test('after a run has ended, what is typed starts the next run and is its first input', async () => {
  const cases = [
    ['a character on "Run again"', (p) => p.key('5', { place: 'page', onControl: true }), ['begin 2', 'take keys', 'perform insert "5"']],
    ['a character on the page', (p) => p.key('5', { place: 'page' }), ['begin 2', 'take keys', 'perform insert "5"']],
    ['a character in the finished text box', (p) => p.key('-'), ['begin 2', 'take keys', 'perform insert "-"']],
    ['a paste', (p) => p.paste('3 4\n'), ['begin 2', 'take keys', 'perform insert "3 4\\n"']],
    ['Space on "Run again", which presses it', (p) => p.key(' ', { place: 'page', onControl: true }), []],
    ['Enter on "Run again", which presses it', (p) => p.key('Enter', { place: 'page', onControl: true }), []],
    ['Ctrl+C, a copy', (p) => p.key('c', { place: 'page', onControl: true, ctrlKey: true, code: 'KeyC' }), []],
  ];
  for (const [what, type, did] of cases) {
    const p = await ended();
    const mark = p.did.length;
    clock += 100;
    const event = type(p);
    assert.deepEqual(p.since(mark).filter((step) => !step.startsWith('state') && !step.startsWith('say')), did, what);
    assert.equal(event.prevented, did.length > 0, `${what}: prevented`);
  }
});

test('typed while a run ends, it is the next run\'s first input', async () => {
  const p = prompted();
  await p.exit(0);
  assert.equal(p.life.state, ENDING);
  assert.ok(p.key('5').prevented);
  assert.ok(p.key(' ').prevented);
  const mark = p.did.length;
  p.task();
  assert.deepEqual(p.since(mark).filter((step) => !step.startsWith('state') && !step.startsWith('say')),
    ['focus again', 'ended done 0', 'begin 2', 'take keys', 'perform insert "5 "']);
});

test('a key held since before a run began gives it nothing until it is let go and pressed again', async () => {
  // Enter held at the end of a run: its repeats press nothing after the end, on "Run again" or on the
  // finished text box.
  const p = prompted();
  const pressed = clock;
  clock += 10;
  p.key('Enter', { pressedAt: pressed });
  await p.exit(0);
  assert.ok(p.key('Enter', { repeat: true, pressedAt: pressed }).prevented, 'a repeat while it ends');
  p.task();
  clock += 10;
  assert.ok(p.key('Enter', { repeat: true, pressedAt: pressed, place: 'page', onControl: true }).prevented,
    'a repeat on "Run again"');
  assert.equal(p.life.runs, 1);
  // Enter held on "Run again": the press starts a run; its repeats give the new run nothing.
  clock += 10;
  const again = clock;
  assert.ok(!p.key('Enter', { pressedAt: again, place: 'page', onControl: true }).prevented, 'the press');
  clock += 1;
  p.press('again');
  p.wait({ firstWait: true, kind: 'numbers' });
  clock += 10;
  const mark = p.did.length;
  assert.ok(p.key('Enter', { repeat: true, pressedAt: again }).prevented, 'a repeat in the new run');
  assert.ok(p.key('3', { repeat: true, pressedAt: null }).prevented, 'a repeat of a key pressed elsewhere');
  assert.deepEqual(p.since(mark), []);
  // Pressed again, it is typed.
  assert.ok(p.key('Enter', { pressedAt: clock }).prevented);
  assert.deepEqual(p.since(mark), ['perform enter']);
});

test('a click on the terminal gives the text box the keys while the program runs, and not once it has ended', async () => {
  const p = prompted();
  let mark = p.did.length;
  p.click({});
  p.click({ selecting: true });
  p.click({ onTerminal: false });
  assert.deepEqual(p.since(mark), ['take keys']);
  await p.exit(0);
  p.task();
  mark = p.did.length;
  p.click({});
  assert.deepEqual(p.since(mark), []);
});

test('a run that fails before its first read leaves the page ready, and kept offline', async () => {
  const p = page();
  p.load();
  await p.fail(new Error('no memory'));
  p.task();
  assert.ok(p.did.includes('ready') && p.did.includes('after prompt'), p.did.join('\n'));
  assert.equal(p.life.state, ENDED);
});

test('Stop does nothing once the run has ended', async () => {
  const p = prompted();
  await p.exit(0);
  p.press('stop', 1);
  p.task();
  p.press('stop', 1);
  assert.ok(!p.did.includes('interrupt'));
});

test('a page that cannot run the program says why, with the focus, and is ready a frame later', () => {
  const p = page();
  p.life.send({ type: 'cannot-run', text: 'no WebAssembly' });
  assert.deepEqual(p.did.slice(1), [`state ${CANNOT_RUN}`, 'stop taking', `show ${CANNOT_RUN}`, 'say no WebAssembly',
    'focus status']);
  p.frame();
  p.task();
  assert.deepEqual(p.since(6), ['ready']);
  p.load();
  p.press('again');
  assert.equal(p.life.runs, 0, 'a run started');
});
