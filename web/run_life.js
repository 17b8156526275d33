// The page's life, and each run's, in one small state machine: everything that can change a run
// comes in through send(event), and a table says, for each state, which events it takes; what a
// state does not take is dropped there.  The page is 'loading' (the program not yet compiled), a
// run is 'running', then 'ending' (the program is done, and the page finishes the run), then 'ended'
// (another may start), or the page 'cannot-run' the program at all.  Each run has a number of its
// own, and whatever belongs to a run that is no longer the one going on (a late read, a frame or a
// task put off) does nothing.  Here alone it is decided where a key goes, what a click does, where
// the focus moves, and what is heard at a run's end; the terminal and the controls do as told.
//
// The events (what the page or the terminal saw, or a tick it asked for):
//   loaded { program }          the program can run: program(io) resolves with its exit code
//   cannot-run { text }         it cannot, as text says
//   wait { id, firstWait, kind }  the program waits for input (terminal.js)
//   exit { id, code | error }   the program is done
//   input { input }             a key, text or a paste (terminal.js): input is its description for
//                               line_editor.js, where it happened, and prevent()
//   click { onTerminal, selecting }  a click or tap on the page
//   stop { detail }, again { detail }  Stop or "Run again" pressed: detail is the click's count
//     (0 from the keyboard)
//   tick { id, what }           a frame or a task the life asked for has come
//
// What it drives is given to it: the terminal (terminal.js), the controls under it (page.js), the
// page's words, the scheduler (scheduler.js), and what the page does once ready.

import { actionFor } from './line_editor.js';
import { INTERRUPTED } from './terminal.js';

export const LOADING = 'loading';
export const RUNNING = 'running';
export const ENDING = 'ending';
export const ENDED = 'ended';
export const CANNOT_RUN = 'cannot-run';

// Each state's events, and the method that takes each.
const TRANSITIONS = {
  [LOADING]: { loaded: 'begin', 'cannot-run': 'refuse', input: 'typed', click: 'clicked' },
  [RUNNING]: { wait: 'waited', exit: 'exited', input: 'typed', click: 'clicked', stop: 'stopPressed', tick: 'ticked' },
  [ENDING]: { input: 'typedAhead', tick: 'ticked' },
  [ENDED]: { input: 'typedAfterEnd', again: 'againPressed', tick: 'ticked' },
  [CANNOT_RUN]: { tick: 'ticked' },
};

// A key that makes one character, and is not the input method's.
const isCharacter = (event) => event.type === 'keydown' && !event.ctrlKey && !event.altKey && !event.metaKey &&
  !event.composing && [...event.key].length === 1;

// Which words explain a failure report: "Exception KIND in module … at ADDRESS." then the message.
export function failureWords(report) {
  const [, kind = '', message = ''] = /^Exception (\w+) in module .* at [0-9A-F]{8}\.\r?\n(.*?)\r?\n/.exec(report) || [];
  if (kind === 'EInOutError' && message === 'Invalid numeric input.') return 'notANumber';
  if (kind === 'EOverflow' || kind === 'EInvalidOp') return 'tooLarge';
  return 'failed';
}

export class RunLife {
  // parts: { terminal, controls, words, scheduler, ready, afterPrompt, inFirstFrame }:
  //   controls: { state(state), idle(idle), show(state), say(text), describeAgain(nodes, text),
  //     focusAgain(), focusStatus(), ended(end) }: the page's state and whether it is idle, as the
  //     page shows them; which of Stop and "Run again" shows, as for a state; the status; the
  //     description "Run again" is heard with; the focus; and how the run ended, once it has ended
  //     whole;
  //   ready(): the page is ready for a screen reader to read (no longer busy);
  //   afterPrompt(): what waits until the first prompt is shown (the icon, keeping it offline);
  //   inFirstFrame: whether the first run's text box takes the keys in the frame that shows its
  //     prompt, before it is drawn, rather than once it is drawn.
  constructor(parts) {
    Object.assign(this, parts);
    this.state = LOADING;
    this.runs = 0;  // the number of the current run, and of runs so far
    this.since = 0;  // when the current run began, or ended: a key held since before gives it nothing
    this.typedAheadText = '';  // typed while a run was ending, for the next
    this.clickActed = null;  // the button whose click, the last, stopped or started a run
    this.wasReady = false;
    this.controls.state(LOADING);
    this.showIdle();
  }

  // An event, taken by the current state or dropped.  A key held since before the current run began
  // (or, after the end, before it ended) gives nothing, whatever the state that takes it.
  send(event) {
    const method = TRANSITIONS[this.state][event.type];
    if (method !== undefined) {
      if (event.type === 'input' && this.isHeldFromBefore(event.input)) event.input.prevent();
      else this[method](event);
    }
    this.showIdle();
  }

