// The page's life, and each run's, in one small state machine: the page is 'loading' (the program
// not yet compiled), a run is 'running', then 'ending' (the program is done, and the page finishes
// the run), then 'ended' (another may start), or the page 'cannot-run' the program at all.  Each
// run has a number of its own, and whatever belongs to a run that is no longer the one going on (a
// late read, a click, a frame or a task put off) does nothing.  "Run again" starts exactly one run
// however often it is pressed; Stop and Ctrl+C end the run as a terminal's interrupt does; however
// a run ends, the page ends ready, not busy, and kept for use offline.  Here alone the focus moves,
// and what is heard at a run's end is decided.
//
// What it drives is given to it: the terminal (terminal.js), the controls under it (page.js), the
// program (run(io) resolves with its exit code), the page's words, when work is put off
// (afterTask, afterFrame), and what the page does once ready.

import { INTERRUPTED } from './terminal.js';

export const LOADING = 'loading';
export const RUNNING = 'running';
export const ENDING = 'ending';
export const ENDED = 'ended';
export const CANNOT_RUN = 'cannot-run';

export class RunLife {
  // parts: { terminal, controls, program, words, afterTask, afterFrame, ready, afterPrompt }:
  //   controls: { state(state), show(state), say(text), describe(nodes, text), focusAgain(),
  //     focusStatus(), ended(end) }: the page's state as the page shows it; which of Stop and "Run
  //     again" shows, as for a state; the status; the description "Run again" is heard with; the
  //     focus; and how the run ended, once it has ended whole;
  //   program(io): runs the program on the run's streams; resolves with its exit code;
  //   ready(): the page is ready for a screen reader to read (no longer busy);
  //   afterPrompt(): what waits until the first prompt is shown (the icon, keeping it offline);
  //   inFirstFrame(then), optional: runs `then` in the frame about to be drawn, before it is drawn,
  //     where the first run's text box is to take the keys in the frame that shows its prompt.
  constructor(parts) {
    Object.assign(this, parts);
    this.state = LOADING;
    this.runs = 0;  // the number of the current run, and of runs so far
    this.firstRun = true;
    this.wasReady = false;
    this.terminal.on('wait', (details) => this.waiting(details));
    this.terminal.on('interrupt', () => this.stop());
  }

  // The program can be run: the first run starts.
  loaded(program) {
    if (this.state !== LOADING) return;
    this.program = program;
    this.start();
  }

  // The page cannot run the program, as `text` says: the status says it and takes the focus.
  cannotRun(text) {
    if (this.state !== LOADING) return;
    this.enter(CANNOT_RUN);
    this.terminal.stopTaking();
    this.controls.show(CANNOT_RUN);
    this.controls.say(text);
    this.controls.focusStatus();
    this.afterFrame(() => this.becomeReady({ prompted: false }));
  }

  // "Run again": a new run, only once the last one has ended.
  again() {
    if (this.state !== ENDED) return;
    this.firstRun = false;
    this.start();
  }

  // Stop, or Ctrl+C: the run is interrupted, and ends.
  stop() {
    if (this.state === RUNNING) this.terminal.interrupt();
  }

  // A click that did not mean to stop the run (page.js): the keys go back to the text box.
  keysBack() {
    if (this.state === RUNNING) this.terminal.takeKeys({ preventScroll: true });
  }

  start() {
    const id = ++this.runs;
    this.enter(RUNNING);
    if (this.firstRun) this.controls.show(RUNNING);  // else once the text box has the keys
    const io = this.terminal.beginRun(id);
    this.program(io).then((code) => this.ended(id, { code }), (error) => this.ended(id, { error }));
  }

  // The program waits for input (terminal.js's 'wait'): the status says what it waits for.  At the
  // first wait of a run its prompt is written, and the text box's name.  The page's first run gives
  // the text box the keys once the frame that shows the prompt is drawn, which a browser's setting
  // up of a text field's editing would hold up (doc/performance.md), or, with `inFirstFrame`, in
  // that frame; a run from "Run again" gives them at once, and "Run again" hides a frame later,
  // once the browser has told a screen reader of the focus: told in one go that the button it has
  // the focus on is gone and that the text box has it, Orca finds the text box itself first and
  // then does not say it.
  waiting({ id, first, wrote }) {
    if (!this.isGoing(id)) return;
    const { waitingForNumbers, waitingForEnter, waitingForMore } = this.words;
    this.controls.say(first ? waitingForNumbers : wrote ? waitingForEnter : waitingForMore);
    if (!first) return;
    if (this.firstRun) {
      const whenPromptDrawn = this.inFirstFrame !== undefined ? this.inFirstFrame : this.afterFrame;
      whenPromptDrawn(() => {
        if (!this.isGoing(id)) return;
        if (!this.terminal.hasFocus && isNothingFocused()) this.terminal.takeKeys();
        // Ready (no longer busy) a frame after that: a screen reader that sees a page finish loading
        // reads it from the top (Orca does) unless the focus is by then in a text field, and told
        // in the same frame as that the text box has the focus, Orca took the focus from the first
        // and then did not say it.
        this.afterFrame(() => this.becomeReady());
      });
    } else {
      this.terminal.takeKeys();
      this.afterFrame(() => {
        if (this.isGoing(id)) this.controls.show(RUNNING);
      });
    }
  }

  // The program is done, as `outcome` says ({ code } or { error }): what it wrote last and not yet
  // heard is heard with how the run ended, from "Run again", which takes the focus in a task of its
  // own: the key that ended the run (Enter) would otherwise, in Firefox, go on to press it.
  ended(id, outcome) {
    if (!this.isGoing(id)) return;
    this.enter(ENDING);
    const end = this.endWords(outcome);
    const unheard = this.terminal.endRun(end);
    this.controls.say(end.text);
    this.controls.describe(unheard, end.text);
    this.controls.show(ENDED);
    this.afterTask(() => {
      if (id !== this.runs || this.state !== ENDING) return;
      this.enter(ENDED);
      this.controls.focusAgain();
      this.controls.ended(end);
      this.becomeReady();
    });
  }

  // How a run ended, in the page's words, and as the tests read it: { text, kind, code }.
  endWords({ code, error }) {
    if (error === undefined) {
      return { text: code === 0 ? this.words.done : this.words.failed, kind: code === 0 ? 'done' : 'failed', code };
    }
    if (error && error.reason === INTERRUPTED) return { text: this.words.interrupted, kind: 'interrupted', code: null };
    return { text: this.words.broke(error), kind: 'broke', code: null };
  }

  isGoing(id) {
    return this.state === RUNNING && id === this.runs;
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
