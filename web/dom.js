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
