// What a Unix terminal does with typed text in its canonical mode, for the page's terminal: a
// line is edited (Backspace takes back its last character) and handed to the program only when it
// is complete, by Enter, or as it stands, by Ctrl+D.  A read takes at most one line, and waits
// while there is none; Ctrl+D on an empty line makes one read return nothing, which the program
// takes as the end of its input.  Lines typed before the program reads wait for it.
//
// It knows nothing of the page: typed characters come in by `type`, `enter`, `erase` and
// `endOfInput`, and what the terminal must show goes out through the echo functions.
import { withoutLastCharacter } from './characters.js';

const encoder = new TextEncoder();
// The characters `type` acts on rather than takes into the line: the control characters but tab.
const CONTROL = /[\x00-\x08\x0a-\x1f\x7f]/g;
// Built from their codes, so that the bundled script holds no control character as it stands.
const DELETE = String.fromCharCode(0x7f);
const END_OF_TRANSMISSION = String.fromCharCode(0x04);  // Ctrl+D

export class LineDiscipline {
  // echo.text(string) shows typed text (a newline for Enter); echo.erase() takes back the last
  // character shown of the line being typed.
  constructor(echo) {
    this.echo = echo;
    this.editing = '';  // the line being typed
    this.lines = [];  // complete lines, not yet read, as bytes; an empty one is an end of input
    this.reader = null;  // a read waiting for a line: { limit, resolve }
    this.shown = null;  // while `type` runs, the echo it has yet to show
  }

  // Typed or pasted text: CR LF, CR and LF each end a line, DEL and BS erase, Ctrl+D ends the
  // input (or sends the line as it stands); other control characters but tab are dropped.  The
  // text between them goes into the line a run at a time, and the echo of the whole text goes out
  // at once: a long paste costs a few operations per line, not per character, and one change of
  // the screen.
  type(text) {
    this.shown = [];
    let from = 0;
    let afterCarriageReturn = false;
    CONTROL.lastIndex = 0;
    for (let match = CONTROL.exec(text); ; match = CONTROL.exec(text)) {
      const to = match === null ? text.length : match.index;
      if (to > from) {
        this.editing += text.slice(from, to);
        this.show(text.slice(from, to));
        afterCarriageReturn = false;
      }
      if (match === null) break;
      const character = match[0];
      const wasCarriageReturn = afterCarriageReturn;
      afterCarriageReturn = character === '\r';
      from = to + 1;
      if (character === '\n' && wasCarriageReturn) continue;  // the LF of a CR LF
      if (character === '\r' || character === '\n') {
        this.enter();
      } else if (character === DELETE || character === '\b') {
        this.erase();
      } else if (character === END_OF_TRANSMISSION) {
        this.endOfInput();
      }
    }
    this.showPending();
    this.shown = null;
  }

  enter() {
    this.show('\n');
    this.complete(this.editing + '\n');
  }

  erase() {
    if (this.editing === '') return;
    this.editing = withoutLastCharacter(this.editing);
    this.showPending();
    this.echo.erase();
  }

  // Ctrl+D: the line as typed so far goes to the program without a line end; on an empty line
  // that is a read of nothing, the end of input.
  endOfInput() {
    this.complete(this.editing);
  }

  // Resolves with at most `limit` bytes of the next line; with none at the end of input.
  read(limit) {
    if (this.reader !== null) throw new Error('one read at a time');
    return new Promise((resolve) => {
      this.reader = { limit, resolve };
      this.serve();
    });
  }

  // Whatever was typed and not read is dropped: the program it was for has ended.
  discard() {
    this.editing = '';
    this.lines = [];
  }

  // Echoes text: at once, or with the rest of the text being typed.
  show(text) {
    if (this.shown === null) this.echo.text(text);
    else this.shown.push(text);
  }

  showPending() {
    if (this.shown === null || this.shown.length === 0) return;
    this.echo.text(this.shown.join(''));
    this.shown = [];
  }

  complete(line) {
    this.editing = '';
    this.lines.push(encoder.encode(line));
    this.serve();
  }

  serve() {
    if (this.reader === null || this.lines.length === 0) return;
    const { limit, resolve } = this.reader;
    this.reader = null;
    const line = this.lines[0];
    if (line.length <= limit) {
      this.lines.shift();
      resolve(line);
    } else {
      this.lines[0] = line.subarray(limit);  // the rest waits for the next read
      resolve(line.subarray(0, limit));
    }
  }
}
