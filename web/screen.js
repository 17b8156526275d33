// The terminal's screen: the log of every run in one scrolling text, each run what the program wrote
// on standard output and standard error apart and each line sent to it, then after the log the line
// being typed, with a block cursor, which only the eye gets (a screen reader has it in the text box
// itself).  A new run starts below the last, which stays above it, shown as an earlier run: dimmed
// to the eye and named so to a screen reader.  CR LF (and LF) end a line; a CR alone is dropped,
// for nothing here moves the cursor back.  Standard error is marked for the eye (bold, in another
// colour) and for a screen reader (a label the eye does not see, such as "Error output:", before
// it).  Like a terminal's scrollback, the log keeps the last SCROLLBACK_LINES lines, and at most
// SCROLLBACK characters: the oldest go first, whole runs while they can, so that a long paste is
// taken whole but only its end stays to be laid out.

import { isHighSurrogate } from './characters.js';
import { empty, seenText, wordsSpan } from './dom.js';

// At most this many lines, and characters, in the log; beyond either the oldest go, until a
// quarter of the room is free again.
const SCROLLBACK_LINES = 1000;
const SCROLLBACK = 100000;
const KEPT = 0.75;

// The line ends in text[from, to).
const lineEnds = (text, from = 0, to = text.length) => {
  let count = 0;
  for (let at = text.indexOf('\n', from); at >= 0 && at < to; at = text.indexOf('\n', at + 1)) count++;
  return count;
};

// A failure report's text, its lines' text apart from its line ends: what marks a report's lines
// where colour cannot (forced colours) marks the lines it wrote, not the empty ones after them.  A
// line's first piece is the one marked, for a line may come in several writes.
function appendReport(span, text) {
  for (const [index, piece] of text.split('\n').entries()) {
    if (index > 0) span.appendChild(document.createTextNode('\n'));
    if (piece === '') continue;
    const last = span.lastChild;
    const startsLine = last === null || (last.nodeType === Node.TEXT_NODE && last.data === '\n') ||
      (last.nodeType === Node.ELEMENT_NODE && last.classList.contains('label'));
    const element = document.createElement('span');
    element.className = startsLine ? 'report-text line-start' : 'report-text';
    element.textContent = piece;
    span.appendChild(element);
  }
}

export class Screen {
  // elements: { screen, log, line }: the scrolling screen, the log in it and the line being typed
  // after it.  options: { errorLabel, earlierRun, unusedLabel, language, scheduler, onFrame }: what
  // a screen reader hears before standard error, at the start of an earlier run and before lines
  // typed ahead that no run read, in the page's
  // `language`; what puts work off to a frame (scheduler.js); and onFrame(), called in each frame
  // that changed the screen, once it is laid out and scrolled.
  constructor(elements, options) {
    Object.assign(this, elements);
    this.options = options;
    this.shownRuns = [];  // { element, decoders, chars, lines }, oldest first; the last is the current run
    this.chars = 0;  // in the log, but for the labels
    this.lines = 0;
    this.cancelFrame = null;  // the frame asked for, until it comes
    this.followsEnd = true;  // whether the screen shows its end, as it does unless scrolled back
    this.endScrolledTo = 0;  // where the screen was last scrolled to its end
    this.lineValue = null;  // the line shown, and its caret
    this.lineCaret = 0;
    this.typedAhead = '';  // what was sent and not yet taken, shown before the line
    // Scrolled back from where it was taken to its end, the screen stays where it is put; scrolled to
    // its end again, it follows it.  (The event for the page's own scrolling may come once the
    // screen has changed size: then it is where it was put, and still follows.)
    this.onScroll = () => {
      const screen = this.screen;
      if (screen.scrollTop + screen.clientHeight >= screen.scrollHeight - 4) this.followsEnd = true;
      else if (screen.scrollTop < this.endScrolledTo - 1) this.followsEnd = false;
    };
    this.screen.addEventListener('scroll', this.onScroll);
    this.showLine('', 0);
    this.addRun();  // the first, which takes what is typed before the program starts
  }

  // What the screen added to the page goes: its listener and the frame it asked for.
  dispose() {
    this.screen.removeEventListener('scroll', this.onScroll);
    if (this.cancelFrame !== null) this.cancelFrame();
    this.cancelFrame = null;
  }

  // The runs as the eye sees them, for a file: their text without the labels only a screen reader
  // hears.
  shownText() {
    return seenText(this.log.cloneNode(true));
  }

