// The page's life, and each run's, as one table: for each state, each event it takes, and for each
// the transitions tried in order, the first whose guard holds taken: { target, guard, actions }, as
// XState writes a transition.  What a state's row does not name it drops, in send(), the one entry.
// The page is 'loading' (the program not yet compiled), a run is 'running', then 'ending' (the
// program is done, the page finishes the run in a task of its own), then 'ended' (another may
// start), or the page 'cannot-run' the program at all.  Whatever a state asked for (a frame, a
// task) is cancelled as the page leaves that state.  Beside it, a region of its own: the page busy,
// then ready, once.
//
// The events (what the page, the terminal or the run saw, or what the life asked for):
//   loaded { program }            the program can run: program(io) resolves with its exit code
//   cannot-run { text }           it cannot, as text says
//   wait { firstWait, kind }      the current run's program waits for input (run.js)
//   exit { code | error }         the current run's program is done
//   input { input }               a key, text or a paste (terminal.js): its description for
//                                 line_editor.js, where it happened, and prevent()
//   click { onTerminal, selecting }  a click or tap on the page
//   stop { detail }, again { detail }, save { detail }  Stop, "Run again" or Save pressed: detail
//                                 is the click's count (0 from the keyboard)
//   prompt-frame, ready-frame, stop-frame, end-task  the frame or task the life asked for
//
// What it reads, its context: the program, the current run and how many there have been, the runs
// in a row that the last one's unread lines started (`chain`), what was typed ahead of any run, the
// last moment a run began or ended (a key held since before gives it nothing), and what is left
// unheard of the runs in a row.  What it drives is given to it: the terminal (terminal.js), the
// controls under it (page.js), the page's words and the scheduler (scheduler.js).
//
// Here alone it is decided where a key goes, what a click does, where the focus moves, and what is
// heard at a run's end; the terminal and the controls do as told.

import { isCharacterKey } from './characters.js';
import { actionFor } from './line_editor.js';
import { INTERRUPTED, Run } from './run.js';

export const LOADING = 'loading';
export const RUNNING = 'running';
export const ENDING = 'ending';
export const ENDED = 'ended';
export const CANNOT_RUN = 'cannot-run';
export const STATES = [LOADING, RUNNING, ENDING, ENDED, CANNOT_RUN];

// At most this many runs one after another from lines typed or pasted ahead: what is left beyond
// them is shown as not used.
export const RUNS_IN_A_ROW = 100;
// Of what was sent and not yet read, at most about this many characters, in at most this many lines
// (a screenful), show before the line: each run of a long paste lays out no more than that.
const TYPED_AHEAD_SHOWN = 2000;
const TYPED_AHEAD_LINES = 24;

const held = { guard: 'heldFromBefore', actions: ['drop'] };
const refused = { 'cannot-run': { target: CANNOT_RUN, actions: ['abandonRun', 'refuse'] } };

// The table.  A state takes the events its row names, and drops the others of EVENTS, which DROPPED
// lists for it.
export const TRANSITIONS = {
  [LOADING]: {
    loaded: { target: RUNNING, actions: ['keepProgram', 'startRun'] },
    input: [held, { actions: ['edit'] }],
    click: { actions: ['giveKeysOnTerminal'] },
    ...refused,
  },
  [RUNNING]: {
    wait: [
      { guard: 'firstPromptOfPage', actions: ['sayWaiting', 'askPromptFrame'] },
      { guard: 'firstPrompt', actions: ['sayWaiting', 'takeKeys', 'askStopFrame'] },
      { actions: ['sayWaiting'] },
    ],
    exit: [
      { guard: 'refusedByPolicy', target: CANNOT_RUN, actions: ['abandonRun', 'refuseWebAssembly'] },
      { target: ENDING, actions: ['closeRun', 'closeInput', 'leaveUnusedBeyondRow', 'sayEnd', 'showEnded', 'askEndTask'] },
    ],
    input: [held, { actions: ['edit'] }],
    click: { actions: ['giveKeysOnTerminal'] },
    stop: [{ guard: 'repeatedClick', actions: ['giveKeysBack'] }, { actions: ['interrupt'] }],
    'prompt-frame': { actions: ['takeKeysWhereNothingHasThem', 'askReadyFrame'] },
    'ready-frame': { actions: ['becomeReady'] },
    'stop-frame': { actions: ['showRunning'] },
    ...refused,
  },
  [ENDING]: {
    input: [held, { actions: ['editTypedAhead'] }],
    click: { actions: ['giveKeysOnTerminal'] },
    'end-task': [
      { guard: 'continuesInARow', target: RUNNING, actions: ['startNextInARow'] },
      { guard: 'typedAheadBeyondRow', target: ENDED, actions: ['leaveUnused', 'sayEnd', 'finishEnd'] },
      { target: ENDED, actions: ['finishEnd'] },
    ],
    ...refused,
  },
  [ENDED]: {
    input: [held, { guard: 'startsARun', target: RUNNING, actions: ['startRun', 'editNewRun'] },
      { guard: 'scrolls', actions: ['edit'] }],
    again: [{ guard: 'repeatedClick', actions: [] }, { target: RUNNING, actions: ['startRun'] }],
    save: [{ guard: 'repeatedClick', actions: [] }, { actions: ['saveRuns'] }],
    ...refused,
  },
  [CANNOT_RUN]: {
    'ready-frame': { actions: ['becomeReadyUnprompted'] },
  },
};
export const EVENTS = ['loaded', 'cannot-run', 'wait', 'exit', 'input', 'click', 'stop', 'again', 'save',
  'prompt-frame', 'ready-frame', 'stop-frame', 'end-task'];