  // Whether the page is idle: nothing put off, and the program waiting for input or not running.
  showIdle() {
    const settled = this.state === ENDED || this.state === CANNOT_RUN ||
      (this.state === RUNNING && this.terminal.programWaits);
    this.controls.idle(settled && this.scheduler.idle);
  }

  // Asks for `what` to come back as a tick of the current run: in the frame about to be drawn
  // ('frame'), once it is drawn ('after frame'), or in a task of its own ('task').
  later(when, what) {
    const id = this.runs;
    const tick = () => this.send({ type: 'tick', id, what });
    if (when === 'frame') this.scheduler.inFrame(tick);
    else if (when === 'after frame') this.scheduler.afterFrame(tick);
    else this.scheduler.afterTask(tick);
  }

  // The program can be run: the first run starts.
  begin({ program }) {
    this.program = program;
    this.start();
  }

  // The page cannot run the program, as `text` says: the status says it and takes the focus.
  refuse({ text }) {
    this.enter(CANNOT_RUN);
    this.terminal.stopTaking();
    this.controls.show(CANNOT_RUN);
    this.controls.say(text);
    this.controls.focusStatus();
    this.later('after frame', 'ready unprompted');
  }

  // A new run: the first when the program is loaded, the next from "Run again" or a key after the
  // end.  Its program runs at once, up to its first read.
  start() {
    const id = ++this.runs;
    const first = id === 1;
    this.enter(RUNNING);
    this.since = performance.now();
    if (first) this.controls.show(RUNNING);  // else once the text box has the keys
    const io = this.terminal.beginRun(id);
    this.program(io).then((code) => this.send({ type: 'exit', id, code }),
      (error) => this.send({ type: 'exit', id, error }));
  }

  // The program waits for input: the status says what for.  At the first wait of a run its prompt
  // is written, and the text box's name.  The page's first run gives the text box the keys in the
  // frame that shows the prompt or once it is drawn (inFirstFrame; doc/platforms.md says why), and
  // is ready a frame later, once the browser has told a screen reader of the focus; a later run
  // gives them at once, and "Run again" hides a frame later, once the browser has told a screen
  // reader of the focus: told in one go that the button it has the focus on is gone and that the
  // text box has it, Orca finds the text box itself first and then does not say it.
  waited({ id, firstWait, kind }) {
    if (id !== this.runs) return;
    const { waitingForNumbers, waitingForEnter, waitingForMore } = this.words;
    this.controls.say(kind === 'numbers' ? waitingForNumbers : kind === 'enter' ? waitingForEnter : waitingForMore);
    if (!firstWait) return;
    if (id === 1) {
      this.later(this.inFirstFrame ? 'frame' : 'after frame', 'first keys');
    } else {
      this.terminal.takeKeys();
      this.later('after frame', 'show stop');
    }
  }

  // What was asked for has come, for the run it was asked for.
  ticked({ id, what }) {
    if (id !== this.runs) return;
    if (what === 'first keys' && this.state === RUNNING) {
      if (!this.terminal.hasFocus && isNothingFocused()) this.terminal.takeKeys();
      // Ready (no longer busy) a frame after that: a screen reader that sees a page finish loading
      // reads it from the top (Orca does) unless the focus is by then in a text field, and told in
      // the same frame as that the text box has the focus, Orca took the focus from the first and
      // then did not say it.
      this.later('after frame', 'ready');
    } else if (what === 'show stop' && this.state === RUNNING) {
      this.controls.show(RUNNING);
    } else if (what === 'ready') {
      this.becomeReady();
    } else if (what === 'ready unprompted') {
      this.becomeReady({ prompted: false });
    } else if (what === 'ended' && this.state === ENDING) {
      this.finishEnd();
    }
  }

  // The program is done: what it wrote last and not yet heard is heard with how the run ended, from
  // "Run again", which takes the focus in a task of its own: the key that ended the run (Enter)
  // would otherwise, in Firefox, go on to press it.
  exited({ id, code, error }) {
    if (id !== this.runs) return;
    this.enter(ENDING);
    this.since = performance.now();
    this.end = this.endWords({ code, error, report: this.terminal.errorWritten });
    const unheard = this.terminal.endRun(this.end);
    this.controls.say(this.end.text);
    this.controls.describeAgain(unheard, this.end.text);
    this.controls.show(ENDED);
    this.later('task', 'ended');
  }

  finishEnd() {
    this.enter(ENDED);
    this.since = performance.now();
    this.controls.focusAgain();
    this.controls.ended(this.end);
    this.becomeReady();
    // What was typed while the run was ending starts the next, as its first input.
    if (this.typedAheadText !== '') {
      const text = this.typedAheadText;
      this.typedAheadText = '';
      this.startWith(text);
    }
  }

