// The page's life (web/run_life.js) without a page: a terminal, controls and programs that the test
// plays, every event sent as the page sends it, and frames and tasks that run only when the test lets
// them, so that every order a browser may take can be tried.  What is checked is what the page does:
// which runs start, how each ends, where keys and lines go, the status, the focus, and when the page
// is ready and idle; the table itself, read as data: every state takes or drops every event, every
// state is reached, and from each a run or the refusal can be reached; and random sequences of
// events (fast-check), after each of which the life's invariants hold.  Run by node's test runner.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { applyText } from '../../web/line_editor.js';
import {
  CANNOT_RUN, DROPPED, ENDED, ENDING, EVENTS, LOADING, READINESS, RUNNING, RUNS_IN_A_ROW, RunLife, STATES, TRANSITIONS,
  answerWords, failureWords,
} from '../../web/run_life.js';
import { INTERRUPTED } from '../../web/run.js';

globalThis.document = { activeElement: null };
let clock = 0;
globalThis.performance = { now: () => clock };

const words = {
  waitingForNumbers: 'numbers', waitingForMore: 'more', waitingForEnter: 'enter', done: 'done', failed: 'failed',
  notANumber: 'not a number', tooLarge: 'too large', interrupted: 'interrupted', broke: (error) => `broke: ${error.message}`,
  wasmRefused: 'refused', unused: (count) => `${count} unused`, commaTyped: 'a comma typed', lettersTyped: 'letters typed',
  commaNotRead: 'a comma not read', lettersNotRead: 'letters not read', noSolution: 'no solution',
  allSolutions: 'all solutions', saved: (name) => `saved ${name}`,
};
const encoder = new TextEncoder();
const decode = (bytes) => new TextDecoder().decode(bytes);

