// What a Unix terminal does with typed text in its canonical mode, for the page's terminal: a
// line is edited (Backspace takes back its last character) and handed to the program only when it
// is complete, by Enter, or as it stands, by Ctrl+D.  A read takes at most one line, and waits
// while there is none; Ctrl+D on an empty line makes one read return nothing, which the program
// takes as the end of its input.  Lines typed before the program reads wait for it.
//
// It knows nothing of the page: typed characters come in by `type`, `enter`, `erase` and
// `endOfInput`, and what the terminal must show goes out through the echo functions.

const encoder = new TextEncoder();

export class LineDiscipline {
  #editing = [];  // the characters of the line being typed
  #lines = [];  // complete lines, not yet read, as bytes; an empty one is an end of input
  #reader = null;  // a read waiting for a line: { limit, resolve }
  #echo;

  // echo.text(string) shows typed text (a newline for Enter); echo.erase() takes back the last
  // character shown of the line being typed.
  constructor(echo) {
    this.#echo = echo;
  }

  // Typed or pasted text: CR LF, CR and LF each end a line, DEL and BS erase, Ctrl+D ends the
  // input (or sends the line as it stands); other control characters but tab are dropped.
  type(text) {
    let afterCarriageReturn = false;
    for (const character of text) {
      const wasCarriageReturn = afterCarriageReturn;
      afterCarriageReturn = character === '\r';
      if (character === '\n' && wasCarriageReturn) continue;  // the LF of a CR LF
      if (character === '\r' || character === '\n') {
        this.enter();
      } else if (character === '\x7f' || character === '\b') {
        this.erase();
      } else if (character === '\x04') {
        this.endOfInput();
      } else if (character === '\t' || character >= ' ') {
        this.#editing.push(character);
        this.#echo.text(character);
      }
    }
  }

  enter() {
    this.#echo.text('\n');
    this.#complete(this.#editing.join('') + '\n');
  }

  erase() {
    if (this.#editing.length === 0) return;
    this.#editing.pop();
    this.#echo.erase();
  }

  // Ctrl+D: the line as typed so far goes to the program without a line end; on an empty line
  // that is a read of nothing, the end of input.
  endOfInput() {
    this.#complete(this.#editing.join(''));
  }

  // Resolves with at most `limit` bytes of the next line; with none at the end of input.
  read(limit) {
    if (this.#reader !== null) throw new Error('one read at a time');
    return new Promise((resolve) => {
      this.#reader = { limit, resolve };
      this.#serve();
    });
  }

  // Whatever was typed and not read is dropped: the program it was for has ended.
  discard() {
    this.#editing = [];
    this.#lines = [];
  }

  #complete(line) {
    this.#editing = [];
    this.#lines.push(encoder.encode(line));
    this.#serve();
  }

  #serve() {
    if (this.#reader === null || this.#lines.length === 0) return;
    const { limit, resolve } = this.#reader;
    this.#reader = null;
    const line = this.#lines[0];
    if (line.length <= limit) {
      this.#lines.shift();
      resolve(line);
    } else {
      this.#lines[0] = line.subarray(limit);  // the rest waits for the next read
      resolve(line.subarray(0, limit));
    }
  }
}
