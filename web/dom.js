// Small helpers for the page's elements.

// Takes every child out of `element`.  (Node.replaceChildren is newer than the browsers the page is
// made for.)
export function empty(element) {
  while (element.lastChild !== null) element.removeChild(element.lastChild);
}

// A span of the page's own words, in `language`, among the program's: the label "Error output: "
// before standard error, or what names an earlier run.  With `className`, a class of its own (on the
// screen, a label that only a screen reader reads).
export function wordsSpan(text, language, className = '') {
  const span = document.createElement('span');
  if (className !== '') span.className = className;
  span.lang = language;
  span.textContent = text;
  return span;
}

// The text of `copy` (a copy of part of the screen, which this takes apart) as the eye reads it:
// without the labels only a screen reader reads.
export function seenText(copy) {
  for (const label of copy.querySelectorAll('.label')) label.parentNode.removeChild(label);
  return copy.textContent;
}

// What a part of the page added to the document and its elements (listeners, as xterm.js keeps
// them), taken away again, all of it, by dispose().  What is added once it is disposed is disposed
// at once, as xterm.js's rule is: nothing outlives its owner.
export class Disposables {
  constructor() {
    this.disposers = [];
    this.disposed = false;
  }

  // `listener` for `type` events on `target`, until disposed.
  listen(target, type, listener, options) {
    target.addEventListener(type, listener, options);
    return this.add(() => target.removeEventListener(type, listener, options));
  }

  // `dispose()` is called with the rest; returns it, which may be called earlier on its own.
  add(dispose) {
    let done = false;
    const once = () => {
      if (done) return;
      done = true;
      dispose();
    };
    if (this.disposed) once();
    else this.disposers.push(once);
    return once;
  }

  dispose() {
    this.disposed = true;
    for (const dispose of this.disposers.splice(0).reverse()) dispose();
  }
}