// A page to drive: what the life did is written down in `did`, in order.
function page({ inFirstFrame = false } = {}) {
  const did = [];
  const asked = [];  // frames and tasks the life asked for: { when, then, state, cancelled }
  const programs = [];  // per run: { io, resolve, reject, reads: [] }
  const checks = { focusMoves: 0, overs: new Map(), readies: 0, wrongState: [] };
  let life;
  const terminal = {
    hasFocus: false,
    line: '',
    get lineValue() {
      return terminal.line;
    },
    beginRun(id) {
      did.push(`begin ${id}`);
      return {
        write: (stream, bytes) => {
          const text = decode(bytes);
          did.push(`write ${JSON.stringify(text)}`);
          return text;
        },
        echo: (text) => did.push(`echo ${JSON.stringify(text)}`),
      };
    },
    programWaits: () => {},
    runOver(end) {
      did.push(`over ${end.kind}`);
      const id = life.runCount;
      checks.overs.set(id, (checks.overs.get(id) ?? 0) + 1);
      return [`heard ${id}`];
    },
    heardOfRuns: (runs) => [].concat(...runs),
    interrupted() {
      did.push('interrupted');
      terminal.line = '';
    },
    showUnused: (text) => did.push(`unused ${JSON.stringify(text)}`),
    shownText: () => 'the screen',
    announce: (text) => did.push(`announce ${text}`),
    ahead: '',  // what it shows typed ahead, before the line
    showTypedAhead(text) {
      terminal.ahead = text;
    },
    closeInput() {
      did.push('close input');
      terminal.line = '';
    },
    takeLine() {
      const line = terminal.line;
      terminal.line = '';
      return line;
    },
    takeKeys() {
      if (!terminal.hasFocus) checks.focusMoves++;
      did.push('take keys');
      terminal.hasFocus = true;
    },
    // The line editor's actions as the terminal does them, on a line whose caret stands at its end.
    perform(action) {
      if (action.kind === 'to-line') {
        terminal.takeKeys();
        return terminal.perform(action.then);
      }
      did.push(`perform ${action.kind}${action.text !== undefined ? ` ${JSON.stringify(action.text)}` : ''}`);
      if (action.kind === 'enter') {
        const line = `${terminal.line}\n`;
        terminal.line = '';
        return [line];
      }
      if (action.kind === 'end-of-input') {
        const line = terminal.line;
        terminal.line = '';
        return [line];
      }
      if (action.kind === 'insert') {
        const typed = applyText(terminal.line, terminal.line.length, terminal.line.length, action.text);
        terminal.line = typed.value;
        return typed.sent;
      }
      return [];
    },
  };
  const idle = [];
  const focusMoved = (what) => () => {
    checks.focusMoves++;
    terminal.hasFocus = false;
    did.push(what);
  };
  const controls = {
    state: (state) => did.push(`state ${state}`),
    idle: (value) => idle.push(value),
    show: (state) => did.push(`show ${state}`),
    say: (text) => did.push(`say ${[].concat(text).join(' ')}`),
    describeAgain: (nodes, text) => did.push(`describe ${nodes.join(' ')} ${[].concat(text).join(' ')}`),
    focusAgain: focusMoved('focus again'),
    focusStatus: focusMoved('focus status'),
    markEnd: (end) => did.push(`ended ${end.kind} ${end.code}`),
    save: (text) => {
      did.push(`save ${JSON.stringify(text)}`);
      return 'rovnice-today.txt';
    },
    describeSave: (text) => did.push(`describe save ${text}`),
  };
  // What the life asked for comes only when the test lets it, and must come in the state it was
  // asked in: the life cancels what a state asked for as it leaves it.
  const ask = (when) => (then) => {
    const item = { when, then, state: life.state, cancelled: false };
    asked.push(item);
    return () => {
      item.cancelled = true;
    };
  };
  const scheduler = {
    get idle() {
      return asked.every((item) => item.cancelled);
    },
    inFrame: ask('frame'),
    // As the page's scheduler does: the task asked for once the frame has come is cancelled with it.
    afterFrame: (then) => {
      let cancelTask = () => {};
      const cancelFrame = ask('frame')(() => {
        cancelTask = ask('task')(then);
      });
      return () => {
        cancelFrame();
        cancelTask();
      };
    },
    afterTask: ask('task'),
  };
  const come = (when) => {
    const due = asked.filter((item) => item.when === when && !item.cancelled);
    for (const item of due) asked.splice(asked.indexOf(item), 1);
    for (const item of due) {
      if (item.cancelled) continue;
      if (item.state !== life.state) checks.wrongState.push(`${when} asked in ${item.state} came in ${life.state}`);
      item.then();
    }
    for (const item of asked.filter((left) => left.cancelled)) asked.splice(asked.indexOf(item), 1);
  };
  life = new RunLife({
    terminal, controls, words, scheduler,
    ready: () => {
      checks.readies++;
      did.push('ready');
    },
    afterPrompt: () => did.push('after prompt'),
    inFirstFrame,
  });
  // A program as the page's is: a read that fails (the run interrupted) ends it, failing.
  const program = (io) => new Promise((resolve, reject) => {
    const read = (limit) => io.read(limit).catch((error) => {
      reject(error);
      throw error;
    });
    programs.push({ io: { read, write: io.write }, resolve, reject });
  });
  const settle = () => new Promise((done) => setImmediate(done));  // the program's promise's callbacks
  const current = () => programs[programs.length - 1];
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
    life, did, terminal, idle, checks, programs,
    load: () => life.send({ type: 'loaded', program }),
    // The current run's program reads a line (of at most `limit` bytes): resolves with what it read,
    // once a line is there.
    read(limit = 128) {
      const { io } = current();
      return io.read(limit).then(decode, (error) => error);
    },
    write: (text, stream = 1) => current().io.write(stream, encoder.encode(text)),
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
      current().reject(error);
      await settle();
    },
    settle,
    frame: () => come('frame'),
    task: () => come('task'),
    since(mark) {
      return did.slice(mark);
    },
  };
}

// A page whose first run has shown its prompt (its program waits for the numbers), has the keys
// and is ready.
async function prompted(options) {
  const p = page(options);
  p.load();
  p.write('Zadej a,b: ');
  p.pending = p.read();
  p.frame();
  p.task();
  p.frame();
  p.task();
  return p;
}

// A page whose first run has ended.
async function ended() {
  const p = await prompted();
  await p.exit(0);
  p.task();
  assert.equal(p.life.state, ENDED);
  return p;
}