  // The next run begins: below the last one, which from now on is an earlier run, ending in one
  // blank line however it ended (after an answer and its Enter, a report, a line typed, ^C).
  beginRun() {
    const last = this.current();
    const tail = last.element.textContent.slice(-2);
    const missing = tail === '\n\n' ? 0 : tail.endsWith('\n') ? 1 : 2;
    if (missing > 0) {
      const gap = document.createElement('span');
      gap.className = 'gap';
      gap.setAttribute('aria-hidden', 'true');
      gap.textContent = '\n'.repeat(missing);
      last.element.appendChild(gap);
    }
    last.element.classList.add('past');
    last.element.insertBefore(wordsSpan(this.options.earlierRun, this.options.language, 'label run-label'),
      last.element.firstChild);
    this.addRun();
  }

  addRun() {
    // Shown inline while the run goes on, so that the line being typed follows what it wrote, and
    // as a block once it is an earlier run.  An element of its own to a screen reader too (a div, as
    // the log is): in Firefox a line read back from the text box is then the run's last, not the
    // log's empty end.
    const element = document.createElement('div');
    element.className = 'run';
    this.log.appendChild(element);
    // Per stream, so that a character split between writes comes out whole.
    this.shownRuns.push({ element, decoders: new Map(), chars: 0, lines: 0 });
    this.changed();
  }

  current() {
    return this.shownRuns[this.shownRuns.length - 1];
  }

  // The current run is run `id` of the page, and, once it has ended, ended as `end` says
  // ({ kind, code }): its element carries both, for the eye's stylesheet and the tests.
  numberRun(id) {
    this.current().element.dataset.run = String(id);
  }

  endRun({ kind, code }) {
    const { element } = this.current();
    element.dataset.end = kind;
    if (code !== null) element.dataset.exitCode = String(code);
  }

  // Bytes the program wrote on stream 1 or 2; returns them as text.
  write(stream, bytes) {
    const { decoders } = this.current();
    if (!decoders.has(stream)) decoders.set(stream, new TextDecoder());
    const text = decoders.get(stream).decode(bytes, { stream: true }).replace(/\r/g, '');
    if (text !== '') this.append(stream === 2 ? 'stderr' : 'stdout', text);
    return text;
  }

  // A line sent to the program (with its line end), or a piece sent by Ctrl+D, as the terminal
  // echoed it.
  sent(text) {
    if (text !== '') this.append('echo', text);
  }

  // The program was interrupted while `typed` was being typed: that and "^C", as a terminal echoes
  // Ctrl+C, and a line end.  None of it was sent.
  interrupted(typed) {
    this.append('interrupt', `${typed}^C\n`);
  }

  // Lines typed ahead that no run read: shown as they were typed, dimmed, after a label a screen
  // reader reads ("Not used: "), on a line of their own.
  unused(text) {
    const run = this.current();
    const tail = run.element.textContent.slice(-1);
    this.append('unused', `${tail === '' || tail === '\n' ? '' : '\n'}${text}${text.endsWith('\n') ? '' : '\n'}`);
  }

  // Lines sent that no program has begun to read: before the line being typed, dimmed, until a read
  // takes them and they show where it did.
  showTypedAhead(text) {
    if (text === this.typedAhead) return;
    this.typedAhead = text;
    this.lineValue = null;
    this.showLine(this.shownValue, this.shownCaret);
  }

  // The line being typed, `value`, with the cursor before the character at `caret`; the screen
  // shows its end when the line changed (a key that only scrolled it leaves it where it is).
  showLine(value, caret) {
    if (value === this.lineValue && caret === this.lineCaret) return;
    this.lineValue = value;
    this.lineCaret = caret;
    this.shownValue = value;
    this.shownCaret = caret;
    const line = this.line;
    empty(line);
    if (this.typedAhead !== '') {
      const ahead = document.createElement('span');
      ahead.className = 'typed-ahead';
      ahead.textContent = this.typedAhead;
      line.appendChild(ahead);
    }
    const width = caret < value.length && isHighSurrogate(value.charCodeAt(caret)) ? 2 : 1;
    const under = value.slice(caret, caret + width);
    if (caret > 0) line.appendChild(document.createTextNode(value.slice(0, caret)));
    const cursor = document.createElement('span');
    cursor.className = under === '' ? 'cursor at-end' : 'cursor';
    cursor.textContent = under;
    line.appendChild(cursor);
    if (caret + width < value.length) line.appendChild(document.createTextNode(value.slice(caret + width)));
    this.changed();
  }