// What each state drops: every event its row does not take.
export const DROPPED = {
  [LOADING]: ['wait', 'exit', 'stop', 'again', 'save', 'prompt-frame', 'ready-frame', 'stop-frame', 'end-task'],
  [RUNNING]: ['loaded', 'again', 'save', 'end-task'],
  [ENDING]: ['loaded', 'wait', 'exit', 'stop', 'again', 'save', 'prompt-frame', 'ready-frame', 'stop-frame'],
  [ENDED]: ['loaded', 'wait', 'exit', 'click', 'stop', 'prompt-frame', 'ready-frame', 'stop-frame', 'end-task'],
  [CANNOT_RUN]: ['loaded', 'cannot-run', 'wait', 'exit', 'input', 'click', 'stop', 'again', 'save',
    'prompt-frame', 'stop-frame', 'end-task'],
};

// The page busy, then ready, once: a region of its own.
export const READINESS = {
  busy: { ready: { target: 'ready', actions: ['announceReady'] } },
  ready: {},
};

// Which words explain a failure report: "Exception KIND in module … at ADDRESS." then the message.
export function failureWords(report) {
  const [, kind = '', message = ''] = /^Exception (\w+) in module .* at [0-9A-F]{8}\.\r?\n(.*?)\r?\n/.exec(report) || [];
  if (kind === 'EInOutError' && message === 'Invalid numeric input.') return 'notANumber';
  if (kind === 'EOverflow' || kind === 'EInvalidOp') return 'tooLarge';
  return 'failed';
}

// Which words say what an answer means: the program's own Czech, for none and for every x, and
// plainly done for a value of x.
export function answerWords(output) {
  if (output.indexOf('Nekonecne mnoho reseni') >= 0) return 'allSolutions';
  if (output.indexOf('Zadne reseni') >= 0) return 'noSolution';
  return 'done';
}

// Whether `error` is a browser refusing WebAssembly under a web host's own policy, which lets the
// page's script run but not compile a module (Chromium and Firefox refuse the compiling, WebKit
// the making of an instance, once the run has begun).
export const refusedByPolicy = (error) => /Content.Security.Policy|\bCSP\b/i.test(String(error && error.message));

export class RunLife {
  // parts: { terminal, controls, words, scheduler, ready, afterPrompt, inFirstFrame }:
  //   controls: { state(state), idle(idle), show(state), say(text), describeAgain(nodes, text),
  //     focusAgain(), focusStatus(), markEnd(end), save(text) }: the page's state and whether it is
  //     idle, as the page shows them; which buttons show, as for a state; the status; the
  //     description "Run again" is heard with; the focus; how the run ended, once it has ended
  //     whole; and a text saved as a file, whose name it returns;
  //   ready(): the page is ready for a screen reader to read (no longer busy);
  //   afterPrompt(): what waits until the first prompt is shown (the icon, keeping it offline);
  //   inFirstFrame: whether the first run's text box takes the keys in the frame that shows its
  //     prompt, before it is drawn, rather than once it is drawn.
  constructor(parts) {
    Object.assign(this, parts);
    this.state = LOADING;
    this.readiness = 'busy';
    this.context = {
      program: null,
      run: null,  // the current run, until it is over
      runCount: 0,
      chain: 0,  // runs in a row started by the last one's unread lines
      typedAhead: [],  // lines sent while no run took them, for the next
      since: 0,  // when the current run began, or the last ended
      end: null,  // how the last run ended: { text, kind, code }
      unheard: [],  // what the runs in a row wrote that was not heard
      unused: 0,  // lines typed ahead that no run read, at the last end
    };
    this.asked = [];  // what the current state asked for, to cancel as it is left
    this.controls.state(LOADING);
    this.showIdle();
  }