test('the table: every state takes or drops every event, once, and names only what exists', () => {
  const life = page().life;
  for (const state of STATES) {
    const taken = Object.keys(TRANSITIONS[state]);
    assert.deepEqual([...taken, ...DROPPED[state]].sort(), [...EVENTS].sort(), `${state}: what it takes and drops`);
    for (const [event, row] of Object.entries(TRANSITIONS[state])) {
      const transitions = [].concat(row);
      transitions.forEach(({ target, guard, actions }, index) => {
        const where = `${state} on ${event}, transition ${index + 1}`;
        if (target !== undefined) assert.ok(STATES.includes(target), `${where}: no state ${target}`);
        if (guard !== undefined) assert.equal(typeof life.guards[guard], 'function', `${where}: no guard ${guard}`);
        for (const action of actions) assert.equal(typeof life.actions[action], 'function', `${where}: no action ${action}`);
      });
      // Only the last of a row may take every event: a transition after one without a guard is never taken.
      assert.ok(transitions.slice(0, -1).every(({ guard }) => guard !== undefined), `${state} on ${event}: a transition is never taken`);
    }
  }
  for (const { target, actions } of Object.values(READINESS).flatMap((row) => Object.values(row))) {
    assert.ok(Object.hasOwn(READINESS, target));
    for (const action of actions) assert.equal(typeof life.actions[action], 'function', `no action ${action}`);
  }
});

test('the table: every state is reached from loading, and from each a new run or the refusal is reached', () => {
  const next = (state) => Object.values(TRANSITIONS[state]).flatMap((row) => [].concat(row))
    .map(({ target }) => target ?? state);
  const reachable = (from) => {
    const seen = new Set([from]);
    for (const queue = [from]; queue.length > 0;) {
      for (const state of next(queue.shift())) {
        if (!seen.has(state)) {
          seen.add(state);
          queue.push(state);
        }
      }
    }
    return seen;
  };
  assert.deepEqual([...reachable(LOADING)].sort(), [...STATES].sort());
  for (const state of STATES) {
    const ahead = reachable(state);
    assert.ok(state === CANNOT_RUN || ahead.has(RUNNING), `from ${state} no new run`);
    assert.ok(ahead.has(CANNOT_RUN), `from ${state} no way to the refusal`);
  }
});

test('an event no table names is a mistake, not dropped', () => {
  assert.throws(() => page().life.send({ type: 'tick' }), /no such event: tick/);
});

test('the first run: its prompt, the keys once its frame is drawn, ready a frame after that', async () => {
  const p = page();
  assert.equal(p.life.state, LOADING);
  p.load();
  assert.deepEqual(p.did, [`state ${LOADING}`, `state ${RUNNING}`, 'begin 1', `show ${RUNNING}`]);
  p.write('Zadej a,b: ');
  const mark = p.did.length;
  p.read();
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
  p.read();
  const mark = p.did.length;
  p.frame();
  assert.deepEqual(p.since(mark), ['take keys'], 'while the frame with the prompt is drawn');
  p.frame();
  p.task();
  assert.deepEqual(p.since(mark + 1), ['ready', 'after prompt'], 'once the frame after it is drawn');
});

test('the status says what the program waits for, and a line sent goes to its read, echoed there', async () => {
  const p = await prompted();
  const mark = p.did.length;
  p.paste('3\n');
  assert.equal(await p.pending, '3\n');
  p.pending = p.read();
  assert.deepEqual(p.since(mark), ['perform insert "3\\n"', 'echo "3\\n"', 'say more']);
  p.key('4');  // the browser's to type
  p.terminal.line = '4';
  p.key('Enter');
  assert.equal(await p.pending, '4\n');
  p.write('x =  -1.33\n');
  p.read();
  assert.ok(p.did.includes('say enter'), p.did.join('\n'));
});

test('the page is idle only with nothing put off and the program waiting, or no run going on', async () => {
  const p = page();
  p.load();
  assert.equal(p.idle.at(-1), false, 'a run going on, its program not waiting');
  p.read();
  assert.equal(p.idle.at(-1), false, 'a frame put off');
  p.frame();
  p.task();
  p.frame();
  p.task();
  p.key('Shift');
  assert.equal(p.idle.at(-1), true, 'the program waits, nothing put off');
  await p.exit(0);
  assert.equal(p.idle.at(-1), false, 'the run ending');
  p.task();
  assert.equal(p.idle.at(-1), true, 'ended');
});

