// The terminal the program runs in: for each run, its three streams as the program sees them (a read
// takes one line, sent by Enter or by Ctrl+D), the line being typed, the screen, and what a screen
// reader hears of it.  The line being typed is the value of a text box that stands where the cursor
// is, after the screen in the page's order and outside its log: the browser edits it as any text
// field, and a screen reader reads it (and shows it on a braille display) as one; what a key or an
// input event does beyond that is line_editor.js's to say.  The lines sent wait in sent_lines.js
// for the program's reads, the screen (screen.js) shows every run, and heard_output.js says what the
// program wrote, once.  It tells the page what happened through events ('wait': the program waits
// for input, with no line sent ahead; 'interrupt': Ctrl+C was pressed) and knows nothing of the page
// around it.
import { actionFor, applyText } from './line_editor.js';
import { HeardOutput } from './heard_output.js';
import { Screen } from './screen.js';
import { SentLines } from './sent_lines.js';

// Why a read fails once the run it was for is over: interrupted (Ctrl+C, Stop), or ended.
export const INTERRUPTED = 'interrupted';
const ENDED = 'ended';
const over = (reason) => Object.assign(new Error(`the run was ${reason}`), { reason });

export class Terminal {
  // elements: { terminal, screen, log, line, textBoxTemplate, textBoxName, liveOutput }: the
  // terminal, its scrolling screen, the log in it, the line being typed after the log, the template
  // of the text box, what names the text box, and the live region (heard_output.js).
  // options: { words: { errorOutput, earlierRun, waitingForMore }, language }: the page's words a
  // screen reader hears, in the page's language.
  constructor(elements, { words, language }) {
    this.elements = elements;
    this.words = words;
    this.screen = new Screen({ screen: elements.screen, log: elements.log, line: elements.line },
      { errorLabel: words.errorOutput, earlierRun: words.earlierRun, language, afterFrame: () => this.placeTextBox() });
    this.heard = new HeardOutput({ textBoxName: elements.textBoxName, liveOutput: elements.liveOutput },
      { errorLabel: words.errorOutput, language });
    this.listeners = { wait: [], interrupt: [] };
    this.run = null;  // the current run: { id, lines, waits, wrote }
    // Keys are taken from the start, before the program runs, as a terminal keeps what is typed
    // ahead; when a run ends, whatever it did not read is dropped and the text box takes no more.
    this.accepting = true;
    this.lines = new SentLines();
    this.keysDown = new Set();  // keys pressed in the terminal and not yet let go
    this.composed = false;  // an input method's composition has just ended
    this.textBox = this.freshTextBox();

    // The screen's own keys, not those of the text box.
    const screenKeys = this.handler('screen');
    elements.screen.addEventListener('keydown', (event) => {
      if (event.target === elements.screen) screenKeys(event);
    });
    elements.screen.addEventListener('keyup', (event) => this.keysDown.delete(event.key));
    document.addEventListener('selectionchange', () => {
      if (document.activeElement === this.textBox) this.showLine();
    });
    // A click or tap on the terminal gives the text box the focus (and a phone its keyboard), where
    // the screen is scrolled to, unless it selected text to copy, or the run has ended.  Listened for
    // on the document: a listener on the terminal would make a browser call every line of it
    // "clickable" to a screen reader.
    document.addEventListener('click', (event) => {
      if (this.accepting && elements.terminal.contains(event.target) && document.getSelection().isCollapsed) {
        this.takeKeys({ preventScroll: true });
      }
    });
    // A copy of the screen holds what it shows: not the labels only a screen reader reads.
    document.addEventListener('copy', (event) => {
      const selection = document.getSelection();
      if (selection.rangeCount === 0 || selection.isCollapsed || !event.clipboardData) return;
      const range = selection.getRangeAt(0);
      if (!range.intersectsNode(elements.screen)) return;
      const copy = range.cloneContents();
      for (const label of copy.querySelectorAll('.label')) label.parentNode.removeChild(label);
      event.clipboardData.setData('text/plain', copy.textContent);
      event.preventDefault();
    });
  }

  // Calls `listener(details)` at each such event.
  on(name, listener) {
    this.listeners[name].push(listener);
  }

  emit(name, details) {
    for (const listener of this.listeners[name]) listener(details);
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
    const run = { id, lines: this.lines, waits: 0, wrote: false };
    this.run = run;
    this.screen.numberRun(id);
    this.accepting = true;
    this.textBox.readOnly = false;
    this.elements.terminal.classList.remove('ended');
    this.heard.beginRun();
    return {
      read: (limit) => this.read(run, limit),
      write: (stream, bytes) => {
        if (this.run !== run) return;
        const text = this.screen.write(stream, bytes);
        if (text !== '') run.wrote = true;
        this.heard.wrote(stream, text);
      },
    };
  }