  get runCount() {
    return this.context.runCount;
  }

  // An event, taken by the current state's first transition whose guard holds, or dropped.
  send(event) {
    if (EVENTS.indexOf(event.type) < 0) throw new Error(`no such event: ${event.type}`);
    const row = TRANSITIONS[this.state][event.type];
    const transition = row === undefined ? undefined
      : [].concat(row).find(({ guard }) => guard === undefined || this.guards[guard].call(this, this.context, event));
    if (transition !== undefined) {
      const leaving = transition.target !== undefined && transition.target !== this.state;
      if (leaving) {
        for (const cancel of this.asked.splice(0)) cancel();
        this.state = transition.target;
        this.controls.state(this.state);
      }
      for (const action of transition.actions) this.actions[action].call(this, this.context, event);
    }
    this.showIdle();
  }

  // The readiness region's events.
  sendReadiness(type, event) {
    const transition = READINESS[this.readiness][type];
    if (transition === undefined) return;
    this.readiness = transition.target;
    for (const action of transition.actions) this.actions[action].call(this, this.context, event);
  }

  // Whether the page is idle: nothing put off, and the program waiting for input or not running.
  showIdle() {
    const { run } = this.context;
    const settled = this.state === ENDED || this.state === CANNOT_RUN ||
      (this.state === RUNNING && run !== null && run.programWaits);
    this.controls.idle(settled && this.scheduler.idle);
  }

  // Asks for the event `type` to come: in the frame about to be drawn ('frame'), once it is drawn
  // ('after frame'), or in a task of its own ('task'); cancelled if the state is left first.
  askFor(when, type) {
    const come = () => this.send({ type });
    const ask = { frame: 'inFrame', 'after frame': 'afterFrame', task: 'afterTask' }[when];
    this.asked.push(this.scheduler[ask](come));
  }

  // A key, text or a paste as line_editor.js says it, where the program takes input (loading,
  // running, ending): the line being typed is edited, what it sends goes to the run (or, where no
  // run takes it yet, waits for the next), Ctrl+C interrupts; typed where nothing else takes keys
  // (the page itself, a button's character keys), it goes there as if the terminal had been
  // clicked.
  editLine(event, accepting = true) {
    const { place } = event;
    const action = actionFor(event, { place, accepting });
    if (action.kind === 'native') return;
    // The Enter pressed on a dead key's pending accent is the browser's to put the accent in with;
    // the line goes once it has (terminal.js).
    if (!action.afterComposition) event.prevent();
    if (action.kind === 'ignore') return;
    if (action.kind === 'interrupt') return this.actions.interrupt.call(this, this.context, event);
    if (place !== 'textBox' && action.kind === 'insert') this.terminal.takeKeys();
    this.deliver(this.terminal.perform(action));
  }

  // Lines sent: the run's, where one takes input, else typed ahead for the next.
  deliver(lines) {
    if (lines.length === 0) return;
    const { run, typedAhead } = this.context;
    if (run !== null) run.send(lines);
    else for (const line of lines) typedAhead.push(line);
    this.showTypedAhead();
  }