  // Scrolls the screen as line_editor.js's scroll action says: by a line or a page, or to the start
  // or the end.
  scroll({ by, direction, to }) {
    const screen = this.screen;
    this.endScrolledTo = Infinity;  // scrolled by the keys: where they put it, unless at its end
    const lineHeight = parseFloat(getComputedStyle(screen).lineHeight) || 20;
    if (to === 'start') screen.scrollTop = 0;
    else if (to === 'end') screen.scrollTop = screen.scrollHeight;
    else screen.scrollTop += direction * (by === 'page' ? Math.max(lineHeight, screen.clientHeight - lineHeight) : lineHeight);
  }

  // The screen changed: in the next frame, after the changes of that frame, it shows its end, as a
  // terminal does when the program writes or a key is typed (reading its height at every write
  // would lay the page out each time).
  changed() {
    this.followsEnd = true;
    this.nextFrame();
  }

  // The screen's size changed (the window, the zoom, a phone turned): it keeps its end in view if it
  // showed it, and the line being typed with it.
  resized() {
    this.nextFrame();
  }

  nextFrame() {
    if (this.cancelFrame !== null) return;
    this.cancelFrame = this.options.scheduler.inFrame(() => {
      this.cancelFrame = null;
      if (this.followsEnd) {
        this.screen.scrollTop = this.screen.scrollHeight;
        this.endScrolledTo = this.screen.scrollTop;
      }
      if (this.options.onFrame) this.options.onFrame();
    });
  }

  // Adds to the current run's last span when it is of the same kind, else starts a new one.
  append(kind, text) {
    const run = this.current();
    let span = run.element.lastElementChild;
    if (span === null || span.dataset.kind !== kind) {
      span = document.createElement('span');
      span.dataset.kind = kind;
      span.className = kind;
      if (kind === 'stderr' || kind === 'unused') {
        const label = kind === 'stderr' ? this.options.errorLabel : this.options.unusedLabel;
        span.appendChild(wordsSpan(label, this.options.language, 'label stream-label'));
      }
      run.element.appendChild(span);
    }
    if (kind === 'stderr') appendReport(span, text);
    else span.appendChild(document.createTextNode(text));
    const lines = lineEnds(text);
    run.chars += text.length;
    run.lines += lines;
    this.chars += text.length;
    this.lines += lines;
    if (this.chars > SCROLLBACK || this.lines > SCROLLBACK_LINES) {
      this.forgetOldest(this.chars - Math.floor(SCROLLBACK * KEPT), this.lines - Math.floor(SCROLLBACK_LINES * KEPT));
    }
    this.changed();
  }

  // Takes at least `chars` characters and `lines` lines off the start of the log: whole earlier runs
  // while it can, then the oldest text of the run left, in one pass over what it takes.
  forgetOldest(chars, lines) {
    while ((chars > 0 || lines > 0) && this.shownRuns.length > 1) {
      const run = this.shownRuns.shift();
      this.log.removeChild(run.element);
      chars -= run.chars;
      lines -= run.lines;
      this.chars -= run.chars;
      this.lines -= run.lines;
    }
    if (chars <= 0 && lines <= 0) return;
    const run = this.current();
    run.element.dataset.cut = 'true';  // its start is gone, for the tests and tools
    const texts = [];
    for (const span of run.element.querySelectorAll('[data-kind]')) {
      for (const node of span.childNodes) if (node.nodeType === Node.TEXT_NODE) texts.push(node);
    }
    for (const node of texts) {
      if (chars <= 0 && lines <= 0) break;
      // As much of this text as the characters ask, and at least through as many line ends as the
      // lines ask, each line end counted once.
      const data = node.data;
      let taken = Math.min(data.length, Math.max(chars, 0));
      let linesTaken = lineEnds(data, 0, taken);
      while (linesTaken < lines && taken < data.length) {
        const next = data.indexOf('\n', taken);
        if (next < 0) {
          taken = data.length;
        } else {
          taken = next + 1;
          linesTaken++;
        }
      }
      node.deleteData(0, taken);
      chars -= taken;
      lines -= linesTaken;
      run.chars -= taken;
      run.lines -= linesTaken;
      this.chars -= taken;
      this.lines -= linesTaken;
    }
  }
}