  // The program's read of standard input: at most `limit` bytes of the next line sent.  When no
  // line waits for it, it waits for input now: what the program wrote since it was last heard is
  // heard, and the page is told.
  read(run, limit) {
    if (this.run !== run) return Promise.reject(over(ENDED));
    if (!run.lines.hasLine && run.lines.closedBy === null) {
      const details = { id: run.id, first: run.waits === 0, wrote: run.wrote };
      run.waits++;
      run.wrote = false;
      const terminalHasFocus = this.elements.terminal.contains(document.activeElement);
      this.heard.waiting(terminalHasFocus, details.first || details.wrote ? '' : this.words.waitingForMore);
      this.emit('wait', details);
    }
    return run.lines.read(limit);
  }

  // Interrupts the program, as a terminal's Ctrl+C: the screen shows what was typed and "^C", and the
  // read that waits fails, which ends the run.
  interrupt() {
    if (this.run === null || !this.accepting) return;
    const typed = this.textBox.value;
    this.setLine('', 0);
    this.screen.interrupted(typed);
    this.run.lines.close(over(INTERRUPTED));
  }

  // The run has ended, as `end` says ({ kind, code }): the text box takes nothing more, and what the
  // program wrote since it was last heard is returned, as nodes, for the page to say with how the
  // run ended.
  endRun(end) {
    this.screen.endRun(end);
    this.stopTaking();
    return this.heard.ended();
  }

  // The text box takes nothing more, and says so; what was sent and not read is dropped.
  stopTaking() {
    this.accepting = false;
    if (this.run !== null) this.run.lines.close(over(ENDED));
    this.run = null;
    this.setLine('', 0);
    this.textBox.readOnly = true;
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
    if (box.style.transform === moved) return;
    box.style.transform = moved;
    // A text field that has the keys stays in view as the line it types moves (the answer pushes it
    // down): the browser keeps it there as it is typed into, not as it is moved.
    if (document.activeElement === box) box.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  freshTextBox() {
    const box = this.elements.textBoxTemplate.content.firstElementChild.cloneNode(true);
    const handle = this.handler('textBox');
    for (const type of ['keydown', 'beforeinput', 'paste']) box.addEventListener(type, handle);
    // What the browser did to the line, or where it moved the caret: the screen shows it.
    box.addEventListener('input', () => this.showLine());
    box.addEventListener('keyup', (event) => {
      this.keysDown.delete(event.key);
      this.composed = false;
      this.showLine();
    });
    box.addEventListener('compositionend', () => {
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

  perform(action) {
    const box = this.textBox;
    if (action.kind === 'enter' || action.kind === 'end-of-input') {
      const line = box.value;
      this.setLine('', 0);
      this.send([action.kind === 'enter' ? `${line}\n` : line]);
    } else if (action.kind === 'insert') {
      const typed = applyText(box.value, box.selectionStart, box.selectionEnd, action.text);
      this.setLine(typed.value, typed.caret);
      if (typed.sent.length > 0) this.send(typed.sent);
    } else if (action.kind === 'interrupt') {
      this.emit('interrupt', {});
    } else if (action.kind === 'scroll') {
      this.screen.scroll(action);
    } else if (action.kind === 'to-line') {
      this.takeKeys({ preventScroll: true });
      const at = this.textBox.value.length;
      this.textBox.setSelectionRange(at, at);
      this.perform(action.then);
    }
  }

  // What an event on the 'textBox' or the 'screen' does, by line_editor.js.
  handler(place) {
    return (event) => {
      const action = actionFor(this.describe(event), { place, accepting: this.accepting });
      if (event.type === 'keydown' && !event.repeat) this.keysDown.add(event.key);
      if (action.kind === 'native') return;
      event.preventDefault();
      this.perform(action);
    };
  }

  // A plain description of an event, for line_editor.js.
  describe(event) {
    const box = this.textBox;
    const composed = this.composed;
    if (event.type === 'keydown') this.composed = false;
    return {
      type: event.type,
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      altKey: event.altKey,
      metaKey: event.metaKey,
      // Android's keyboards give every key the keyCode 229 and most the key "Unidentified": those
      // are the keyboard's own, as a composition's are; its Return is named, and is Enter.  Safari
      // gives the Enter that ends a composition the keyCode 229 too, just after the composition's
      // end: that Enter is the input method's.
      composing: event.isComposing === true ||
        (event.keyCode === 229 && (event.key !== 'Enter' || composed)),
      heldFromElsewhere: event.repeat === true && !this.keysDown.has(event.key),
      selected: (box.selectionStart !== box.selectionEnd && document.activeElement === box) ||
        !document.getSelection().isCollapsed,
      inputType: event.inputType,
      data: event.data,
      text: event.type === 'paste' && event.clipboardData ? event.clipboardData.getData('text/plain') : null,
    };
  }
}
