// The terminal the program runs in, as a view: the screen (screen.js) with every run below the last,
// the line being typed, and what a screen reader hears of them (heard_output.js).  The line being
// typed is the value of a text box that stands where the cursor is, after the screen in the page's
// order and outside its log: the browser edits it as any text field, and a screen reader reads it
// (and shows it on a braille display) as one.  It keeps no run: a run (run.js) writes through the
// view beginRun() gives it, and the lines the line sends go back to whoever asked it to edit the
// line (perform), for the run.
//
// It tells its host what happened through events, and does what the host tells it.  Its events:
//   'input': a key pressed, text about to go in, a paste, or text dropped, where it happened
//     ('textBox', 'screen', or 'page', outside the terminal while nothing that takes text has the
//     focus), described for line_editor.js; the host calls prevent() on what it acts on;
//   'click': a click or tap on the page, and whether it was on the terminal and selected nothing.
//   'placed': the text box, which has the keys, was placed over the cursor and brought into view.
// on() returns what takes the listener away again; dispose() takes away everything the terminal
// added to the page's document and elements.
import { applyText, withoutLastCharacter } from './line_editor.js';
import { Disposables, seenText, wordsSpan } from './dom.js';
import { HeardOutput } from './heard_output.js';
import { Screen } from './screen.js';
import { plainText } from './texts.js';

// What, outside the terminal, takes text typed into it, and what takes keys of its own (a button
// takes Space and Enter).
const TEXT_FIELDS = 'input, select, textarea, [contenteditable]';
const FOCUSED_CONTROLS = `button, a[href], summary, ${TEXT_FIELDS}`;
// Keys that begin an accent or a sequence the next key completes (´ on a Czech keyboard, Compose).
const PENDING_KEYS = ['Dead', 'Compose'];
// How long the text box stands under the pointer for a right or a middle click, past the menu's
// opening or the paste.
const UNDER_POINTER_MS = 1000;