test('a run ends once, whole: the status at once, then in a task of its own what is heard, the focus, the end', async () => {
  const p = await prompted();
  const mark = p.did.length;
  await p.exit(0);
  assert.deepEqual(p.since(mark), [`state ${ENDING}`, 'over done', 'close input', 'say done', 'describe heard 1 done',
    `show ${ENDED}`]);
  assert.equal(p.life.state, ENDING);
  p.task();
  assert.deepEqual(p.since(mark + 6), [`state ${ENDED}`, 'focus again', 'ended done 0']);
  await p.exit(0, 1);  // the program's promise settling again changes nothing
  assert.equal(p.did.length, mark + 9);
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
    const p = await prompted();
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
  const p = await prompted();
  p.write(reports[0][0], 2);
  await p.exit(1);
  p.task();
  assert.ok(p.did.includes('say not a number'), p.did.join('\n'));
  assert.ok(p.did.includes('ended failed 1'), p.did.join('\n'));
});

// A line read for the numbers that cannot be numbers: the status says so as it is read and while the
// program waits for more, and, when the program's report says what it could not read, what it was.
const notNumbers = [
  ['3,4\n', 'a comma typed', 'a comma not read'],
  ['3, 4\n', 'a comma typed', 'a comma not read'],
  ['abc\n', 'letters typed', 'letters not read'],
  ['tři 4\n', 'letters typed', 'letters not read'],
];
for (const [line, typed, notRead] of notNumbers) {
  test(`${JSON.stringify(line)} read for the numbers: the status says at once what cannot work`, async () => {
    const p = await prompted();
    p.paste(line);
    await p.pending;
    assert.equal(p.did.filter((step) => step.startsWith('say')).pop(), `say ${typed}`, p.did.join('\n'));
    p.pending = p.read();
    assert.equal(p.did.filter((step) => step.startsWith('say')).pop(), `say ${typed}`, 'while it waits for more');
    p.write(reports[0][0], 2);
    await p.exit(1);
    p.task();
    assert.ok(p.did.includes(`say ${notRead}`), p.did.join('\n'));
  });
}

test('numbers, and whatever ends the run after its answer, say nothing of what cannot be numbers', async () => {
  const p = await prompted();
  p.paste('1e3 -2.5\n');
  await p.pending;
  p.write('x =  0.00\n');
  p.pending = p.read();
  assert.equal(p.did.filter((step) => step.startsWith('say')).pop(), 'say enter');
  p.paste('hotovo, konec\n');
  await p.pending;
  await p.exit(0);
  p.task();
  assert.ok(!p.did.some((step) => /typed|not read/.test(step)), p.did.join('\n'));
  assert.ok(p.did.includes('say done'));
});

// What the answer means, by the program's own words.
test('an answer of none or of every x says what it means', async () => {
  assert.equal(answerWords('Zadej a,b: Zadne reseni\r\n'), 'noSolution');
  assert.equal(answerWords('Zadej a,b: Nekonecne mnoho reseni\r\n'), 'allSolutions');
  assert.equal(answerWords('Zadej a,b: x =  -1.33\r\n'), 'done');
  assert.equal(answerWords(''), 'done');
  for (const [answer, said] of [['Zadne reseni\n', 'no solution'], ['Nekonecne mnoho reseni\n', 'all solutions']]) {
    const p = await prompted();
    p.write(answer);
    await p.exit(0);
    p.task();
    assert.ok(p.did.includes(`say ${said}`), p.did.join('\n'));
  }
});

// WebKit refuses WebAssembly under a host's policy only as the run makes its instance, once it has
// begun: the page cannot run the program, and says so, with no "Run again" that can only fail.
test('a refusal of WebAssembly once a run has begun takes the page to cannot-run', async () => {
  const p = page();
  p.load();
  const mark = p.did.length;
  await p.fail(new Error("Refused to create a WebAssembly object because 'unsafe-eval' is not an allowed source of script in the following Content Security Policy directive"));
  assert.equal(p.life.state, CANNOT_RUN);
  assert.deepEqual(p.since(mark), [`state ${CANNOT_RUN}`, `show ${CANNOT_RUN}`, 'close input', 'say refused', 'focus status']);
  p.frame();
  p.task();
  assert.ok(p.did.includes('ready'));
  p.press('again');
  p.key('5', { place: 'page' });
  assert.equal(p.life.runCount, 1, 'a run started');
});

