// The page's terminal screen: what the program writes, standard output and standard error apart,
// and the echo of what is typed, in one scrolling text.  CR LF (and LF) end a line; a CR alone is
// dropped, for nothing here moves the cursor back.  Standard error is marked for the eye (a
// colour) and for a screen reader (a hidden "Error output:" before it).

export class TerminalView {
  #screen;
  #decoders = new Map();  // per stream, so that a character split between writes comes out whole
  #lineEcho = [];  // the echo of the line being typed, span by span, for Backspace
  #scrollPending = false;

  constructor(screen) {
    this.#screen = screen;
  }

  clear() {
    this.#screen.replaceChildren();
    this.#decoders.clear();
    this.#lineEcho = [];
  }

  // Bytes the program wrote on stream 1 or 2.
  write(stream, bytes) {
    if (!this.#decoders.has(stream)) this.#decoders.set(stream, new TextDecoder());
    const text = this.#decoders.get(stream).decode(bytes, { stream: true }).replace(/\r/g, '');
    if (text !== '') this.#append(stream === 2 ? 'stderr' : 'stdout', text);
  }

  // Typed text, shown as the terminal echoes it.
  echo(text) {
    const span = this.#append('echo', text);
    if (text === '\n') {
      this.#lineEcho = [];
    } else if (this.#lineEcho.at(-1) !== span) {
      this.#lineEcho.push(span);
    }
  }

  // Backspace: the last character echoed of the line being typed.
  erase() {
    const span = this.#lineEcho.at(-1);
    if (span === undefined) return;
    const characters = [...span.textContent];
    characters.pop();
    span.textContent = characters.join('');
    if (characters.length === 0) {
      this.#lineEcho.pop();
      span.remove();
    }
  }

  // Once a frame, after the writes of that frame: reading the height here would lay the page out
  // at every write.
  #scrollToEnd() {
    if (this.#scrollPending) return;
    this.#scrollPending = true;
    requestAnimationFrame(() => {
      this.#scrollPending = false;
      this.#screen.scrollTop = this.#screen.scrollHeight;
    });
  }

  // Adds to the last span when it is of the same kind, else starts a new one; returns it.
  #append(kind, text) {
    let span = this.#screen.lastElementChild;
    if (span === null || span.dataset.kind !== kind) {
      span = document.createElement('span');
      span.dataset.kind = kind;
      span.className = kind;
      if (kind === 'stderr') {
        const label = document.createElement('span');
        label.className = 'visually-hidden';
        label.textContent = 'Error output: ';
        span.append(label);
      }
      this.#screen.append(span);
    }
    span.append(text);
    this.#scrollToEnd();
    return span;
  }
}