  // What was sent and no program has begun to read shows after the last prompt, before the line being
  // typed, until a read takes it (terminal.js); its first TYPED_AHEAD_LINES lines, or about
  // TYPED_AHEAD_SHOWN characters, where it is more.
  showTypedAhead() {
    const { run, typedAhead } = this.context;
    const taken = run === null ? { texts: [], more: false } : run.untaken(TYPED_AHEAD_SHOWN);
    const texts = taken.texts;
    let more = taken.more;
    let length = texts.reduce((sum, text) => sum + text.length, 0);
    for (let at = 0; !more && at < typedAhead.length; at++) {
      if (length >= TYPED_AHEAD_SHOWN) more = true;
      else {
        texts.push(typedAhead[at]);
        length += typedAhead[at].length;
      }
    }
    let shown = '';
    let lines = 0;
    for (const text of texts) {
      if (lines >= TYPED_AHEAD_LINES) {
        more = true;
        break;
      }
      shown += text;
      lines += text.endsWith('\n') ? 1 : 0;
    }
    this.terminal.showTypedAhead(more ? `${shown}\u2026\n` : shown);
  }

  // A new run, its lines those typed ahead; its program runs at once, up to its first read.
  begin() {
    const context = this.context;
    const id = ++context.runCount;
    context.since = performance.now();
    const texts = context.typedAhead;
    context.typedAhead = [];
    const view = this.terminal.beginRun(id);
    const run = new Run(id, {
      texts,
      view: {
        write: view.write,
        echo: (text) => {
          view.echo(text);
          this.showTypedAhead();
          this.sayNotNumbers(run);
        },
      },
      onWait: (details) => this.send({ type: 'wait', ...details }),
      onExit: (outcome) => this.send({ type: 'exit', ...outcome }),
    });
    context.run = run;
    if (id === 1) this.controls.show(RUNNING);  // else once the text box has the keys
    this.showTypedAhead();
    run.start(context.program);
  }

  // How a run ended, in the page's words, and as the tests read it: { text, kind, code }.  A failure
  // is told by what its report names: the program could not read a number, or a number was too
  // large for it (an overflow, or an invalid operation on infinity read as a number).
  endWords({ code, error }, run) {
    const words = this.words;
    if (error === undefined) {
      if (code === 0) return { text: words[answerWords(run.output)], kind: 'done', code };
      const failure = failureWords(run.errorWritten);
      const read = failure === 'notANumber' && run.notNumbers !== null ? `${run.notNumbers}NotRead` : failure;
      return { text: words[read], kind: 'failed', code };
    }
    if (error && error.reason === INTERRUPTED) return { text: words.interrupted, kind: 'interrupted', code: null };
    return { text: words.broke(error), kind: 'broke', code: null };
  }

  // What the status says while the program waits for `kind`: where a line it read for the numbers
  // cannot be numbers (a comma, a letter), that, and the one way on, for nothing typed next can
  // mend it.
  waitingWords(kind) {
    const { run } = this.context;
    const words = this.words;
    if (kind === 'numbers') return words.waitingForNumbers;
    if (kind === 'enter') return words.waitingForEnter;
    return run !== null && run.notNumbers !== null ? words[`${run.notNumbers}Typed`] : words.waitingForMore;
  }

  // Said at once, as the program reads the line: what it cannot read in it.
  sayNotNumbers(run) {
    if (run.notNumbers === null || run.notNumbersSaid || run.over) return;
    run.notNumbersSaid = true;
    this.controls.say(this.words[`${run.notNumbers}Typed`]);
  }
}

// The guards: what each transition asks of the context and the event.
RunLife.prototype.guards = {
  // A repeat of a key pressed before the current run began (or, after the end, before it ended), or
  // pressed where the page did not see it.  A browser's clock may count whole milliseconds only
  // (Firefox): a key pressed in the millisecond the run began is the key that began it.
  heldFromBefore: (context, { input }) => input.type === 'keydown' && input.repeat &&
    (input.pressedAt === null || input.pressedAt <= context.since),
  firstPromptOfPage: (context, { firstWait }) => firstWait && context.runCount === 1,
  firstPrompt: (context, { firstWait }) => firstWait,
  refusedByPolicy: (context, { error }) => error !== undefined && refusedByPolicy(error),
  // A click the browser counts as the second (or third) of a double (or triple) click: it is part of
  // the first, which acted, whatever button it lands on.
  repeatedClick: (context, { detail }) => detail >= 2,
  // Lines the last run did not read, or a line being typed: the next run takes them, up to
  // RUNS_IN_A_ROW runs in a row.
  continuesInARow(context) {
    return this.hasTypedAhead() && context.chain < RUNS_IN_A_ROW - 1;
  },
  typedAheadBeyondRow(context) {
    return this.hasTypedAhead();
  },
  // After the end: a key that types or sends, a paste, where it would go to the line, starts the
  // next run (Space and Enter on a button press it instead).
  startsARun(context, { input }) {
    if (input.type === 'paste') return typeof input.text === 'string' && input.text !== '';
    if (input.onControl) return isCharacterKey(input) && input.key !== ' ';
    return isCharacterKey(input) || (input.type === 'keydown' && input.key === 'Enter' && !input.composing);
  },
  scrolls(context, { input }) {
    const place = input.place === 'page' ? 'textBox' : input.place;
    return actionFor(input, { place, accepting: false }).kind === 'scroll';
  },
};

