// The terminal the program runs in: its three streams as the program sees them (a read takes one
// line, sent by Enter or by Ctrl+D), the line being typed, the screen, and what a screen reader
// hears of it.  The line being typed is the value of a text box that sits on the screen where the
// line ends: the browser edits it as any text field and a screen reader reads it as one, and what a
// key or an input event does beyond that is line_editor.js's to say.  The lines sent wait in
// sent_lines.js for the program's reads, the screen (screen.js) shows the dialogue, and
// heard_output.js says what the program wrote, once.  Nothing here knows the page around it.
import { actionFor, applyText } from './line_editor.js';
import { HeardOutput } from './heard_output.js';
import { Screen } from './screen.js';
import { SentLines } from './sent_lines.js';

export class Terminal {
  // elements: { terminal, screen, log, line, keyboardTemplate, name, live, lastWords }: the
  // terminal, its scrolling screen, the log in it, the line being typed after the log, the template
  // of the text box, what names the text box, the live region, and what describes the button that
  // takes the focus when a run ends (heard_output.js).  options: { errorLabel, language }: what a
  // screen reader hears before standard error, in the page's language.
  constructor(elements, options) {
    this.elements = elements;
    this.screen = new Screen({ screen: elements.screen, log: elements.log, line: elements.line },
      { errorLabel: options.errorLabel, labelLanguage: options.language });
    this.heard = new HeardOutput({ name: elements.name, live: elements.live, lastWords: elements.lastWords },
      options);
    this.sentLines = new SentLines();
    // Keys are taken from the start, before the program runs, as a terminal keeps what is typed
    // ahead; when a run ends, whatever it did not read is dropped and the text box takes no more.
    this.accepting = true;
    this.onFirstWait = null;
    this.keyboard = this.freshKeyboard();

    // The screen's own keys, not those of the text box inside it.
    const screenKeys = this.handler('screen');
    elements.screen.addEventListener('keydown', (event) => {
      if (event.target === elements.screen) screenKeys(event);
    });
    document.addEventListener('selectionchange', () => {
      if (document.activeElement === this.keyboard) this.showLine();
    });
    // A click or tap on the terminal gives the text box the focus (and a phone its keyboard), unless
    // it selected text to copy.  Listened for on the document: a listener on the terminal would make
    // a browser call every line of it "clickable" to a screen reader.
    document.addEventListener('click', (event) => {
      if (elements.terminal.contains(event.target) && document.getSelection().isCollapsed) this.takeKeys();
    });
  }

  // A new run: the text box takes keys again, and onFirstWait() is called when the program first
  // waits for input, its prompt written (and then the text box's name).
  startRun({ onFirstWait }) {
    this.accepting = true;
    this.keyboard.readOnly = false;
    this.elements.terminal.classList.remove('ended');
    this.onFirstWait = onFirstWait;
  }

  // The program's read of standard input: at most `limit` bytes of the next line sent.  It waits
  // for input now, so what it wrote since it was last heard is heard.
  read(limit) {
    this.heard.waiting(this.elements.terminal.contains(document.activeElement));
    if (this.onFirstWait !== null) {
      const then = this.onFirstWait;
      this.onFirstWait = null;
      then();
    }
    return this.sentLines.read(limit);
  }

  // The program's write of `bytes` on stream 1 or 2.
  write(stream, bytes) {
    this.heard.wrote(stream, this.screen.write(stream, bytes));
  }

  // The run has ended, as `end` says: what it wrote last is left to be heard with that, and the text
  // box takes nothing more.
  endRun(end) {
    this.heard.ended(end);
    this.stopTaking();
  }

  // The text box takes nothing more, and says so; what was sent and not read is dropped.
  stopTaking() {
    this.accepting = false;
    this.sentLines.discard();
    this.setLine('', 0);
    this.keyboard.readOnly = true;
    this.elements.terminal.classList.add('ended');
  }

  // A clean screen for the next run, and a new text box: the browser's undo history keeps every edit
  // made in a text box while it is in the page (Chromium up to 1,000 of them), and a run needs none
  // of the last one's.
  clear() {
    this.screen.clear();
    const box = this.freshKeyboard();
    if (this.keyboard.isConnected) this.keyboard.parentNode.replaceChild(box, this.keyboard);
    this.keyboard = box;
  }

  // The text box in the page, after the line being typed, and with the focus.  It goes into the page
  // only when it first takes the keys, so that it costs nothing before the program's prompt is
  // drawn.
  takeKeys() {
    const { line } = this.elements;
    if (!this.keyboard.isConnected) line.parentNode.insertBefore(this.keyboard, line.nextSibling);
    this.keyboard.focus();
  }

  freshKeyboard() {
    const box = this.elements.keyboardTemplate.content.firstElementChild.cloneNode(true);
    const handle = this.handler('keyboard');
    for (const type of ['keydown', 'beforeinput', 'paste']) box.addEventListener(type, handle);
    // What the browser did to the line, or where it moved the caret: the screen shows it.
    box.addEventListener('input', () => this.showLine());
    box.addEventListener('keyup', () => this.showLine());
    box.addEventListener('focus', () => this.elements.terminal.classList.add('typing'));
    box.addEventListener('blur', () => this.elements.terminal.classList.remove('typing'));
    return box;
  }

  caret() {
    const box = this.keyboard;
    return typeof box.selectionStart === 'number' ? box.selectionStart : box.value.length;
  }

  showLine() {
    this.screen.showLine(this.keyboard.value, this.caret());
  }

  setLine(value, at) {
    const box = this.keyboard;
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
    pieces.forEach((piece) => this.sentLines.send(piece));
  }

  perform(action) {
    const box = this.keyboard;
    if (action.kind === 'enter' || action.kind === 'end-of-input') {
      const line = box.value;
      this.setLine('', 0);
      this.send([action.kind === 'enter' ? `${line}\n` : line]);
    } else if (action.kind === 'insert') {
      const end = typeof box.selectionEnd === 'number' ? box.selectionEnd : box.value.length;
      const typed = applyText(box.value, this.caret(), end, action.text);
      this.setLine(typed.value, typed.caret);
      if (typed.sent.length > 0) this.send(typed.sent);
    } else if (action.kind === 'scroll') {
      this.screen.scroll(action);
    } else if (action.kind === 'to-line') {
      this.takeKeys();
      const at = this.keyboard.value.length;
      this.keyboard.setSelectionRange(at, at);
      this.perform(action.then);
    }
  }

  // What an event on the 'keyboard' (the text box) or the 'screen' does, by line_editor.js.
  handler(place) {
    return (event) => {
      const action = actionFor(describe(event), { place, accepting: this.accepting });
      if (action.kind === 'native') return;
      event.preventDefault();
      this.perform(action);
    };
  }
}

// A plain description of an event, for line_editor.js.
function describe(event) {
  return {
    type: event.type,
    key: event.key,
    ctrlKey: event.ctrlKey,
    altKey: event.altKey,
    metaKey: event.metaKey,
    code: event.code,
    // Android's keyboards give every key the keyCode 229 and most the key "Unidentified": those
    // are the keyboard's own, as a composition's are; its Enter is named, and is Enter.
    isComposing: event.keyCode === 229 ? event.key !== 'Enter' : event.isComposing,
    inputType: event.inputType,
    data: event.data,
    text: event.type === 'paste' && event.clipboardData ? event.clipboardData.getData('text/plain') : null,
  };
}
