// The page's terminal screen: what the program writes, standard output and standard error apart,
// and the echo of what is typed, in one scrolling text.  CR LF (and LF) end a line; a CR alone is
// dropped, for nothing here moves the cursor back.  Standard error is marked for the eye (a
// colour) and for a screen reader (a hidden label, such as "Error output:", before it).  Like a
// terminal's scrollback, the screen keeps the last SCROLLBACK characters: a long paste is taken
// whole but only its end stays to be laid out, and text that scrolled out long ago goes.
import { withoutLastCharacter } from './characters.js';

// At most this many characters on the screen; beyond it, the oldest go until KEPT remain.
const SCROLLBACK = 100000;
const KEPT = 75000;

export class TerminalView {
  // options.errorLabel: what a screen reader hears before standard error.
  constructor(screen, options) {
    this.screen = screen;
    this.errorLabel = options.errorLabel;
    this.decoders = new Map();  // per stream, so that a character split between writes comes out whole
    this.lineEcho = [];  // the spans that hold the echo of the line being typed, for Backspace
    this.scrollPending = false;
    this.shown = 0;  // the characters on the screen, but for the hidden labels
  }

  clear() {
    while (this.screen.lastChild !== null) this.screen.removeChild(this.screen.lastChild);
    this.decoders.clear();
    this.lineEcho = [];
    this.shown = 0;
  }

  // Bytes the program wrote on stream 1 or 2.
  write(stream, bytes) {
    if (!this.decoders.has(stream)) this.decoders.set(stream, new TextDecoder());
    const text = this.decoders.get(stream).decode(bytes, { stream: true }).replace(/\r/g, '');
    if (text !== '') this.append(stream === 2 ? 'stderr' : 'stdout', text);
  }

  // Typed text, shown as the terminal echoes it; after its last line end it is the line being
  // typed.
  echo(text) {
    const span = this.append('echo', text);
    const lineEnd = text.lastIndexOf('\n');
    if (lineEnd !== -1) {
      this.lineEcho = lineEnd < text.length - 1 ? [span] : [];
    } else if (this.lineEcho[this.lineEcho.length - 1] !== span) {
      this.lineEcho.push(span);
    }
  }

  // Backspace: the last character echoed of the line being typed.
  erase() {
    const span = this.lineEcho[this.lineEcho.length - 1];
    if (span === undefined) return;
    const before = span.textContent;
    const text = withoutLastCharacter(before);
    this.shown -= before.length - text.length;
    if (text === '') {
      this.lineEcho.pop();
      span.parentNode.removeChild(span);
    } else {
      span.textContent = text;
    }
  }

  // Once a frame, after the writes of that frame: reading the height here would lay the page out
  // at every write.
  scrollToEnd() {
    if (this.scrollPending) return;
    this.scrollPending = true;
    requestAnimationFrame(() => {
      this.scrollPending = false;
      this.screen.scrollTop = this.screen.scrollHeight;
    });
  }

  // Adds to the last span when it is of the same kind, else starts a new one; returns it.
  append(kind, text) {
    let span = this.screen.lastElementChild;
    if (span === null || span.dataset.kind !== kind) {
      span = document.createElement('span');
      span.dataset.kind = kind;
      span.className = kind;
      if (kind === 'stderr') {
        const label = document.createElement('span');
        label.className = 'visually-hidden';
        label.textContent = this.errorLabel;
        span.appendChild(label);
      }
      this.screen.appendChild(span);
    }
    span.appendChild(document.createTextNode(text));
    this.shown += text.length;
    if (this.shown > SCROLLBACK) this.forgetOldest(this.shown - KEPT);
    this.scrollToEnd();
    return span;
  }

  // Takes `count` characters off the start of the screen, whole spans while it can.
  forgetOldest(count) {
    let left = count;
    while (left > 0 && this.screen.firstChild !== null) {
      const span = this.screen.firstChild;
      const texts = [...span.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE);
      const length = texts.reduce((sum, node) => sum + node.length, 0);
      if (length <= left) {
        this.screen.removeChild(span);
        this.lineEcho = this.lineEcho.filter((echoed) => echoed !== span);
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
