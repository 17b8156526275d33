// Filling the page's template, and what may go into it.  A placeholder is a name in capitals between
// two "@" (@VERSION@); all of them are filled in one pass over the template, so text put in for
// one, a licence or a script that happens to hold "@PROGRAM@", is never taken for another.

const PLACEHOLDER = /@([A-Z]+)@/g;

// The template with each placeholder replaced by values[NAME].  Every name in `values` must stand
// in the template exactly once, and the template may hold no other.
export function fillTemplate(template, values) {
  const seen = new Map();
  for (const [, name] of template.matchAll(PLACEHOLDER)) seen.set(name, (seen.get(name) ?? 0) + 1);
  for (const name of seen.keys()) {
    if (!Object.hasOwn(values, name)) throw new Error(`the template holds @${name}@, which nothing fills`);
  }
  for (const name of Object.keys(values)) {
    const count = seen.get(name) ?? 0;
    if (count !== 1) throw new Error(`the template must hold @${name}@ once, not ${count} times`);
  }
  return template.replace(PLACEHOLDER, (_, name) => values[name]);
}

// What would end an inline element early or hide the rest of the page in a comment: inside a
// <script>, "</script" ends it and "<!--" with "<script" can keep it open; "</style" ends a <style>.
const CLOSERS = { script: /<\/script|<!--|<script/i, style: /<\/style|<!--/i };

// Characters HTML does not allow in a document as they stand: the control characters but tab, line
// feed, form feed and carriage return.
const CONTROL_CHARACTER = /[\x00-\x08\x0b\x0e-\x1f\x7f]/;
const NOT_ASCII = /[^\x00-\x7f]/u;

// Text with its line ends as the browser reads them: the HTML parser turns CR LF and a CR alone into
// LF before anything else, and the browser hashes an inline script or stylesheet as it reads it.
// So a file checked out with CR LF line ends (on Windows) gives the page the same text, the same
// hashes and the same bytes as one with LF.
export const browserLineEnds = (text) => text.replace(/\r\n?/g, '\n');

// `text`, checked fit to stand whole inside a <script> or <style> element (`kind`), its line ends
// as the browser will read them.
export function inlineText(kind, raw) {
  const text = browserLineEnds(raw);
  const control = CONTROL_CHARACTER.exec(text);
  if (control !== null) {
    throw new Error(`the ${kind} holds the control character U+${control[0].charCodeAt(0).toString(16)
      .padStart(4, '0')} as it stands, which HTML does not allow`);
  }
  const foreign = NOT_ASCII.exec(text);
  if (foreign !== null) {
    throw new Error(`the ${kind} holds "${foreign[0]}", which is not ASCII: the page's script and ` +
      'stylesheet say every other character by an escape');
  }
  const found = CLOSERS[kind].exec(text);
  if (found !== null) {
    const around = text.slice(Math.max(0, found.index - 30), found.index + 30);
    throw new Error(`the ${kind} holds "${found[0]}", which would break its element: …${around}…`);
  }
  return text;
}

// The page in ASCII alone: every other character of its markup as a character reference, which means
// the same.  A browser reads an all-ASCII page faster (doc/performance.md says how much).
// The inline script and stylesheet, where a reference would not be read as one, are ASCII already
// (inlineText).
export const asciiMarkup = (page) =>
  page.replace(/[^\x00-\x7f]/gu, (character) => `&#${character.codePointAt(0)};`);

export const escapeHtml = (text) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// The commit as the footer keeps it (for whoever looks, not shown): its first 12 hexadecimal digits,
// which name it as well as the 40 do.
export const shortCommit = (commit) => (/^[0-9a-f]{40}$/.test(commit) ? commit.slice(0, 12) : commit);

// A licence's text as paragraphs of markup, each one text that wraps to the page's width: its lines
// are joined where the file breaks them only to keep them short.
export const licenceMarkup = (text) => browserLineEnds(text).trim().split(/\n\s*\n/)
  .map((paragraph) => `<p>${escapeHtml(paragraph.replace(/\s*\n\s*/g, ' '))}</p>`).join('\n');
