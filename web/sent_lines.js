// The lines sent to a run of the program and not yet read: a queue that its reads take from, as a
// Unix terminal's canonical mode gives them.  A read takes at most one line, and waits while there
// is none.  What goes in is a whole line (Enter: with its line end) or a piece without one (Ctrl+D:
// the line as it stands); an empty piece makes one read return nothing, which the program takes as
// the end of its input.  Lines sent before the program reads wait for it; each is shown when a read
// first takes from it (`onTaken`), as a terminal shows type-ahead where the program reads it.
// Once the run is over the queue is closed: a read still waiting fails with the reason, as does any
// read after, and what was sent and not read is handed to whoever closed it, for the next run, as a
// terminal keeps type-ahead for the next program.  It knows nothing of the page: line_editor.js
// decides what is sent.

const encoder = new TextEncoder();

export class SentLines {
  // texts: lines sent before the queue was made (another run's, not read), an array the queue then
  // owns; onTaken(text): a line, or a piece, as a read first takes from it.
  constructor({ texts = [], onTaken = () => {} } = {}) {
    // Sent, not yet read: each a text until a read takes from it (a paste of many lines is not
    // encoded line by line as it comes), then its bytes left (the first alone, then); an empty one
    // is an end of input.
    this.queue = texts;
    this.onTaken = onTaken;
    this.reader = null;  // a read waiting for a line: { limit, resolve, reject }
    this.closedBy = null;  // why the queue takes and gives nothing more, once it is closed
  }

  // Lines sent (each with its line end), or pieces sent by Ctrl+D (without one; empty: the end).
  push(texts) {
    if (this.closedBy !== null) return;
    for (const text of texts) this.queue.push(text);
    this.serve();
  }

  // Whether a read now would be answered at once: a line waits for it.
  get hasLine() {
    return this.queue.length > 0;
  }

  // Whether a read waits for a line not yet sent.
  get readerWaits() {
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

  // The run is over, as `reason` (an Error) says: a read that waits fails with it, and the lines
  // sent and not read (as texts; a line a read had begun to take, its rest) are returned.
  close(reason) {
    if (this.closedBy !== null) return [];
    this.closedBy = reason;
    const unread = this.queue;
    if (unread.length > 0 && typeof unread[0] !== 'string') unread[0] = new TextDecoder().decode(unread[0]);
    this.queue = [];
    const reader = this.reader;
    this.reader = null;
    if (reader !== null) reader.reject(reason);
    return unread;
  }

  // The lines sent that no read has begun to take, as texts, from the first, up to `limit`
  // characters or a little past it; and whether there are more.
  untaken(limit) {
    const texts = [];
    let length = 0;
    for (const line of this.queue) {
      if (typeof line !== 'string') continue;
      if (length >= limit) return { texts, more: true };
      texts.push(line);
      length += line.length;
    }
    return { texts, more: false };
  }

  serve() {
    if (this.reader === null || this.queue.length === 0) return;
    const { limit, resolve } = this.reader;
    this.reader = null;
    const next = this.queue[0];
    const line = typeof next === 'string' ? encoder.encode(next) : next;
    if (line.length <= limit) this.queue.shift();
    else this.queue[0] = line.subarray(limit);  // the rest waits for the next read
    if (typeof next === 'string') this.onTaken(next);
    resolve(line.length <= limit ? line : line.subarray(0, limit));
  }
}