test('the page cannot run the program, whatever it was doing: loading, running, ending or ended', async () => {
  const moments = [
    ['loading', () => page()],
    ['running', () => prompted()],
    ['ending', async () => {
      const p = await prompted();
      await p.exit(0);
      return p;
    }],
    ['ended', () => ended()],
  ];
  for (const [moment, make] of moments) {
    const p = await make();
    p.life.send({ type: 'cannot-run', text: 'no WebAssembly' });
    assert.equal(p.life.state, CANNOT_RUN, moment);
    p.frame();
    p.task();
    p.frame();
    p.task();
    assert.deepEqual(p.checks.wrongState, [], moment);
    assert.equal(p.checks.readies, 1, `${moment}: ready once`);
  }
});

test('"Run again" starts one run however often it is pressed, and only once the last has ended', async () => {
  const p = await prompted();
  p.press('again');  // while the run goes on
  await p.exit(0);
  p.press('again');  // while it ends
  assert.equal(p.life.runCount, 1);
  p.task();
  p.press('again');
  p.press('again');
  p.press('again');
  assert.equal(p.life.runCount, 2);
  assert.equal(p.did.filter((step) => step.startsWith('begin')).length, 2);
});

test('a click that is the second or third of a double or triple click never acts, on either button', async () => {
  const p = await prompted();
  // On Stop: the first click stops the run, the second and third land on "Run again" and start nothing.
  p.press('stop', 1);
  await p.settle();
  p.task();
  p.press('again', 2);
  p.press('again', 3);
  assert.equal(p.life.runCount, 1, 'a later click on Stop started a run');
  // On "Run again": the first starts a run, the second and third land on Stop, stop nothing and give
  // the keys back to the text box.
  p.press('again', 1);
  assert.equal(p.life.runCount, 2, 'the first click on "Run again" started no run');
  p.read();
  p.frame();
  p.task();
  const mark = p.did.length;
  p.terminal.hasFocus = false;
  p.press('stop', 2);
  p.press('stop', 3);
  assert.deepEqual(p.since(mark), ['take keys', 'take keys']);
  assert.equal(p.life.state, RUNNING);
  // One click on Stop, however soon after it showed, stops the run.
  p.press('stop', 1);
  assert.ok(p.since(mark).includes('interrupted'));
});

test('a run from "Run again": the keys at its prompt, the buttons a frame later, unless it has ended', async () => {
  const p = await ended();
  p.press('again');
  let mark = p.did.length;
  p.read();
  assert.deepEqual(p.since(mark), ['say numbers', 'take keys']);
  p.frame();
  p.task();
  assert.deepEqual(p.since(mark + 2), [`show ${RUNNING}`]);
  // Ended before the frame: what that run asked for never comes.
  await p.exit(0);
  p.task();
  p.press('again');
  p.read();
  await p.exit(1);
  mark = p.did.length;
  p.frame();
  p.task();
  assert.ok(!p.since(mark).includes(`show ${RUNNING}`), p.since(mark).join('\n'));
  assert.deepEqual(p.checks.wrongState, []);
});

test('keys go to the line being typed as line_editor.js says, and Ctrl+C interrupts', async () => {
  const p = await prompted();
  const mark = p.did.length;
  const typed = p.key('3');
  assert.equal(typed.prevented, false, 'a character is the browser\'s to put in');
  const enter = p.key('Enter');
  assert.ok(enter.prevented);
  p.key('c', { ctrlKey: true, code: 'KeyC' });
  assert.deepEqual(p.since(mark).slice(0, 2), ['perform enter', 'echo "\\n"']);
  assert.ok(p.since(mark).includes('interrupted'));
});

test('keys typed where nothing takes them go to the line: characters, Enter, Backspace, Ctrl+C', async () => {
  const p = await prompted();
  p.terminal.hasFocus = false;
  const mark = p.did.length;
  assert.ok(p.key('5', { place: 'page' }).prevented);
  assert.ok(p.key('7', { place: 'page', onControl: true }).prevented);
  assert.ok(p.key('Backspace', { place: 'page' }).prevented);
  assert.ok(!p.key(' ', { place: 'page', onControl: true }).prevented, 'Space on a button presses it');
  assert.ok(!p.key('Tab', { place: 'page' }).prevented);
  assert.ok(p.key('Enter', { place: 'page' }).prevented);
  assert.ok(p.since(mark)[0] === 'take keys', 'the text box took the keys');
  assert.deepEqual(p.since(mark).filter((step) => step.startsWith('perform')),
    ['perform insert "5"', 'perform insert "7"', `perform insert "${String.fromCharCode(0x7f)}"`, 'perform enter']);
  assert.equal(await p.pending, '5\n');
  p.read();
  p.key('c', { place: 'page', ctrlKey: true, code: 'KeyC' });
  assert.ok(p.did.includes('interrupted'), 'Ctrl+C on the page interrupted nothing');
});

