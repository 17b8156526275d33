// What a screen reader hears of what the program writes: each piece once, when a terminal's user
// needs it, that is when the program next waits for input or when it ends, and through one channel
// at a time:
// - while the text box does not have the keys (a run's prompt, written before it takes them), the
//   text box's name, which a screen reader says when the box takes the focus;
// - while the terminal has the focus (the answer to a line), a live region, which a screen reader
//   says as it changes, and which holds only what was last said;
// - at the end of a run, the description of what then takes the focus ("Run again"), with how the
//   run ended after it: a failure report is heard whole, then the end.
// The screen keeps all of it to be read back, the lines sent included, which are never said here:
// the screen reader said each key as it was typed.  Standard error comes after a label in the
// page's language ("Error output: ").
export class HeardOutput {
  // elements: { name, live, lastWords }: what names the text box, the live region, and what
  // describes the button that takes the focus at the end.  options: { errorLabel, language }.
  constructor(elements, options) {
    Object.assign(this, elements);
    this.errorLabel = options.errorLabel;
    this.language = options.language;
    this.unheard = [];  // what the program wrote since it was last heard: { stream, text }
  }

  // Text the program wrote on stream 1 or 2.
  wrote(stream, text) {
    if (text !== '') this.unheard.push({ stream, text });
  }

  // The program waits for input: what it wrote since it was last heard is said now, in the live
  // region while the terminal has the focus, else as the text box's name.
  waiting(terminalHasFocus) {
    if (this.unheard.length === 0) return;
    if (terminalHasFocus) {
      const said = document.createElement('p');
      this.moveUnheard(said);
      empty(this.live);
      this.live.appendChild(said);
    } else {
      this.moveUnheard(this.name);
    }
  }

  // A line was sent: what the live region said is on the screen, and goes from the region, where a
  // screen reader reading the page would come upon it again.
  lineSent() {
    empty(this.live);
  }

  // The run has ended, as the page's `end` says: what the program wrote since it was last heard (a
  // failure report) goes before it.  One element holds both: a browser may keep a description made
  // of two elements' texts as it was when the first changed.
  ended(end) {
    this.moveUnheard(this.lastWords);
    const said = document.createElement('span');
    said.lang = this.language;
    said.textContent = end;
    this.lastWords.appendChild(said);
    empty(this.live);
  }

  // Moves what was not heard into `element`, in place of what it held.
  moveUnheard(element) {
    empty(element);
    for (const { stream, text } of this.unheard) {
      if (stream === 2) {
        const label = document.createElement('span');
        label.lang = this.language;
        label.textContent = this.errorLabel;
        element.appendChild(label);
      }
      element.appendChild(document.createTextNode(text));
    }
    this.unheard = [];
  }
}

function empty(element) {
  while (element.lastChild !== null) element.removeChild(element.lastChild);
}
