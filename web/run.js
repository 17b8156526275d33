// One run of the program, as a terminal's line discipline holds it: its number, its streams as the
// program sees them (a read takes one line, sent by Enter or by Ctrl+D), the lines sent to it and
// not yet read, and whether it is over.  What it writes, and each line as the program reads it, go
// to the terminal to be shown (terminal.js); that it waits for input, and that it has exited, go to
// the page's life (run_life.js).  Once over it takes and tells nothing more, and what it was sent
// and did not read is handed back, for the next run.
import { SentLines } from './sent_lines.js';
import { whyNotNumbers } from './typed_numbers.js';

// Why a read fails once the run it was for is over: interrupted (Ctrl+C, Stop), or over.
export const INTERRUPTED = 'interrupted';
export const OVER = 'over';
// How much of the end of its standard output a run keeps, for the page to say what its answer means.
const OUTPUT_KEPT = 200;
const runOverError = (reason) => Object.assign(new Error(`the run is ${reason}`), { reason });

export class Run {
  // id: the run's number; texts: the lines sent to it before it began (what the last run did not
  // read, what was typed ahead); view: { write(stream, bytes) returning its text, echo(text), a line
  // as the program takes it }, the terminal's; onWait({ firstWait, kind }): the program waits for a line not yet sent, `kind`
  // 'numbers' while it has read nothing, 'enter' once it wrote since its last read, else 'more';
  // onExit({ code } or { error }): the program is done.
  constructor(id, { texts = [], view, onWait, onExit }) {
    this.id = id;
    this.view = view;
    this.onWait = onWait;
    this.onExit = onExit;
    this.lines = new SentLines({ texts, onTaken: (text) => this.taken(text) });
    this.waitCount = 0;
    this.readCount = 0;
    this.wroteSinceRead = false;
    this.readKind = 'numbers';  // what the read going on is for, as onWait names it
    this.notNumbers = null;  // why a line read for the numbers cannot be numbers (typed_numbers.js)
    this.notNumbersSaid = false;  // whether the page has said so
    this.output = '';  // the end of what it wrote on standard output
    this.errorWritten = '';  // its failure report, if any
    this.over = false;
  }

  // Runs program(io), which resolves with the exit code: at once, up to its first read.
  start(program) {
    program({ read: (limit) => this.read(limit), write: (stream, bytes) => this.write(stream, bytes) })
      .then((code) => this.exited({ code }), (error) => this.exited({ error }));
  }

  exited(outcome) {
    const onExit = this.onExit;
    this.onExit = () => {};  // once
    onExit(outcome);
  }

  // The program's read of standard input: at most `limit` bytes of the next line sent.  Where none
  // waits for it, it waits, and says so once it does.
  read(limit) {
    this.readKind = this.readCount === 0 ? 'numbers' : this.wroteSinceRead ? 'enter' : 'more';
    const read = this.lines.read(limit).then((bytes) => {
      this.readCount++;
      return bytes;
    });
    if (this.lines.readerWaits && !this.over) {
      const firstWait = this.waitCount === 0;
      this.waitCount++;
      this.onWait({ firstWait, kind: this.readKind });
    }
    this.wroteSinceRead = false;
    return read;
  }

  // A line as the program takes it: shown, and, read for the numbers, looked at for what cannot be
  // numbers (the Enter that finishes the run may be anything).
  taken(text) {
    if (this.readKind !== 'enter' && this.notNumbers === null) this.notNumbers = whyNotNumbers(text);
    this.view.echo(text);
  }

  write(stream, bytes) {
    if (this.over) return;
    const text = this.view.write(stream, bytes);
    if (text !== '') this.wroteSinceRead = true;
    if (stream === 2) this.errorWritten += text;
    else this.output = (this.output + text).slice(-OUTPUT_KEPT);
  }

  // Lines sent (each with its line end), or pieces sent by Ctrl+D.
  send(texts) {
    this.lines.push(texts);
  }

  // The lines sent to it that the program has not begun to read (SentLines's untaken).
  untaken(limit) {
    return this.lines.untaken(limit);
  }

  // Whether the program waits for a line that has not been sent.
  get programWaits() {
    return !this.over && this.lines.readerWaits;
  }

  // Interrupted, as a terminal's Ctrl+C: the read that waits fails, which ends the run, and nothing
  // the program writes after shows; what was sent and not read is returned (a terminal drops it).
  interrupt() {
    return this.end(INTERRUPTED);
  }

  // The run is over: it takes nothing more, and what it was sent and did not read is returned.
  finish() {
    return this.end(OVER);
  }

  end(reason) {
    this.over = true;
    this.onWait = () => {};
    return this.lines.close(runOverError(reason));
  }
}