test('keys typed while the program loads are kept for it, in order, and read as it starts', async () => {
  const p = page();
  assert.ok(p.key('1', { place: 'page' }).prevented);
  p.terminal.line += '2';  // the browser types it
  assert.ok(!p.key('2').prevented);
  assert.ok(p.key('Enter').prevented);
  p.load();
  assert.equal(await p.read(), '12\n');
});

test('after a run has ended, what is typed starts the next run and is its first input', async () => {
  const cases = [
    ['a character on "Run again"', (p) => p.key('5', { place: 'page', onControl: true }), ['begin 2', 'perform insert "5"']],
    ['a character on the page', (p) => p.key('5', { place: 'page' }), ['begin 2', 'perform insert "5"']],
    ['a character in the finished text box', (p) => p.key('-'), ['begin 2', 'perform insert "-"']],
    ['a paste', (p) => p.paste('3 4\n'), ['begin 2', 'perform insert "3 4\\n"']],
    ['Enter on the page, which only starts it', (p) => p.key('Enter', { place: 'page' }), ['begin 2']],
    ['Space on "Run again", which presses it', (p) => p.key(' ', { place: 'page', onControl: true }), []],
    ['Enter on "Run again", which presses it', (p) => p.key('Enter', { place: 'page', onControl: true }), []],
    ['Ctrl+C, a copy', (p) => p.key('c', { place: 'page', onControl: true, ctrlKey: true, code: 'KeyC' }), []],
  ];
  for (const [what, type, did] of cases) {
    const p = await ended();
    const mark = p.did.length;
    clock += 100;
    const event = type(p);
    assert.deepEqual(p.since(mark).filter((step) => step.startsWith('begin') || step.startsWith('perform')), did, what);
    assert.equal(event.prevented, did.length > 0, `${what}: prevented`);
  }
});

// A terminal's type-ahead: what a run has not read when it ends is the next run's.
test('two dialogues pasted at once: the first run reads its lines, the next the rest', async () => {
  const p = await prompted();
  p.paste('3 4\n\n5 6\n\n');
  assert.equal(await p.pending, '3 4\n');
  p.write('x =  -1.33\n');
  assert.equal(await p.read(), '\n');
  await p.exit(0);
  const mark = p.did.length;
  p.task();
  assert.equal(p.life.state, RUNNING, 'the next run did not start');
  assert.deepEqual(p.since(mark).filter((step) => !step.startsWith('state')), ['begin 2', `show ${RUNNING}`, 'take keys']);
  assert.equal(await p.read(), '5 6\n');
  assert.equal(await p.read(), '\n');
  await p.exit(0);
  p.task();
  assert.equal(p.life.state, ENDED);
  assert.ok(p.did.includes('describe heard 1 heard 2 done'), 'what is heard of the two runs');
  assert.equal(p.checks.focusMoves, 2, 'the focus moved more than to the text box and to "Run again"');
});

test('what was sent and not yet read shows before the line, in order, a screenful of it at most', async () => {
  const p = await prompted();
  p.paste('3 4\n\n5 6\n');
  assert.equal(await p.pending, '3 4\n');
  assert.equal(p.terminal.ahead, '\n5 6\n', 'after the first read');
  assert.equal(await p.read(), '\n');
  assert.equal(p.terminal.ahead, '5 6\n', 'after the second');
  await p.exit(0);
  p.task();
  assert.equal(await p.read(), '5 6\n');
  assert.equal(p.terminal.ahead, '', 'once all is read');
  p.paste('1 2\n'.repeat(1000));
  const shown = p.terminal.ahead;
  assert.equal(shown, `${'1 2\n'.repeat(24)}\u2026\n`, `a long paste shows its first lines and an ellipsis: ${JSON.stringify(shown.slice(0, 80))}`);
});

