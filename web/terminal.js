// The terminal the program runs in: for each run, its three streams as the program sees them (a read
// takes one line, sent by Enter or by Ctrl+D), the line being typed, the screen, and what a screen
// reader hears of it.  The line being typed is the value of a text box that stands where the cursor
// is, after the screen in the page's order and outside its log: the browser edits it as any text
// field, and a screen reader reads it (and shows it on a braille display) as one.  The lines sent
// wait in sent_lines.js for the program's reads, the screen (screen.js) shows every run, and
// heard_output.js says what the program wrote, once.
//
// It knows nothing of the page around it, nor whether a run goes on: it tells its host what happened
// through events, and does what the host tells it.  Its events:
//   'input': a key pressed, text about to go in, or a paste, where it happened ('textBox', 'screen',
//     or 'page', outside the terminal while nothing that takes text has the focus), described for
//     line_editor.js; the host calls prevent() on what it acts on;
//   'click': a click or tap on the page, and whether it was on the terminal and selected nothing;
//   'wait': the program waits for input, with no line sent ahead: { id, firstWait, kind }, kind
//     'numbers' while it has read nothing, 'enter' once it wrote since its last read, else 'more'.
// on() returns what takes the listener away again; dispose() takes away everything the terminal
// added to the page's document and elements.
import { applyText } from './line_editor.js';
import { Disposables } from './dom.js';
import { HeardOutput } from './heard_output.js';
import { Screen } from './screen.js';
import { SentLines } from './sent_lines.js';
import { plainText } from './texts.js';

// Why a read fails once the run it was for is over: interrupted (Ctrl+C, Stop), or finished.
export const INTERRUPTED = 'interrupted';
export const FINISHED = 'finished';
const runOverError = (reason) => Object.assign(new Error(`the run was ${reason}`), { reason });

// What, outside the terminal, takes text typed into it, and what takes keys of its own (a button
// takes Space and Enter).
const TEXT_FIELDS = 'input, select, textarea, [contenteditable]';
const CONTROLS = `button, a[href], summary, ${TEXT_FIELDS}`;

