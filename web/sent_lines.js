// The lines sent to one run of the program and not yet read: a queue that its reads take from, as a
// Unix terminal's canonical mode gives them.  A read takes at most one line, and waits while there
// is none.  What goes in is a whole line (Enter: with its line end) or a piece without one (Ctrl+D:
// the line as it stands); an empty piece makes one read return nothing, which the program takes as
// the end of its input.  Lines sent before the program reads wait for it.  Once the run is over the
// queue is closed: what it held is dropped, a read still waiting fails with the reason, and so does
// any read after.  It knows nothing of the page: line_editor.js decides what is sent.

const encoder = new TextEncoder();

export class SentLines {
  constructor() {
    // Sent, not yet read: each a text until a read takes from it (a paste of many lines is not
    // encoded line by line as it comes), then its bytes left; an empty one is an end of input.
    this.lines = [];
    this.reader = null;  // a read waiting for a line: { limit, resolve, reject }
    this.closedBy = null;  // why the queue takes and gives nothing more, once it is closed
  }

  // A line sent (with its line end), or a piece sent by Ctrl+D (without one; empty: the end).
  send(text) {
    if (this.closedBy !== null) return;
    this.lines.push(text);
    this.serve();
  }

  // Whether a read now would be answered at once: a line waits for it.
  get hasLine() {
    return this.lines.length > 0;
  }

  // Whether a read waits for a line not yet sent.
  get waits() {
    return this.reader !== null;
  }

  // Resolves with at most `limit` bytes of the next line; with none at the end of input.
  read(limit) {
    if (this.closedBy !== null) return Promise.reject(this.closedBy);
    if (this.reader !== null) return Promise.reject(new Error('one read at a time'));
    return new Promise((resolve, reject) => {
      this.reader = { limit, resolve, reject };
      this.serve();
    });
  }

  // The run is over, as `reason` (an Error) says: what was sent and not read is dropped, and a read
  // that waits fails with it.
  close(reason) {
    if (this.closedBy !== null) return;
    this.closedBy = reason;
    this.lines = [];
    const reader = this.reader;
    this.reader = null;
    if (reader !== null) reader.reject(reason);
  }

  serve() {
    if (this.reader === null || this.lines.length === 0) return;
    const { limit, resolve } = this.reader;
    this.reader = null;
    const next = this.lines[0];
    const line = typeof next === 'string' ? encoder.encode(next) : next;
    if (line.length <= limit) {
      this.lines.shift();
      resolve(line);
    } else {
      this.lines[0] = line.subarray(limit);  // the rest waits for the next read
      resolve(line.subarray(0, limit));
    }
  }
}
