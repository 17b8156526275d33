// The terminal's screen: the log of what the program wrote, standard output and standard error
// apart, and of each line sent to it, in one scrolling text; after it the line being typed,
// with a block cursor, which only the eye gets (a screen reader has it in the text box itself).  CR
// LF (and LF) end a line; a CR alone is dropped, for nothing here moves the cursor back.  Standard
// error is marked for the eye (bold, in another colour) and for a screen reader (a label the eye
// does not see, such as "Error output:", before it).  Like a terminal's scrollback, the log keeps the last
// SCROLLBACK characters: a long paste is taken whole but only its end stays to be laid out, and
// text that scrolled out long ago goes.

// At most this many characters in the log; beyond it, the oldest go until KEPT remain.
const SCROLLBACK = 100000;
const KEPT = 75000;

import { isHighSurrogate } from './characters.js';

export class Screen {
  // elements: { screen, log, line }: the scrolling screen, the log in it and the line being typed
  // after it.  options.errorLabel: what a screen reader hears before standard error, in
  // options.labelLanguage.
  constructor(elements, options) {
    Object.assign(this, elements);
    this.errorLabel = options.errorLabel;
    this.labelLanguage = options.labelLanguage;
    this.decoders = new Map();  // per stream, so that a character split between writes comes out whole
    this.framePending = false;
    this.follow = true;  // whether the next frame scrolls to the end
    this.shown = 0;  // the characters in the log, but for the hidden labels
    this.lineValue = null;  // the line shown, and its caret
    this.lineCaret = 0;
    this.showLine('', 0);
  }

  clear() {
    while (this.log.lastChild !== null) this.log.removeChild(this.log.lastChild);
    this.decoders.clear();
    this.shown = 0;
    this.lineValue = null;
    this.showLine('', 0);
  }

  // Bytes the program wrote on stream 1 or 2; returns them as text.
  write(stream, bytes) {
    if (!this.decoders.has(stream)) this.decoders.set(stream, new TextDecoder());
    const text = this.decoders.get(stream).decode(bytes, { stream: true }).replace(/\r/g, '');
    if (text !== '') this.append(stream === 2 ? 'stderr' : 'stdout', text);
    return text;
  }

  // A line sent to the program (with its line end), or a piece sent by Ctrl+D, as the terminal
  // echoed it.
  sent(text) {
    if (text !== '') this.append('echo', text);
  }

  // The line being typed, `value`, with the cursor before the character at `caret`; the screen
  // shows its end when the line changed (a key that only scrolled it leaves it where it is).
  showLine(value, caret) {
    if (value === this.lineValue && caret === this.lineCaret) return;
    this.lineValue = value;
    this.lineCaret = caret;
    const line = this.line;
    while (line.lastChild !== null) line.removeChild(line.lastChild);
    const width = caret < value.length && isHighSurrogate(value.charCodeAt(caret)) ? 2 : 1;
    const under = value.slice(caret, caret + width);
    if (caret > 0) line.appendChild(document.createTextNode(value.slice(0, caret)));
    const cursor = document.createElement('span');
    cursor.className = under === '' ? 'cursor at-end' : 'cursor';
    cursor.textContent = under;
    line.appendChild(cursor);
    if (caret + width < value.length) line.appendChild(document.createTextNode(value.slice(caret + width)));
    this.nextFrame(true);
  }

  // Scrolls the screen as line_editor.js's scroll action says: by a line or a page, or to the start
  // or the end.
  scroll({ by, direction, to }) {
    const screen = this.screen;
    const lineHeight = parseFloat(getComputedStyle(screen).lineHeight) || 20;
    if (to === 'start') screen.scrollTop = 0;
    else if (to === 'end') screen.scrollTop = screen.scrollHeight;
    else screen.scrollTop += direction * (by === 'page' ? Math.max(lineHeight, screen.clientHeight - lineHeight) : lineHeight);
  }

  // Once a frame, after the changes of that frame, the screen shows its end: reading its height at
  // every write would lay the page out each time.
  nextFrame(follow) {
    if (follow) this.follow = true;
    if (this.framePending) return;
    this.framePending = true;
    requestAnimationFrame(() => {
      this.framePending = false;
      if (this.follow) this.screen.scrollTop = this.screen.scrollHeight;
      this.follow = false;
    });
  }

  // Adds to the last span when it is of the same kind, else starts a new one.
  append(kind, text) {
    let span = this.log.lastElementChild;
    if (span === null || span.dataset.kind !== kind) {
      span = document.createElement('span');
      span.dataset.kind = kind;
      span.className = kind;
      if (kind === 'stderr') {
        const label = document.createElement('span');
        label.className = 'stream-label';
        label.lang = this.labelLanguage;
        label.textContent = this.errorLabel;
        span.appendChild(label);
      }
      this.log.appendChild(span);
    }
    span.appendChild(document.createTextNode(text));
    this.shown += text.length;
    if (this.shown > SCROLLBACK) this.forgetOldest(this.shown - KEPT);
    this.nextFrame(true);
  }

  // Takes `count` characters off the start of the log, whole spans while it can.
  forgetOldest(count) {
    let left = count;
    while (left > 0 && this.log.firstChild !== null) {
      const span = this.log.firstChild;
      const texts = [...span.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE);
      const length = texts.reduce((sum, node) => sum + node.length, 0);
      if (length <= left) {
        this.log.removeChild(span);
        left -= length;
        continue;
      }
      for (const node of texts) {
        const taken = Math.min(node.length, left);
        node.deleteData(0, taken);
        left -= taken;
        if (left === 0) break;
      }
    }
    this.shown -= count - left;
  }
}
