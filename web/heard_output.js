// What a screen reader hears of what the program writes: each piece once, when a terminal's user
// needs it, that is when the program next waits for input (a read that really waits, for no line
// has been sent ahead of it) or when it ends, and through one channel at a time:
// - while the text box does not have the keys (a run's prompt, written before it takes them), the
//   text box's name, which a screen reader says when the box takes the focus;
// - while the terminal has the focus (the answer to a line), a live region, which a screen reader
//   says as it changes, and which holds only what was last said;
// - at the end of a run, whatever is left: the page says it with how the run ended (page.js).
// What is handed over is never taken back unheard: the live region is emptied only once a line has
// been sent after it, or when the next run begins.  The screen keeps all of it to be read back, the
// lines sent included, which are never said here: the screen reader said each key as it was
// typed.  Standard error comes after a label in the page's language ("Error output: ").
import { empty, wordsSpan } from './dom.js';

export class HeardOutput {
  // elements: { textBoxName, liveOutput }: what names the text box, and the live region.
  // options: { errorLabel, language }.
  constructor(elements, options) {
    Object.assign(this, elements);
    this.errorLabel = options.errorLabel;
    this.language = options.language;
    this.unheard = [];  // what the program wrote since it was last heard: { stream, text }
  }

  // A run begins: nothing of the last one is left to say.
  beginRun() {
    this.unheard = [];
    empty(this.liveOutput);
  }

  // Text the program wrote on stream 1 or 2.
  wrote(stream, text) {
    if (text !== '') this.unheard.push({ stream, text });
  }

  // The program waits for input, with no line sent ahead: what it wrote since it was last heard is
  // said now, in the live region while the terminal has the focus, else as the text box's name.
  // `otherwise`, when it wrote nothing, is said in the live region instead (that it waits for more).
  waiting(terminalHasFocus, otherwise = '') {
    if (this.unheard.length === 0) {
      if (otherwise !== '' && terminalHasFocus) this.say([wordsSpan(otherwise, this.language)]);
      return;
    }
    if (terminalHasFocus) this.say(this.takeUnheard());
    else this.fill(this.textBoxName, this.takeUnheard());
  }

  // A line was sent: what the live region said has been heard, and goes from the region, where a
  // screen reader reading the page would come upon it again.
  lineSent() {
    empty(this.liveOutput);
  }

  // The run has ended: the nodes that say what is left unheard (a failure report, or an answer to
  // lines pasted in one go), for the page to say with how the run ended.  The live region holds
  // nothing more: what it said of the run (that it waits for more input) no longer holds.
  runOver() {
    empty(this.liveOutput);
    return this.takeUnheard();
  }

  say(nodes) {
    const said = document.createElement('p');
    for (const node of nodes) said.appendChild(node);
    empty(this.liveOutput);
    this.liveOutput.appendChild(said);
  }

  fill(element, nodes) {
    empty(element);
    for (const node of nodes) element.appendChild(node);
  }

  // What was not heard, as nodes: each stream's text, standard error after its label.
  takeUnheard() {
    const nodes = [];
    for (const { stream, text } of this.unheard) {
      if (stream === 2) nodes.push(wordsSpan(this.errorLabel, this.language));
      nodes.push(document.createTextNode(text));
    }
    this.unheard = [];
    return nodes;
  }
}