export class Terminal {
  // elements: { terminal, screen, log, line, textBoxTemplate, textBoxName, liveOutput }: the
  // terminal, its scrolling screen, the log in it, the line being typed after the log, the template
  // of the text box, what names the text box, and the live region (heard_output.js).
  // options: { words: { errorOutput, earlierRun, waitingForMore, notUsed, runsInARow }, language,
  // scheduler }: the page's words a screen reader hears, in the page's language, and what puts
  // work off (scheduler.js).
  constructor(elements, { words, language, scheduler }) {
    this.elements = elements;
    this.words = words;
    this.language = language;
    this.scheduler = scheduler;
    this.disposables = new Disposables();
    this.screen = new Screen({ screen: elements.screen, log: elements.log, line: elements.line },
      { errorLabel: words.errorOutput, earlierRun: words.earlierRun, unusedLabel: words.notUsed, language, scheduler,
        onFrame: () => this.placeTextBox() });
    this.heard = new HeardOutput({ textBoxName: elements.textBoxName, liveOutput: elements.liveOutput },
      { errorLabel: words.errorOutput, language });
    this.listeners = { input: [], click: [], placed: [] };
    this.runShown = false;  // whether the screen's current run has begun (its first is there from the start)
    this.keysDown = new Map();  // each key held down on the page, and since when
    this.composedJustNow = false;  // an input method's composition has just ended
    this.pendingAccent = false;  // a dead key's (or Compose's) composition is under way
    this.enterAfterComposition = false;  // an Enter waits for that composition's end
    this.boxListeners = null;
    this.underPointer = null;  // how to take the text box back from under the pointer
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
      this.report(event, 'page', { onControl: target !== null && target.closest(FOCUSED_CONTROLS) !== null });
    };
    listen(document, 'keydown', onPage);
    listen(document, 'paste', onPage);
    listen(document, 'selectionchange', () => {
      if (document.activeElement === this.textBox) this.showLine();
    });
    // A click or tap on the page; on the terminal, unless it selected text to copy, the host may
    // give the text box the focus (and a phone its keyboard).  Listened for on the document: a
    // listener on the terminal would make a browser call every line of it "clickable" to a screen
    // reader.  Whether it selected text is known once the click is done: a click inside a
    // selection (after Ctrl+A) clears it only after its event.
    listen(document, 'click', (event) => {
      const onTerminal = elements.terminal.contains(event.target);
      scheduler.afterTask(() => this.emit('click', { onTerminal, selecting: !document.getSelection().isCollapsed }));
    });
    // A right click (or a long press) on the terminal opens the browser's menu for a text field, with
    // Paste, and a middle click pastes the selection of the system's (X's primary selection), as on
    // any text field: the text box stands under the pointer as the button goes down.
    listen(document, 'mousedown', (event) => {
      if ((event.button === 1 || event.button === 2) && elements.terminal.contains(event.target)) {
        this.boxUnderPointer(event.clientX, event.clientY);
      }
    }, true);
    listen(document, 'contextmenu', (event) => {
      if (elements.terminal.contains(event.target) && event.target !== this.textBox) {
        this.boxUnderPointer(event.clientX, event.clientY);
      }
    }, true);
    // Text dragged onto the terminal goes in as pasted text does.
    listen(elements.terminal, 'dragover', (event) => {
      if (event.dataTransfer && [...event.dataTransfer.types].includes('text/plain')) event.preventDefault();
    });
    listen(elements.terminal, 'drop', (event) => {
      const text = event.dataTransfer ? event.dataTransfer.getData('text/plain') : '';
      if (text === '') return;
      this.emit('input', { type: 'paste', text, place: 'textBox', prevent: () => event.preventDefault() });
    });
    // A copy of part of the screen holds what it shows, as its text reads, each line once with its
    // prompt: the browser's own copy would break the line where the log's elements end (Firefox).
    // The labels only a screen reader reads are left out; a copy that goes beyond the screen is the
    // browser's own, which leaves out what the eye does not see (web/style.css).
    listen(document, 'copy', (event) => {
      const selection = document.getSelection();
      if (selection.rangeCount === 0 || selection.isCollapsed || !event.clipboardData) return;
      const range = selection.getRangeAt(0);
      if (!elements.screen.contains(range.commonAncestorContainer)) return;
      event.clipboardData.setData('text/plain', seenText(range.cloneContents()));
      event.preventDefault();
    });
    // Back, then forward: a browser that keeps the page as it was (its back-forward cache) may
    // empty a text box that asks for no autocompletion, just after it shows the page again (WebKit):
    // the line comes back as shown, then and once the next frame is drawn.
    const lineBack = () => {
      if (this.textBox.value === this.screen.shownValue) return;
      this.textBox.value = this.screen.shownValue;
      this.showLine();
    };
    listen(window, 'pageshow', (event) => {
      if (!event.persisted) return;
      lineBack();
      scheduler.afterFrame(lineBack);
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

  // Everything the terminal added to the page's document and its elements goes: its listeners, its
  // text box, what it put off, and the screen's.
  dispose() {
    this.disposables.dispose();
    this.boxListeners.dispose();
    if (this.underPointer !== null) this.underPointer();
    if (this.textBox.isConnected) this.textBox.parentNode.removeChild(this.textBox);
    this.screen.dispose();
  }

  // A new run, `id`, below the last: returns the view a run writes through: write(stream, bytes),
  // which returns the text shown, and echo(text), a line as the program reads it.  A fresh text box
  // for it, where a run has been before: the browser's undo history keeps every edit made in a
  // text box while it is in the page, and a run needs none of the last one's; the line being
  // typed, typed ahead, stays.
  beginRun(id) {
    if (this.runShown) {
      const box = this.freshTextBox();
      box.value = this.textBox.value;
      if (this.textBox.isConnected) this.textBox.parentNode.replaceChild(box, this.textBox);
      this.textBox = box;
      this.screen.beginRun();
    }
    this.runShown = true;
    this.caretToEnd = true;
    this.screen.numberRun(id);
    this.textBox.readOnly = false;
    this.textBox.removeAttribute('tabindex');
    this.heard.beginRun();
    return {
      write: (stream, bytes) => {
        const text = this.screen.write(stream, bytes);
        this.heard.wrote(stream, text);
        return text;
      },
      echo: (text) => this.screen.sent(text),
    };
  }

  // The program waits for input, the run's `firstWait` or not: what it wrote since it was last heard
  // is heard (heard_output.js), or, where it wrote nothing, `said` (what the status says of a wait
  // for more input), in words.
  programWaits({ firstWait, said }) {
    this.heard.waiting(this.hasFocus, firstWait ? '' : plainText(said));
  }

  // The run has ended, as `end` says ({ kind, code }): the screen marks it so, and what it wrote
  // since it was last heard is returned, as nodes, for the host to say.
  runOver(end) {
    this.screen.endRun(end);
    return this.heard.runOver();
  }

  // What the runs in a row left unheard (each a list of nodes), to say at the end: each, where they
  // are a few; else how many there were, and the last one's, so that a paste of many does not flood
  // a screen reader.
  heardOfRuns(runs) {
    if (runs.length <= 3) return [].concat(...runs);
    return [wordsSpan(this.words.runsInARow(runs.length), this.language), ...runs[runs.length - 1]];
  }

  // The program was interrupted, as a terminal's Ctrl+C: the screen shows what was typed and "^C",
  // none of it sent.
  interrupted() {
    const typed = this.textBox.value;
    this.setLine('', 0);
    this.screen.interrupted(typed);
  }

  // The runs as the screen shows them, as text (screen.js).
  shownText() {
    return this.screen.shownText();
  }

  // Words a screen reader hears at once, where it is: what a control did (the file Save made).
  announce(text) {
    this.heard.say([wordsSpan(plainText(text), this.language)]);
  }

  // Lines typed ahead that no run will read: shown, as not used.
  showUnused(text) {
    this.screen.unused(text);
  }

  // Lines sent that no program has begun to read: shown before the line being typed, until a read
  // takes them.
  showTypedAhead(text) {
    this.screen.showTypedAhead(text);
  }

  // The text box takes nothing more, and leaves the Tab order.
  closeInput() {
    this.setLine('', 0);
    this.textBox.readOnly = true;
    this.textBox.tabIndex = -1;
  }

  // The line being typed, and the same taken out of the text box.
  get lineValue() {
    return this.textBox.value;
  }

  takeLine() {
    const line = this.textBox.value;
    this.setLine('', 0);
    return line;
  }

  // Whether the terminal has the focus: the text box or the screen.
  get hasFocus() {
    return this.elements.terminal.contains(document.activeElement);
  }

  // The text box in the page, after the screen, and with the focus.  It goes into the page only when
  // it first takes the keys, so that it costs nothing before the program's prompt is drawn.
  takeKeys({ preventScroll = false } = {}) {
    const box = this.textBox;
    if (!box.isConnected) {
      this.elements.terminal.appendChild(box);
      this.placeTextBox();
    }
    box.focus({ preventScroll });
    // A run's fresh text box, holding what was typed ahead, has its caret at the end.
    if (this.caretToEnd && document.activeElement === box) {
      this.caretToEnd = false;
      box.setSelectionRange(box.value.length, box.value.length);
    }
  }

  // The text box stands over the cursor, within the terminal: an input method shows its window there,
  // and a browser that brings the box into view brings the line being typed with it.
  placeTextBox() {
    const box = this.textBox;
    if (!box.isConnected || this.underPointer !== null) return;
    const terminal = this.elements.terminal.getBoundingClientRect();
    const cursor = this.elements.line.querySelector('.cursor').getBoundingClientRect();
    const top = Math.max(0, Math.min(cursor.top - terminal.top, terminal.height - cursor.height));
    const left = Math.max(0, Math.min(cursor.left - terminal.left, terminal.width - 1));
    const moved = `translate(${Math.round(left)}px, ${Math.round(top)}px)`;
    if (box.style.transform !== moved) box.style.transform = moved;
    // A text field that has the keys stays in view as the line it types moves (the answer pushes it
    // down, the window is made smaller): the browser keeps it there as it is typed into, not as it
    // is moved.
    if (document.activeElement === box) {
      box.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      this.emit('placed', {});
    }
  }

  // The text box under the pointer at (x, y), for the browser's menu or paste to find a text field
  // there, until a moment after; the focus and the caret stay where they were.
  boxUnderPointer(x, y) {
    const box = this.textBox;
    if (!box.isConnected) this.elements.terminal.appendChild(box);
    if (this.underPointer !== null) this.underPointer();
    const terminal = this.elements.terminal.getBoundingClientRect();
    box.classList.add('under-pointer');
    box.style.transform = `translate(${Math.round(x - terminal.left - 8)}px, ${Math.round(y - terminal.top - 8)}px)`;
    const cancel = this.scheduler.after(UNDER_POINTER_MS, () => back());
    const back = () => {
      cancel();
      this.underPointer = null;
      box.classList.remove('under-pointer');
      this.placeTextBox();
    };
    this.underPointer = back;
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
      this.composedJustNow = false;
      this.showLine();
    });
    listen('compositionend', () => {
      this.composedJustNow = true;
      this.pendingAccent = false;
      if (!this.enterAfterComposition) return;
      // The accent is in the line (the browser puts a composition's text in as it ends, or just
      // after): the Enter that was pressed on it goes now.
      this.enterAfterComposition = false;
      this.scheduler.afterTask(() => this.emit('input', {
        type: 'keydown', key: 'Enter', code: 'Enter', ctrlKey: false, altKey: false, metaKey: false, repeat: false,
        pressedAt: performance.now(), composing: false, deadKey: false, selected: false, place: 'textBox', prevent() {},
      }));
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

  // Does what line_editor.js decided, and returns the lines it sends (each with its line end, or a
  // piece sent by Ctrl+D), for the run: sends the line or the end of input, puts text in at the
  // caret, edits the line, scrolls or selects the screen, or, from the screen or the page, gives
  // the text box the keys first.  (An interrupt is the host's to decide.)
  perform(action) {
    const box = this.textBox;
    const focused = document.activeElement === box;
    const start = focused ? box.selectionStart : box.value.length;
    const end = focused ? box.selectionEnd : box.value.length;
    switch (action.kind) {
      case 'enter':
      case 'end-of-input': {
        if (action.afterComposition) {
          this.enterAfterComposition = true;
          return [];
        }
        const line = box.value;
        this.setLine('', 0);
        return this.sent([action.kind === 'enter' ? `${line}\n` : line]);
      }
      case 'insert': {
        const typed = applyText(box.value, start, end, action.text);
        this.setLine(typed.value, typed.caret);
        return this.sent(typed.sent);
      }
      case 'delete-forward': {
        const value = box.value;
        const to = start < end ? end : start + (value.length > start ? [...value.slice(start)][0].length : 0);
        this.setLine(value.slice(0, start) + value.slice(to), start);
        return [];
      }
      case 'caret': {
        const value = box.value;
        const at = {
          left: start < end ? start : withoutLastCharacter(value.slice(0, start)).length,
          right: start < end ? end : start + (start < value.length ? [...value.slice(start)][0].length : 0),
          start: 0,
          end: value.length,
        }[action.to];
        this.setLine(value, at);
        return [];
      }
      case 'select-screen':
        this.selectScreen();
        return [];
      case 'scroll':
        this.screen.scroll(action);
        return [];
      case 'to-line':
        this.takeKeys({ preventScroll: true });
        if (action.then.kind === 'insert' || action.then.kind === 'enter' || action.then.kind === 'end-of-input') {
          const at = this.textBox.value.length;
          if (this.textBox.selectionStart === this.textBox.selectionEnd) this.textBox.setSelectionRange(at, at);
        }
        return this.perform(action.then);
      default:
        return [];
    }
  }

  // What a line sent does on the screen: what a screen reader's live region last said has been
  // heard.  Returns the lines.
  sent(lines) {
    if (lines.length > 0) this.heard.lineSent();
    return lines;
  }

  // The whole screen selected, its runs and the line being typed after the last prompt, for a copy.
  // The screen takes the focus, for a text box that keeps it while the page's selection lies
  // elsewhere takes no typing (Chromium): what is typed next goes to the line from the screen.
  selectScreen() {
    this.elements.screen.focus({ preventScroll: true });
    const selection = document.getSelection();
    const range = document.createRange();
    range.selectNodeContents(this.elements.screen);
    selection.removeAllRanges();
    selection.addRange(range);
  }

  // The host is told of an event on the 'textBox', the 'screen' or the 'page'.
  report(event, place, more = {}) {
    if (event.type === 'keydown' && PENDING_KEYS.indexOf(event.key) >= 0) this.pendingAccent = true;
    this.emit('input', { ...this.inputOf(event), place, ...more, prevent: () => event.preventDefault() });
    if (event.type === 'keydown') this.composedJustNow = false;
  }

  // A plain description of an event, for line_editor.js and the host.
  inputOf(event) {
    const box = this.textBox;
    const key = typeof event.key === 'string' ? event.key : '';
    const composing = event.isComposing === true ||
      (event.keyCode === 229 && (key !== 'Enter' || this.composedJustNow));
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
      composing,
      // The composition under way is a dead key's accent, not an input method's text.
      deadKey: composing && this.pendingAccent,
      selected: (box.selectionStart !== box.selectionEnd && document.activeElement === box) ||
        !document.getSelection().isCollapsed,
      inputType: event.inputType,
      data: event.data,
      text: event.type === 'paste' && event.clipboardData ? event.clipboardData.getData('text/plain') : null,
    };
  }
}
