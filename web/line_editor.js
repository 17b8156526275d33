// The line being typed, and the one place that decides what a key or an input event does to it.
// The line itself is the text box's value: the browser edits it as any text field (typing,
// Backspace and Delete, moving the caret, an input method's composition, a screen reader's editing
// commands), and the page only shows it.  What the terminal does itself is decided here: Enter sends
// the line, Ctrl+D ends the input, Ctrl+C with nothing selected interrupts the program (with a
// selection it copies, as in a terminal), Ctrl+A in the terminal selects the screen (the line after
// its prompt with it), a paste goes in as typed (its line ends sending lines), and PageUp, PageDown (and on the
// screen the arrows, Home and End) scroll the screen.  Keys typed while the screen has the focus
// (after scrolling it), or where nothing else takes keys (the page itself, a button, which takes
// only Space and Enter), go to the line as they would from the text box: characters, Enter,
// Backspace, Delete, the arrows, Ctrl+D and Ctrl+C.  The Enter that a dead key's accent is pending
// on (´ on a Czech keyboard) sends the line once the accent is in it; an input method's own Enter,
// which ends its composition, sends nothing.  Nothing here knows the page: events come in as plain
// descriptions, and what to do goes out as an action.

import { DELETE, isHighSurrogate, isLowSurrogate } from './characters.js';

// What to do with an event:
//   { kind: 'native' }                   the browser does what it does (the event is left alone)
//   { kind: 'ignore' }                   nothing happens (the event is stopped)
//   { kind: 'enter' }                    the line, with a line end, goes to the program
//   { kind: 'end-of-input' }             the line as it stands, without one (on an empty line: the end)
//   { kind: 'interrupt' }                the program is interrupted, as by a terminal's Ctrl+C
//   { kind: 'enter', afterComposition }  likewise, once a dead key's pending accent is in the line
//   { kind: 'insert', text }             text goes in at the caret, as typed (see applyText)
//   { kind: 'delete-forward' }           the character after the caret goes (Delete)
//   { kind: 'caret', to }                the caret moves 'left', 'right', to the 'start' or the 'end'
//   { kind: 'select-screen' }            the screen is selected, all of it, to copy
//   { kind: 'to-line', then }            from the screen or the page: the text box takes the keys,
//                                        then `then`
//   { kind: 'scroll', by, direction }    the screen scrolls by a 'line' or a 'page', up (-1) or down (1)
//   { kind: 'scroll', to }               the screen scrolls to its 'start' or its 'end'
const NATIVE = { kind: 'native' };
const IGNORE = { kind: 'ignore' };
const INTERRUPT = { kind: 'interrupt' };
const SELECT_SCREEN = { kind: 'select-screen' };

// Keys that scroll the screen: from the text box only those it has no use for itself.
const SCROLL_KEYS = {
  PageUp: { kind: 'scroll', by: 'page', direction: -1 },
  PageDown: { kind: 'scroll', by: 'page', direction: 1 },
};
const SCREEN_KEYS = {
  ...SCROLL_KEYS,
  ArrowUp: { kind: 'scroll', by: 'line', direction: -1 },
  ArrowDown: { kind: 'scroll', by: 'line', direction: 1 },
  Home: { kind: 'scroll', to: 'start' },
  End: { kind: 'scroll', to: 'end' },
};

// The action for an event, from a description of it:
//   type: 'keydown', 'beforeinput' or 'paste';
//   key, code (the physical key, as on a US layout), ctrlKey, altKey, metaKey (keydown);
//   composing (keydown): the key is an input method's, its composition under way or just ended by
//   this key; deadKey (keydown): the composition under way is a dead key's pending accent;
//   selected (keydown): text is selected, in the text box or on the page;
//   onControl (keydown, on the page): a button or a link has the focus;
//   inputType, data (beforeinput);
//   text (paste: the text pasted, or null where the browser gives the page none);
// and where it happened: on the 'textBox', the 'screen' or the 'page' (where nothing takes text),
// and whether the program still takes input (`accepting`; once it has ended, nothing typed goes
// anywhere).
export function actionFor(event, { place, accepting }) {
  if (place === 'screen' || place === 'page') return awayFromLine(event, { place, accepting });
  const edit = editFor(event);
  if (edit.kind === 'native' || edit.kind === 'scroll' || edit === SELECT_SCREEN) return edit;
  if (edit === INTERRUPT && !accepting) return NATIVE;  // nothing to interrupt: the browser's Ctrl+C
  return accepting ? edit : IGNORE;
}

// Keys that edit the line, from wherever they are typed: the line's caret moved, or the character
// after it taken.
const LINE_KEYS = {
  Delete: { kind: 'delete-forward' },
  ArrowLeft: { kind: 'caret', to: 'left' },
  ArrowRight: { kind: 'caret', to: 'right' },
  ArrowUp: { kind: 'caret', to: 'start' },
  ArrowDown: { kind: 'caret', to: 'end' },
  Home: { kind: 'caret', to: 'start' },
  End: { kind: 'caret', to: 'end' },
};