RunLife.prototype.hasTypedAhead = function hasTypedAhead() {
  return this.context.typedAhead.length > 0 || this.terminal.lineValue !== '';
};

// The actions: what a transition does, in order.
RunLife.prototype.actions = {
  drop(context, { input }) {
    input.prevent();
  },
  keepProgram(context, { program }) {
    context.program = program;
  },
  // A run the page starts: the first when the program is loaded, the next from "Run again" or a key
  // after the end.
  startRun(context) {
    context.chain = 0;
    context.unheard = [];
    this.begin();
  },
  // The next run in a row, started by what the last one did not read: Stop shows at once, for its
  // program may read all it needs without waiting.
  startNextInARow(context) {
    context.chain++;
    this.begin();
    this.controls.show(RUNNING);
    this.terminal.takeKeys();
  },
  // What began a run from the end (a key, a paste) is its first input; Enter alone only began it.
  editNewRun(context, { input }) {
    input.prevent();
    this.terminal.takeKeys();
    if (input.type === 'keydown' && input.key === 'Enter') return;
    const text = input.type === 'paste' ? input.text : input.key;
    this.deliver(this.terminal.perform({ kind: 'insert', text }));
  },
  edit(context, { input }) {
    this.editLine(input, this.state !== ENDED);
  },
  // While a run ends its text box takes nothing itself: what is typed there goes into the line as
  // it would from the page, Enter and Backspace too, for the next run.
  editTypedAhead(context, { input }) {
    this.editLine(input.place === 'textBox' ? { ...input, place: 'page', onControl: false } : input);
  },
  // The second click of a double click that landed on Stop (the first started the run from "Run
  // again", which Stop took the place of) gives the keys back to the text box.
  giveKeysBack() {
    this.terminal.takeKeys({ preventScroll: true });
  },
  giveKeysOnTerminal(context, { onTerminal, selecting }) {
    if (onTerminal && !selecting) this.terminal.takeKeys({ preventScroll: true });
  },
  // The program waits for input: the status says what for, and what it wrote since it was last heard
  // is heard (terminal.js).
  sayWaiting(context, { firstWait, kind }) {
    const text = this.waitingWords(kind);
    this.controls.say(text);
    this.terminal.programWaits({ firstWait, said: kind === 'more' ? text : '' });
  },
  // The page's first run gives the text box the keys in the frame that shows the prompt or once it
  // is drawn (inFirstFrame; doc/platforms.md says why), and is ready a frame later, once the browser
  // has told a screen reader of the focus.
  askPromptFrame() {
    this.askFor(this.inFirstFrame ? 'frame' : 'after frame', 'prompt-frame');
  },
  // A later run gives the keys at once, and Stop shows a frame later, once the browser has told a
  // screen reader of the focus: told in one go that the button it has the focus on is gone and that
  // the text box has it, Orca finds the text box itself first and then does not say it.
  takeKeys() {
    this.terminal.takeKeys();
  },
  askStopFrame() {
    this.askFor('after frame', 'stop-frame');
  },
  showRunning() {
    this.controls.show(RUNNING);
  },
  // The first prompt is drawn: the text box takes the keys, unless a control the reader chose has
  // them.  Ready (no longer busy) a frame after that: a screen reader that sees a page finish
  // loading reads it from the top (Orca does) unless the focus is by then in a text field, and told
  // in the same frame as that the text box has the focus, Orca took the focus from the first and
  // then did not say it.
  takeKeysWhereNothingHasThem() {
    if (!this.terminal.hasFocus && isNothingFocused()) this.terminal.takeKeys();
  },
  askReadyFrame() {
    this.askFor('after frame', 'ready-frame');
  },
  becomeReady() {
    this.sendReadiness('ready', { prompted: true });
  },
  becomeReadyUnprompted() {
    this.sendReadiness('ready', { prompted: false });
  },
  // Ready: no longer busy, and, where a run has shown its prompt or ended, what waited for that.
  announceReady(context, { prompted }) {
    this.ready();
    if (prompted) this.afterPrompt();
  },
  // Stop, or Ctrl+C: the run is interrupted, as a terminal's Ctrl+C: the screen shows what was typed
  // and "^C", and what was typed ahead goes, shown as not used.
  interrupt(context) {
    const { run } = context;
    if (run === null || run.over) return;
    this.terminal.interrupted();
    this.showUnused(run.interrupt().concat(context.typedAhead.splice(0)));
    this.showTypedAhead();
  },
  // The program is done: the run is over, what it did not read is typed ahead for the next, and the
  // status says how it ended; what it wrote and was not heard is kept, with that of the runs before
  // it in a row.
  closeRun(context, outcome) {
    const { run } = context;
    context.typedAhead = run.finish().concat(context.typedAhead);
    context.run = null;
    context.since = performance.now();
    context.end = this.endWords(outcome, run);
    context.unheard.push(this.terminal.runOver(context.end));
  },
  // How the run ended, and how many lines typed ahead were not used, in the status and in what "Run
  // again" is heard with, as the run ends: a description that changes as the button takes the focus
  // is heard twice (Chromium).  What the runs in a row before it left unheard is heard with it.
  sayEnd(context) {
    const text = context.unused > 0 ? [context.end.text, this.words.unused(context.unused)] : context.end.text;
    this.controls.say(text);
    this.controls.describeAgain(this.terminal.heardOfRuns(context.unheard), text);
  },
  // The last of RUNS_IN_A_ROW runs in a row has ended: what is left typed ahead is not used.
  leaveUnusedBeyondRow(context) {
    if (context.chain >= RUNS_IN_A_ROW - 1 && this.hasTypedAhead()) this.actions.leaveUnused.call(this, context);
  },
  // The text box takes nothing more, and "Run again" shows, a task before it takes the focus.
  closeInput() {
    this.terminal.closeInput();
  },
  showEnded() {
    this.controls.show(ENDED);
  },
  askEndTask() {
    this.askFor('task', 'end-task');
  },
  // The run ends whole: "Run again" takes the focus in a task of its own (the key that ended the run,
  // Enter, would otherwise, in Firefox, go on to press it), and is heard with how it ended.
  finishEnd(context) {
    context.unheard = [];
    context.unused = 0;
    this.controls.focusAgain();
    this.controls.markEnd(context.end);
    this.sendReadiness('ready', { prompted: true });
  },
  // Beyond RUNS_IN_A_ROW: what is left of what was typed ahead is shown as not used.
  leaveUnused(context) {
    const line = this.terminal.takeLine();
    this.showUnused(context.typedAhead.splice(0).concat(line === '' ? [] : [line]));
    this.showTypedAhead();
  },
  // Save: the runs as the screen shows them go into a file; the status says which, and so does what a
  // screen reader hears at once (page.js).
  saveRuns(context) {
    const text = this.words.saved(this.controls.save(this.terminal.shownText()));
    this.controls.say(text);
    this.controls.markEnd(context.end);
    this.controls.describeSave(text);
  },
  // Whatever goes on stops, and the page cannot run the program, as `text` says: the status says it
  // and takes the focus.
  abandonRun(context) {
    if (context.run !== null) context.run.finish();
    context.run = null;
  },
  refuse(context, { text }) {
    this.controls.show(CANNOT_RUN);
    this.terminal.closeInput();
    this.controls.say(text);
    this.controls.focusStatus();
    this.askFor('after frame', 'ready-frame');
  },
  refuseWebAssembly(context) {
    this.actions.refuse.call(this, context, { text: this.words.wasmRefused });
  },
};

// Lines typed ahead that no run will read: on the screen as not used, counted for the status.
RunLife.prototype.showUnused = function showUnused(texts) {
  const text = texts.join('');
  if (text === '') return;
  this.context.unused += Math.max(1, (text.match(/\n/g) || []).length + (text.endsWith('\n') ? 0 : 1));
  this.terminal.showUnused(text);
};

// Whether the focus is nowhere in particular: the page as loaded, not a control the reader chose.
function isNothingFocused() {
  const active = document.activeElement;
  return active === null || active === document.body || active === document.documentElement;
}
