// The page's life (web/run_life.js) without a page: a terminal, controls and a program that the
// test plays, and frames and tasks that run only when the test lets them, so that every order a
// browser may take can be tried.  What is checked is what the page does: which runs start, how each
// ends, the status, the focus, and when the page is ready.  Run by node's test runner.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { CANNOT_RUN, ENDED, ENDING, RUNNING, RunLife } from '../../web/run_life.js';
import { INTERRUPTED } from '../../web/terminal.js';

globalThis.document = { activeElement: null };

const words = {
  waitingForNumbers: 'numbers', waitingForMore: 'more', waitingForEnter: 'enter', done: 'done', failed: 'failed',
  interrupted: 'interrupted', broke: (error) => `broke: ${error.message}`,
};

// A page to drive: what the life did is written down in `did`, in order.
function page({ inFirstFrame = false } = {}) {
  const did = [];
  const frames = [];
  const firstFrame = [];  // what runs in the frame about to be drawn, before it is drawn
  const tasks = [];
  const listeners = {};
  const programs = [];  // per run: { io, resolve, reject }
  const terminal = {
    hasFocus: false,
    on: (name, listener) => (listeners[name] = listener),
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
  };
  const controls = {
    state: (state) => did.push(`state ${state}`),
    show: (state) => did.push(`show ${state}`),
    say: (text) => did.push(`say ${text}`),
    describe: (nodes, text) => did.push(`describe ${nodes.join('')} ${text}`),
    focusAgain: () => did.push('focus again'),
    focusStatus: () => did.push('focus status'),
    ended: (end) => did.push(`ended ${end.kind} ${end.code}`),
  };
  const life = new RunLife({
    terminal, controls, words,
    afterTask: (then) => tasks.push(then),
    afterFrame: (then) => frames.push(then),
    ready: () => did.push('ready'),
    afterPrompt: () => did.push('after prompt'),
    inFirstFrame: inFirstFrame ? (then) => firstFrame.push(then) : undefined,
  });
  const program = (io) => new Promise((resolve, reject) => programs.push({ io, resolve, reject }));
  const settle = () => new Promise((done) => setImmediate(done));  // the program's promise's callbacks
  return {
    life, did, terminal,
    load: () => life.loaded(program),
    wait: (details) => listeners.wait({ id: life.runs, first: false, wrote: false, ...details }),
    key: (name) => listeners[name]({}),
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
    drawing: () => firstFrame.splice(0).forEach((then) => then()),
    task: () => tasks.splice(0).forEach((then) => then()),
    since(mark) {
      return did.slice(mark);
    },
  };
}

test('the first run: its prompt, the keys a frame later, ready a frame after that', async () => {
  const p = page();
  p.load();
  assert.deepEqual(p.did, [`state ${RUNNING}`, `show ${RUNNING}`, 'begin 1']);
  const mark = p.did.length;
  p.wait({ first: true });
  assert.deepEqual(p.since(mark), ['say numbers']);
  p.frame();
  assert.deepEqual(p.since(mark + 1), ['take keys']);
  p.frame();
  assert.deepEqual(p.since(mark + 2), ['ready', 'after prompt']);
});

test('where the text box takes the keys in the first frame: the keys in the frame with the prompt, ready a frame later', async () => {
  const p = page({ inFirstFrame: true });
  p.load();
  p.wait({ first: true });
  const mark = p.did.length;
  p.drawing();
  assert.deepEqual(p.since(mark), ['take keys'], 'while the frame with the prompt is drawn');
  p.frame();
  assert.deepEqual(p.since(mark + 1), ['ready', 'after prompt'], 'once the frame after it is drawn');
});

test('the status says what the program waits for', async () => {
  const p = page();
  p.load();
  p.wait({ first: true });
  const mark = p.did.length;
  p.wait({ wrote: false });
  p.wait({ wrote: true });
  assert.deepEqual(p.since(mark), ['say more', 'say enter']);
});

test('a run ends once, whole: the status, what is heard, the focus a task later, then the rest', async () => {
  const p = page();
  p.load();
  p.wait({ first: true });
  p.frame();
  p.frame();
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
    p.life.stop();
    await p.settle();
  }, 'interrupted', 'interrupted null'],
  ['Ctrl+C in the terminal', async (p) => {
    p.key('interrupt');
    await p.settle();
  }, 'interrupted', 'interrupted null'],
];
for (const [how, end, text, kind] of endings) {
  test(`a run ended by ${how} says so`, async () => {
    const p = page();
    p.load();
    p.wait({ first: true });
    await end(p);
    p.task();
    assert.ok(p.did.includes(`say ${text}`), p.did.join('\n'));
    assert.ok(p.did.includes(`ended ${kind}`), p.did.join('\n'));
  });
}

test('"Run again" starts one run however often it is pressed, and only once the last has ended', async () => {
  const p = page();
  p.load();
  p.wait({ first: true });
  p.life.again();  // while the run goes on
  await p.exit(0);
  p.life.again();  // while it ends
  assert.equal(p.life.runs, 1);
  p.task();
  p.life.again();
  p.life.again();
  p.life.again();
  assert.equal(p.life.runs, 2);
  assert.equal(p.did.filter((step) => step.startsWith('begin')).length, 2);
});

test('a run from "Run again": the keys at its prompt, the buttons a frame later, unless it has ended', async () => {
  const p = page();
  p.load();
  p.wait({ first: true });
  await p.exit(0);
  p.task();
  p.frame();
  p.frame();
  p.life.again();
  let mark = p.did.length;
  p.wait({ first: true });
  assert.deepEqual(p.since(mark), ['say numbers', 'take keys']);
  p.frame();
  assert.deepEqual(p.since(mark + 2), [`show ${RUNNING}`]);
  // Ended before the frame: the buttons stay as the end shows them.
  await p.exit(0);
  p.task();
  p.life.again();
  p.wait({ first: true });
  await p.exit(1);
  mark = p.did.length;
  p.frame();
  assert.deepEqual(p.since(mark), []);
});

test('what a run put off does nothing once another has begun', async () => {
  const p = page();
  p.load();
  p.wait({ first: true });
  // The first run ends before the frame that would give the text box the keys.
  await p.exit(0);
  p.task();
  p.life.again();
  const mark = p.did.length;
  p.frame();
  assert.ok(!p.since(mark).includes('take keys'), 'the first run\'s frame gave the keys');
  // A late wait of the first run.
  p.wait({ id: 1, first: true });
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
  const p = page();
  p.load();
  p.wait({ first: true });
  await p.exit(0);
  p.life.stop();
  p.task();
  p.life.stop();
  assert.ok(!p.did.includes('interrupt'));
});

test('a page that cannot run the program says why, with the focus, and is ready a frame later', () => {
  const p = page();
  p.life.cannotRun('no WebAssembly');
  assert.deepEqual(p.did, [`state ${CANNOT_RUN}`, 'stop taking', `show ${CANNOT_RUN}`, 'say no WebAssembly',
    'focus status']);
  p.frame();
  assert.deepEqual(p.since(5), ['ready']);
  p.load();
  p.life.again();
  assert.equal(p.life.runs, 0, 'a run started');
});