  // A key, text or a paste while the program loads or runs: it goes to the line being typed, as
  // line_editor.js says, and, typed where nothing else takes keys (the page itself, a button's
  // character keys), it goes there as if the terminal had been clicked.
  typed({ input: event }) {
    if (event.place === 'page') {
      const text = this.textOf(event);
      if (text === null) return;
      event.prevent();
      this.terminal.takeKeys();
      this.terminal.perform({ kind: 'insert', text });
      return;
    }
    const action = actionFor(event, { place: event.place, accepting: true });
    if (action.kind === 'native') return;
    event.prevent();
    if (action.kind === 'interrupt') this.interrupt();
    else if (action.kind !== 'ignore') this.terminal.perform(action);
  }

  // Typed in the moment a run is ending: kept for the next run.
  typedAhead({ input: event }) {
    const text = this.textOf(event);
    if (text === null) return;
    event.prevent();
    this.typedAheadText += text;
  }

  // After a run has ended: what is typed (a character, a paste) starts the next run and is its first
  // input, but Space and Enter on a button, which press it; the screen still scrolls.
  typedAfterEnd({ input: event }) {
    const text = this.textOf(event);
    if (text !== null) {
      event.prevent();
      this.startWith(text);
      return;
    }
    const action = actionFor(event, { place: event.place === 'page' ? 'textBox' : event.place, accepting: false });
    if (action.kind === 'scroll') {
      event.prevent();
      this.terminal.perform(action);
    }
  }

  // The characters an event puts in: a key's own character, or a paste's text; null for anything
  // else, and for the keys that press a button.
  textOf(event) {
    if (event.type === 'paste') return typeof event.text === 'string' && event.text !== '' ? event.text : null;
    if (!isCharacter(event)) return null;
    if (event.onControl && event.key === ' ') return null;
    return event.key;
  }

  startWith(text) {
    this.start();
    if (this.state !== RUNNING) return;  // the program ended before its first read
    this.terminal.takeKeys();
    this.terminal.perform({ kind: 'insert', text });
  }

  // A repeat of a key pressed before the current run began (or, after the end, before it ended), or
  // pressed where the page did not see it.  A browser's clock may count whole milliseconds only
  // (Firefox): a key pressed in the millisecond the run began is the key that began it.
  isHeldFromBefore(event) {
    return event.type === 'keydown' && event.repeat && (event.pressedAt === null || event.pressedAt <= this.since);
  }

  // A click or tap on the terminal while the program takes input gives the text box the keys, where
  // the screen is scrolled to, unless it selected text to copy.
  clicked({ onTerminal, selecting }) {
    if (onTerminal && !selecting) this.terminal.takeKeys({ preventScroll: true });
  }

  // Stop: the run is interrupted, as by Ctrl+C.  The second click of a double click whose first
  // click started this run from "Run again" is not one: Stop stands where "Run again" stood; the
  // keys go back to the text box.
  stopPressed({ detail }) {
    const follows = detail > 1 && this.clickActed === 'again';
    this.clickActed = null;
    if (follows) {
      this.terminal.takeKeys({ preventScroll: true });
      return;
    }
    this.interrupt();
    if (detail > 0) this.clickActed = 'stop';
  }

  // "Run again": a new run.  The second click of a double click whose first click stopped the last
  // run is not one ("Run again" stands where Stop stood).
  againPressed({ detail }) {
    const follows = detail > 1 && this.clickActed === 'stop';
    this.clickActed = null;
    if (follows) return;
    this.start();
    if (detail > 0) this.clickActed = 'again';
  }

  interrupt() {
    this.terminal.interrupt();
  }

  // How a run ended, in the page's words, and as the tests read it: { text, kind, code }.  A failure
  // is told by what its report names: the program could not read a number, or a number was too
  // large for it (an overflow, or an invalid operation on infinity read as a number).
  endWords({ code, error, report = '' }) {
    if (error === undefined) {
      if (code === 0) return { text: this.words.done, kind: 'done', code };
      return { text: this.words[failureWords(report)], kind: 'failed', code };
    }
    if (error && error.reason === INTERRUPTED) return { text: this.words.interrupted, kind: 'interrupted', code: null };
    return { text: this.words.broke(error), kind: 'broke', code: null };
  }

  enter(state) {
    this.state = state;
    this.controls.state(state);
  }

  // The page is ready, once: no longer busy, and, where a run has shown its prompt or ended, what
  // waited for that.
  becomeReady({ prompted = true } = {}) {
    if (this.wasReady) return;
    this.wasReady = true;
    this.ready();
    if (prompted) this.afterPrompt();
  }
}

// Whether the focus is nowhere in particular: the page as loaded, not a control the reader chose.
function isNothingFocused() {
  const active = document.activeElement;
  return active === null || active === document.body || active === document.documentElement;
}