export class Terminal {
  // elements: { terminal, screen, log, line, textBoxTemplate, textBoxName, liveOutput }: the
  // terminal, its scrolling screen, the log in it, the line being typed after the log, the template
  // of the text box, what names the text box, and the live region (heard_output.js).
  // options: { words: { errorOutput, earlierRun, waitingForMore }, language, scheduler }: the
  // page's words a screen reader hears, in the page's language, and what puts work off
  // (scheduler.js).
  constructor(elements, { words, language, scheduler }) {
    this.elements = elements;
    this.words = words;
    this.disposables = new Disposables();
    this.screen = new Screen({ screen: elements.screen, log: elements.log, line: elements.line },
      { errorLabel: words.errorOutput, earlierRun: words.earlierRun, language, scheduler,
        onFrame: () => this.placeTextBox() });
    this.heard = new HeardOutput({ textBoxName: elements.textBoxName, liveOutput: elements.liveOutput },
      { errorLabel: words.errorOutput, language });
    this.listeners = { input: [], click: [], wait: [] };
    this.run = null;  // the current run's streams: { id, lines, waits, reads, wrote, over }
    // What is typed before the first run waits for it, as a terminal keeps what is typed ahead.
    this.lines = new SentLines();
    this.keysDown = new Map();  // each key held down on the page, and since when
    this.composed = false;  // an input method's composition has just ended
    this.boxListeners = null;
    this.textBox = this.freshTextBox();

    const listen = (target, type, listener, options) => this.disposables.listen(target, type, listener, options);
    // Which keys are held, and since when, wherever they are pressed and let go: a key held since
    // before a run began gives it nothing.
    listen(document, 'keydown', (event) => {
      if (!event.repeat) this.keysDown.set(event.key, performance.now());
    }, true);
    listen(document, 'keyup', (event) => this.keysDown.delete(event.key), true);
    listen(window, 'blur', () => this.keysDown.clear());
    // The screen's own keys, not those of the text box.
    listen(elements.screen, 'keydown', (event) => {
      if (event.target === elements.screen) this.report(event, 'screen');
    });
    // Keys and pastes where nothing of the terminal's or the page's takes them: the body, the heading
    // or the introduction clicked, a button (which takes only its own keys).
    const onPage = (event) => {
      if (elements.terminal.contains(event.target)) return;
      const target = event.target instanceof Element ? event.target : null;
      if (target !== null && target.closest(TEXT_FIELDS) !== null) return;
      this.report(event, 'page', { onControl: target !== null && target.closest(CONTROLS) !== null });
    };
    listen(document, 'keydown', onPage);
    listen(document, 'paste', onPage);
    listen(document, 'selectionchange', () => {
      if (document.activeElement === this.textBox) this.showLine();
    });
    // A click or tap on the page; on the terminal, unless it selected text to copy, the host may
    // give the text box the focus (and a phone its keyboard).  Listened for on the document: a
    // listener on the terminal would make a browser call every line of it "clickable" to a screen
    // reader.
    // Whether it selected text is known once the click is done: a click inside a selection (after
    // Ctrl+A) clears it only after its event.
    listen(document, 'click', (event) => {
      const onTerminal = elements.terminal.contains(event.target);
      scheduler.afterTask(() => this.emit('click', { onTerminal, selecting: !document.getSelection().isCollapsed }));
    });
    // A copy of part of the screen holds what it shows, as its text reads: the browser's own copy
    // would break the line where the log's elements end (Firefox).  The labels only a screen reader
    // reads are left out; a copy that goes beyond the screen is the browser's own, which leaves out
    // what the eye does not see (web/style.css).
    listen(document, 'copy', (event) => {
      const selection = document.getSelection();
      if (selection.rangeCount === 0 || selection.isCollapsed || !event.clipboardData) return;
      const range = selection.getRangeAt(0);
      if (!elements.screen.contains(range.commonAncestorContainer)) return;
      const copy = range.cloneContents();
      for (const label of copy.querySelectorAll('.label')) label.parentNode.removeChild(label);
      event.clipboardData.setData('text/plain', copy.textContent);
      event.preventDefault();
    });
    // A window made smaller or larger, a phone turned, the page zoomed, the status taller or
    // shorter: the screen keeps its end in view, and the line being typed with it.
    const resized = () => this.screen.resized();
    listen(window, 'resize', resized);
    if (window.visualViewport) listen(window.visualViewport, 'resize', resized);
    if (typeof ResizeObserver === 'function') {
      const observer = new ResizeObserver(resized);
      observer.observe(elements.screen);
      this.disposables.add(() => observer.disconnect());
    }
  }

  // Calls `listener(details)` at each such event; returns what takes it away again.
  on(name, listener) {
    this.listeners[name].push(listener);
    return this.disposables.add(() => {
      const at = this.listeners[name].indexOf(listener);
      if (at >= 0) this.listeners[name].splice(at, 1);
    });
  }

  emit(name, details) {
    for (const listener of this.listeners[name].slice()) listener(details);
  }

  // Everything the terminal added to the page's document, its elements and its text box goes.
  dispose() {
    this.disposables.dispose();
    if (this.boxListeners !== null) this.boxListeners.dispose();
    this.screen.dispose();
  }

  // A new run, `id`, below the last: returns its streams for the program, { read(limit),
  // write(stream, bytes) }, which do nothing once the run is over.  Keys typed before the first run
  // wait for it.
  beginRun(id) {
    if (this.lines.closedBy !== null) {
      // A fresh text box for the run: the browser's undo history keeps every edit made in a text
      // box while it is in the page, and a run needs none of the last one's.
      const box = this.freshTextBox();
      if (this.textBox.isConnected) this.textBox.parentNode.replaceChild(box, this.textBox);
      this.textBox = box;
      this.lines = new SentLines();
      this.screen.beginRun();
    }
    const run = { id, lines: this.lines, waits: 0, reads: 0, wrote: false, over: false, errorWritten: '' };
    this.run = run;
    this.screen.numberRun(id);
    this.textBox.readOnly = false;
    this.elements.terminal.classList.remove('ended');
    this.heard.beginRun();
    return {
      read: (limit) => this.read(run, limit),
      write: (stream, bytes) => {
        if (this.run !== run || run.over) return;
        const text = this.screen.write(stream, bytes);
        if (text !== '') run.wrote = true;
        if (stream === 2) run.errorWritten += text;
        this.heard.wrote(stream, text);
      },
    };
  }