test('Enter and Backspace typed while a run ends are kept: the next run takes the line', async () => {
  const p = await prompted();
  await p.exit(0);
  assert.equal(p.life.state, ENDING);
  p.terminal.line = '5 6';  // typed by the browser into the text box
  assert.ok(p.key('Enter').prevented);
  p.task();
  assert.equal(p.life.state, RUNNING);
  assert.equal(await p.read(), '5 6\n');
});

test('runs in a row stop at RUNS_IN_A_ROW: the rest is shown as not used, and the status says how much', async () => {
  const p = await prompted();
  p.paste('1 2\n\n'.repeat(RUNS_IN_A_ROW + 1));
  for (let run = 1; run <= RUNS_IN_A_ROW; run++) {
    if (run > 1) assert.equal(await p.read(), '1 2\n');
    else assert.equal(await p.pending, '1 2\n');
    assert.equal(await p.read(), '\n');
    await p.exit(0);
    p.task();
  }
  assert.equal(p.life.state, ENDED);
  assert.equal(p.life.runCount, RUNS_IN_A_ROW);
  assert.ok(p.did.includes('unused "1 2\\n\\n"'), 'the lines not used');
  assert.ok(p.did.includes('say done 2 unused'), 'the status');
});

test('Stop drops what was typed ahead, shown as not used, and the status says so', async () => {
  const p = await prompted();
  p.paste('3,4\n5\n6 7\n');
  await p.pending;
  // Stopped while its program is busy, the rest of the lines waiting for its next read, which fails.
  p.press('stop', 1);
  p.read();
  await p.settle();
  p.task();
  assert.ok(p.did.includes('unused "5\\n6 7\\n"'), p.did.join('\n'));
  assert.ok(p.did.includes('say interrupted 2 unused'), p.did.join('\n'));
  assert.equal(p.life.state, ENDED);
});

test('a key held since before a run began gives it nothing until it is let go and pressed again', async () => {
  const p = await prompted();
  const pressed = clock;
  clock += 10;
  p.key('Enter', { pressedAt: pressed });
  await p.exit(0);
  assert.ok(p.key('Enter', { repeat: true, pressedAt: pressed }).prevented, 'a repeat while it ends');
  p.task();
  assert.equal(p.life.state, ENDED, 'a repeat started a run');
  clock += 10;
  assert.ok(p.key('Enter', { repeat: true, pressedAt: pressed, place: 'page', onControl: true }).prevented,
    'a repeat on "Run again"');
  assert.equal(p.life.runCount, 1);
  // Enter held on "Run again": the press starts a run; its repeats give the new run nothing.
  clock += 10;
  const again = clock;
  assert.ok(!p.key('Enter', { pressedAt: again, place: 'page', onControl: true }).prevented, 'the press');
  clock += 1;
  p.press('again');
  p.read();
  clock += 10;
  const mark = p.did.length;
  assert.ok(p.key('Enter', { repeat: true, pressedAt: again }).prevented, 'a repeat in the new run');
  assert.ok(p.key('3', { repeat: true, pressedAt: null }).prevented, 'a repeat of a key pressed elsewhere');
  assert.deepEqual(p.since(mark), []);
  // Pressed again, it is typed.
  assert.ok(p.key('Enter', { pressedAt: clock }).prevented);
  assert.equal(p.since(mark)[0], 'perform enter');
});

