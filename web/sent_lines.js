// The lines sent to the program and not yet read: a queue that its reads take from, as a Unix
// terminal's canonical mode gives them.  A read takes at most one line, and waits while there is
// none.  What goes in is a whole line (Enter: with its line end) or a piece without one (Ctrl+D:
// the line as it stands); an empty piece makes one read return nothing, which the program takes as
// the end of its input.  Lines sent before the program reads wait for it.  It knows nothing of the
// page: line_editor.js decides what is sent.

const encoder = new TextEncoder();

export class SentLines {
  constructor() {
    this.lines = [];  // sent, not yet read, as bytes; an empty one is an end of input
    this.reader = null;  // a read waiting for a line: { limit, resolve }
  }

  // A line sent (with its line end), or a piece sent by Ctrl+D (without one; empty: the end).
  send(text) {
    this.lines.push(encoder.encode(text));
    this.serve();
  }

  // Resolves with at most `limit` bytes of the next line; with none at the end of input.
  read(limit) {
    if (this.reader !== null) throw new Error('one read at a time');
    return new Promise((resolve) => {
      this.reader = { limit, resolve };
      this.serve();
    });
  }

  // Whether a read waits for a line.
  get waiting() {
    return this.reader !== null;
  }

  // Whatever was sent and not read is dropped: the program it was for has ended.
  discard() {
    this.lines = [];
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