  // The program's read of standard input: at most `limit` bytes of the next line sent.  When no
  // line waits for it, it waits for input now: what the program wrote since it was last heard is
  // heard, and the host is told.
  read(run, limit) {
    if (this.run !== run) return Promise.reject(runOverError(FINISHED));
    if (!run.lines.hasLine && run.lines.closedBy === null) {
      const kind = run.reads === 0 ? 'numbers' : run.wrote ? 'enter' : 'more';
      const details = { id: run.id, firstWait: run.waits === 0, kind };
      run.waits++;
      const terminalHasFocus = this.elements.terminal.contains(document.activeElement);
      this.heard.waiting(terminalHasFocus, details.firstWait || kind === 'enter' ? '' : plainText(this.words.waitingForMore));
      this.emit('wait', details);
    }
    run.wrote = false;
    return run.lines.read(limit).then((bytes) => {
      run.reads++;
      return bytes;
    });
  }

  // What the run going on, or the last, wrote to standard error: its failure report, if any.
  get errorWritten() {
    return this.run === null ? '' : this.run.errorWritten;
  }

  // Whether the program waits for a line that has not been sent.
  get programWaits() {
    return this.run !== null && this.run.lines.waits;
  }

  // Interrupts the program, as a terminal's Ctrl+C: the screen shows what was typed and "^C", the
  // read that waits fails, which ends the run, and nothing the program writes after shows.
  interrupt() {
    const run = this.run;
    if (run === null || run.over) return;
    run.over = true;
    const typed = this.textBox.value;
    this.setLine('', 0);
    this.screen.interrupted(typed);
    run.lines.close(runOverError(INTERRUPTED));
  }

  // The run has ended, as `end` says ({ kind, code }): the text box takes nothing more, and what the
  // program wrote since it was last heard is returned, as nodes, for the host to say with how the
  // run ended.
  endRun(end) {
    this.screen.endRun(end);
    this.stopTaking();
    return this.heard.ended();
  }

  // The text box takes nothing more, and leaves the Tab order; what was sent and not read is
  // dropped.
  stopTaking() {
    if (this.run !== null) {
      this.run.over = true;
      this.run.lines.close(runOverError(FINISHED));
    }
    this.run = null;
    this.setLine('', 0);
    this.textBox.readOnly = true;
    this.textBox.tabIndex = -1;
    this.elements.terminal.classList.add('ended');
  }

  // Whether the terminal has the focus: the text box or the screen.
  get hasFocus() {
    return this.elements.terminal.contains(document.activeElement);
  }

  // The text box in the page, after the screen, and with the focus.  It goes into the page only when
  // it first takes the keys, so that it costs nothing before the program's prompt is drawn.
  takeKeys({ preventScroll = false } = {}) {
    if (!this.textBox.isConnected) {
      this.elements.terminal.appendChild(this.textBox);
      this.placeTextBox();
    }
    this.textBox.focus({ preventScroll });
  }