test('a click on the terminal gives the text box the keys while the program runs, and not once it has ended', async () => {
  const p = await prompted();
  p.terminal.hasFocus = false;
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

test('Save, once the run has ended, saves the screen as shown, and says where, once a click', async () => {
  const p = await ended();
  const mark = p.did.length;
  p.press('save', 1);
  p.press('save', 2);
  assert.deepEqual(p.since(mark), ['save "the screen"', 'say saved rovnice-today.txt', 'ended done 0',
    'describe save saved rovnice-today.txt']);
  assert.equal(p.life.state, ENDED, 'Save starts no run');
  assert.equal(p.life.runCount, 1);
});

test('Stop does nothing once the run has ended', async () => {
  const p = await prompted();
  await p.exit(0);
  p.press('stop', 1);
  p.task();
  p.press('stop', 1);
  assert.ok(!p.did.includes('interrupted'));
});

test('a page that cannot run the program says why, with the focus, and is ready a frame later', () => {
  const p = page();
  p.life.send({ type: 'cannot-run', text: 'no WebAssembly' });
  assert.deepEqual(p.did.slice(1), [`state ${CANNOT_RUN}`, `show ${CANNOT_RUN}`, 'close input', 'say no WebAssembly',
    'focus status']);
  p.frame();
  p.task();
  assert.deepEqual(p.since(6), ['ready']);
  p.load();
  p.press('again');
  assert.equal(p.life.runCount, 0, 'a run started');
});

// Random sequences of what may happen, in any order: keys, pastes, clicks and presses of either
// button (counted as a browser counts a double click's), the program reading, writing and
// exiting, frames and tasks.  After every event: one run at a time, every run over once, the focus
// moved at most once, nothing a left state asked for came, the page ready once at most.
test('random sequences of events keep the life\'s invariants', async (context) => {
  let fc;
  try {
    ({ default: fc } = await import('fast-check'));
  } catch {
    context.skip('fast-check is missing (tools/check-toolchain --browser installs it)');
    return;
  }
  const event = fc.oneof(
    fc.constantFrom('3', ' ', 'x').map((name) => ['key', name]),
    fc.constantFrom('Enter', 'Backspace').map((name) => ['key', name]),
    fc.constantFrom('page', 'textBox').map((place) => ['key', '5', place]),
    fc.constant(['ctrl-c']),
    fc.constantFrom('3 4\n', '3 4\n\n5 6\n\n', '1\n2\n').map((text) => ['paste', text]),
    fc.integer({ min: 0, max: 3 }).map((detail) => ['stop', detail]),
    fc.integer({ min: 0, max: 3 }).map((detail) => ['again', detail]),
    fc.integer({ min: 0, max: 3 }).map((detail) => ['save', detail]),
    fc.constant(['click']),
    fc.constant(['read']),
    fc.constant(['write']),
    fc.integer({ min: 0, max: 1 }).map((code) => ['exit', code]),
    fc.constant(['frame']),
    fc.constant(['task']),
    fc.constant(['cannot-run']),
  );
  await fc.assert(fc.asyncProperty(fc.array(event, { maxLength: 40 }), async (events) => {
    const p = page();
    p.load();
    for (const [kind, value, place] of events) {
      const moves = p.checks.focusMoves;
      const current = p.programs[p.programs.length - 1];
      if (kind === 'key') p.key(value, { place: place ?? 'textBox' });
      else if (kind === 'ctrl-c') p.key('c', { ctrlKey: true, code: 'KeyC' });
      else if (kind === 'paste') p.paste(value);
      else if (kind === 'stop' || kind === 'again' || kind === 'save') p.press(kind, value);
      else if (kind === 'click') p.click({});
      else if (kind === 'read' && p.life.context.run !== null && !p.life.context.run.lines.readerWaits) p.read();
      else if (kind === 'write' && current !== undefined) p.write('x');
      else if (kind === 'exit' && current !== undefined) await p.exit(value);
      else if (kind === 'frame') p.frame();
      else if (kind === 'task') p.task();
      else if (kind === 'cannot-run') p.life.send({ type: 'cannot-run', text: 'no' });
      await p.settle();
      assert.ok(p.checks.focusMoves - moves <= 1, `${kind} moved the focus ${p.checks.focusMoves - moves} times`);
      assert.deepEqual(p.checks.wrongState, [], 'what a left state asked for came');
      assert.ok(p.checks.readies <= 1, 'ready twice');
      const begun = p.did.filter((step) => step.startsWith('begin')).length;
      const over = [...p.checks.overs.values()];
      assert.ok(over.every((count) => count === 1), `a run was over ${JSON.stringify(over)} times`);
      assert.ok(begun - over.length <= 1, `${begun} runs begun, ${over.length} over: more than one at a time`);
      assert.equal(p.life.runCount, begun);
    }
  }), { seed: 57, numRuns: 300 });
});

test('a run interrupted says so, and its read fails as interrupted', async () => {
  const p = await prompted();
  p.key('c', { ctrlKey: true, code: 'KeyC' });
  const error = await p.pending;
  assert.equal(error.reason, INTERRUPTED);
});