// On the screen, its scroll keys scroll it; there and on the page, what would edit the line (a
// character, Enter, Ctrl+D, Backspace, Delete, the arrows) goes to the line, and the text box takes
// the keys from then on; Ctrl+C interrupts the program, as from the text box.  A button takes
// Space and Enter itself.
function awayFromLine(event, { place, accepting }) {
  if (event.type === 'paste') return accepting ? editFor(event) : NATIVE;
  if (event.type !== 'keydown' || event.altKey || event.metaKey) return NATIVE;
  if (place === 'screen' && !event.ctrlKey && SCREEN_KEYS.hasOwnProperty(event.key)) return SCREEN_KEYS[event.key];
  // Ctrl+A selects the screen from the terminal, and from the page the whole page, as the browser does.
  if (event.ctrlKey && controlLetter(event) === 'a') return place === 'screen' ? SELECT_SCREEN : NATIVE;
  if (!accepting || event.composing) return NATIVE;
  if (event.onControl && (event.key === ' ' || event.key === 'Enter')) return NATIVE;
  const edit = editFor(event);
  if (edit === INTERRUPT) return edit;
  if (edit.kind === 'enter' || edit.kind === 'end-of-input') return { kind: 'to-line', then: edit };
  if (event.ctrlKey) return NATIVE;
  if (event.key === 'Backspace') return { kind: 'to-line', then: { kind: 'insert', text: DELETE } };
  if (LINE_KEYS.hasOwnProperty(event.key)) return { kind: 'to-line', then: LINE_KEYS[event.key] };
  if (typeof event.key === 'string' && [...event.key].length === 1) {
    return { kind: 'to-line', then: { kind: 'insert', text: event.key } };
  }
  return NATIVE;
}

// The letter a key pressed with Ctrl stands for: the letter it makes where the layout makes a Latin
// one (on Dvorak the key where a US keyboard has E makes D), and where it makes a letter of another
// script (Cyrillic, Greek), the letter a US keyboard has on that key.  Lower case; null for a key
// that makes no letter.
function controlLetter(event) {
  const key = typeof event.key === 'string' ? event.key : '';
  if (/^[a-z]$/i.test(key)) return key.toLowerCase();
  if (key.length === 1 && key.charCodeAt(0) > 0x7f) {
    const found = /^Key([A-Z])$/.exec(event.code || '');
    if (found !== null) return found[1].toLowerCase();
  }
  return null;
}

function editFor(event) {
  switch (event.type) {
    case 'keydown': {
      // An input method's keys are its own until it is done, the Enter that ends its composition
      // included; but a dead key's pending accent keeps no Enter: the browser puts the accent in,
      // and the line goes once it has.  A phone's Return comes as a keydown of Enter, on Android
      // with the keyCode 229 that its keyboards give every key: that is Enter (the terminal tells
      // the two apart, `composing`).
      if (event.composing && event.deadKey && event.key === 'Enter') return { kind: 'enter', afterComposition: true };
      if (event.composing || event.altKey || event.metaKey) return NATIVE;
      if (event.ctrlKey) {
        const letter = controlLetter(event);
        if (letter === 'd') return { kind: 'end-of-input' };
        if (letter === 'c' && !event.selected) return INTERRUPT;
        if (letter === 'a') return SELECT_SCREEN;
        return NATIVE;
      }
      if (event.key === 'Enter') return { kind: 'enter' };
      return SCROLL_KEYS.hasOwnProperty(event.key) ? SCROLL_KEYS[event.key] : NATIVE;
    }
    case 'beforeinput':
      // Text that would put a line end or a control character into the line (dropped, or from a
      // keyboard's suggestion) goes in as typed.
      if (typeof event.data === 'string' && CONTROL_CHARACTER.test(event.data)) {
        return { kind: 'insert', text: event.data };
      }
      return NATIVE;
    case 'paste':
      // Where the browser hands the page the text, it goes in as typed, lines and all; else the
      // browser pastes it into the field itself.
      return typeof event.text === 'string' ? { kind: 'insert', text: event.text } : NATIVE;
    default:
      return NATIVE;
  }
}

// The characters that are not text of the line: the control characters but tab.
const CONTROL_CHARACTER = /[\x00-\x08\x0a-\x1f\x7f]/;
const CONTROL_CHARACTERS = /[\x00-\x08\x0a-\x1f\x7f]/g;
// Built from its code, so that the page's script holds no control character as it stands.
const END_OF_TRANSMISSION = String.fromCharCode(0x04);  // Ctrl+D

// Text typed or pasted at the caret of the line `value`, the selection [start, end) replaced: CR LF,
// CR and LF each end a line, which goes to the program with a line end; DEL and BS take back the
// character before; Ctrl+D sends the line as it stands (on an empty line: the end of input); other
// control characters but tab are dropped.  Returns what goes to the program, one piece a line or
// Ctrl+D, in order, and the line left with its caret.
export function applyText(value, start, end, text) {
  const sent = [];
  let line = value.slice(0, start);
  const rest = value.slice(end);
  let from = 0;
  let afterCarriageReturn = false;
  CONTROL_CHARACTERS.lastIndex = 0;
  for (let match = CONTROL_CHARACTERS.exec(text); ; match = CONTROL_CHARACTERS.exec(text)) {
    const to = match === null ? text.length : match.index;
    if (to > from) {
      line += text.slice(from, to);
      afterCarriageReturn = false;
    }
    if (match === null) break;
    const character = match[0];
    const wasCarriageReturn = afterCarriageReturn;
    afterCarriageReturn = character === '\r';
    from = to + 1;
    if (character === '\n' && wasCarriageReturn) continue;  // the LF of a CR LF
    if (character === '\r' || character === '\n') {
      sent.push(`${line}\n`);
      line = '';
    } else if (character === DELETE || character === '\b') {
      line = withoutLastCharacter(line);
    } else if (character === END_OF_TRANSMISSION) {
      sent.push(line);
      line = '';
    }
  }
  return { sent, value: line + rest, caret: line.length };
}

// The text without its last character, a whole code point: a character outside the Basic
// Multilingual Plane (an emoji typed on a phone) is two UTF-16 units in a JavaScript string.
export function withoutLastCharacter(text) {
  const pair = text.length >= 2 && isLowSurrogate(text.charCodeAt(text.length - 1)) &&
    isHighSurrogate(text.charCodeAt(text.length - 2));
  return text.slice(0, pair ? -2 : -1);
}