  // The text box stands over the cursor, within the terminal: an input method shows its window there,
  // and a browser that brings the box into view brings the line being typed with it.
  placeTextBox() {
    const box = this.textBox;
    if (!box.isConnected) return;
    const terminal = this.elements.terminal.getBoundingClientRect();
    const cursor = this.elements.line.querySelector('.cursor').getBoundingClientRect();
    const top = Math.max(0, Math.min(cursor.top - terminal.top, terminal.height - cursor.height));
    const left = Math.max(0, Math.min(cursor.left - terminal.left, terminal.width - 1));
    const moved = `translate(${Math.round(left)}px, ${Math.round(top)}px)`;
    if (box.style.transform !== moved) box.style.transform = moved;
    // A text field that has the keys stays in view as the line it types moves (the answer pushes it
    // down, the window is made smaller): the browser keeps it there as it is typed into, not as it
    // is moved.
    if (document.activeElement === box) box.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  freshTextBox() {
    if (this.boxListeners !== null) this.boxListeners.dispose();
    this.boxListeners = new Disposables();
    const box = this.elements.textBoxTemplate.content.firstElementChild.cloneNode(true);
    const listen = (type, listener) => this.boxListeners.listen(box, type, listener);
    for (const type of ['keydown', 'beforeinput', 'paste']) listen(type, (event) => this.report(event, 'textBox'));
    // What the browser did to the line, or where it moved the caret: the screen shows it.
    listen('input', () => this.showLine());
    listen('keyup', () => {
      this.composed = false;
      this.showLine();
    });
    listen('compositionend', () => {
      this.composed = true;
    });
    return box;
  }

  showLine() {
    this.screen.showLine(this.textBox.value, this.textBox.selectionStart);
  }

  setLine(value, at) {
    const box = this.textBox;
    // Set only when it changes: setting a text box's value moves its caret, which a screen reader
    // follows, to a text box that may no longer have the focus.
    if (box.value !== value) box.value = value;
    if (document.activeElement === box) box.setSelectionRange(at, at);
    this.screen.showLine(value, at);
  }

  // Lines (or pieces sent by Ctrl+D) to the program, echoed as one: a paste of many lines changes
  // the screen once.
  send(pieces) {
    this.screen.sent(pieces.join(''));
    this.heard.lineSent();
    pieces.forEach((piece) => this.lines.send(piece));
  }

  // Does what line_editor.js decided: sends the line or the end of input, puts text in at the caret,
  // scrolls the screen, or, from the screen, gives the text box the keys first.  (An interrupt is
  // the host's to decide.)
  perform(action) {
    const box = this.textBox;
    if (action.kind === 'enter' || action.kind === 'end-of-input') {
      const line = box.value;
      this.setLine('', 0);
      this.send([action.kind === 'enter' ? `${line}\n` : line]);
    } else if (action.kind === 'insert') {
      const start = document.activeElement === box ? box.selectionStart : box.value.length;
      const end = document.activeElement === box ? box.selectionEnd : box.value.length;
      const typed = applyText(box.value, start, end, action.text);
      this.setLine(typed.value, typed.caret);
      if (typed.sent.length > 0) this.send(typed.sent);
    } else if (action.kind === 'scroll') {
      this.screen.scroll(action);
    } else if (action.kind === 'to-line') {
      this.takeKeys({ preventScroll: true });
      const at = this.textBox.value.length;
      this.textBox.setSelectionRange(at, at);
      this.perform(action.then);
    }
  }

  // The host is told of an event on the 'textBox', the 'screen' or the 'page'.
  report(event, place, more = {}) {
    this.emit('input', { ...this.described(event), place, ...more, prevent: () => event.preventDefault() });
  }

  // A plain description of an event, for line_editor.js and the host.
  described(event) {
    const box = this.textBox;
    const composed = this.composed;
    if (event.type === 'keydown') this.composed = false;
    const key = typeof event.key === 'string' ? event.key : '';
    return {
      type: event.type,
      key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      altKey: event.altKey,
      metaKey: event.metaKey,
      repeat: event.repeat === true,
      // When the key held now was pressed (performance.now()), or null where its press was not seen
      // on this page (held since before the page had the keyboard).
      pressedAt: this.keysDown.has(key) ? this.keysDown.get(key) : null,
      // Android's keyboards give every key the keyCode 229 and most the key "Unidentified": those
      // are the keyboard's own, as a composition's are; its Return is named, and is Enter.  Safari
      // gives the Enter that ends a composition the keyCode 229 too, just after the composition's
      // end: that Enter is the input method's.
      composing: event.isComposing === true ||
        (event.keyCode === 229 && (key !== 'Enter' || composed)),
      selected: (box.selectionStart !== box.selectionEnd && document.activeElement === box) ||
        !document.getSelection().isCollapsed,
      inputType: event.inputType,
      data: event.data,
      text: event.type === 'paste' && event.clipboardData ? event.clipboardData.getData('text/plain') : null,
    };
  }
}
