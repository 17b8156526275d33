// The page terminal's line editing and reading without a page: what each key or input event does
// (line_editor.js's one table), what typed or pasted text sends and leaves in the line, and what
// the program's reads get.  Run by node's test runner.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { actionFor, applyText, withoutLastCharacter } from '../../web/line_editor.js';
import { SentLines } from '../../web/sent_lines.js';

// A keydown as the terminal describes it; `code` is the physical key, as on a US layout.
const key = (name, modifiers = {}) => ({ type: 'keydown', key: name, code: '', ctrlKey: false, altKey: false,
  metaKey: false, composing: false, selected: false, ...modifiers });
const ctrl = (name, code, more = {}) => key(name, { ctrlKey: true, code, ...more });
const input = (inputType, data = null) => ({ type: 'beforeinput', inputType, data });
const paste = (text) => ({ type: 'paste', text });
const typing = { place: 'textBox', accepting: true };
const ended = { place: 'textBox', accepting: false };
const onScreen = { place: 'screen', accepting: true };
const onPage = { place: 'page', accepting: true };
const onButton = (event) => ({ ...event, onControl: true });

const NATIVE = { kind: 'native' };
const IGNORE = { kind: 'ignore' };
const ENTER = { kind: 'enter' };
const END = { kind: 'end-of-input' };
const INTERRUPT = { kind: 'interrupt' };

const actions = [
  // The terminal's own keys.
  ['Enter sends the line', key('Enter'), typing, ENTER],
  ['Ctrl+D ends the input', ctrl('d', 'KeyD'), typing, END],
  ['Ctrl+D with Caps Lock too', ctrl('D', 'KeyD'), typing, END],
  // Ctrl with a letter: the letter the layout makes, where it makes a Latin one; else the letter a
  // US keyboard has on that key.
  ['Ctrl+D on Dvorak, where the key of a US E makes D', ctrl('d', 'KeyE'), typing, END],
  ['Ctrl on Dvorak\'s key where a US keyboard has D, which makes E, is not Ctrl+D', ctrl('e', 'KeyD'), typing, NATIVE],
  ['Ctrl on Colemak\'s key where a US keyboard has D, which makes S', ctrl('s', 'KeyD'), typing, NATIVE],
  ['Ctrl on Workman\'s key where a US keyboard has D, which makes H', ctrl('h', 'KeyD'), typing, NATIVE],
  ['Ctrl+D on Colemak, where the key of a US G makes D', ctrl('d', 'KeyG'), typing, END],
  ['Ctrl+D on a Cyrillic layout, by the key', ctrl('\u0432', 'KeyD'), typing, END],
  ['Ctrl+D on a Greek layout, by the key', ctrl('\u03b4', 'KeyD'), typing, END],
  ['Ctrl with the D of another layout\'s key is not Ctrl+D', ctrl('\u0432', 'KeyF'), typing, NATIVE],
  ['Ctrl+C with nothing selected interrupts the program', ctrl('c', 'KeyC'), typing, INTERRUPT],
  ['Ctrl+C on Dvorak, where the key of a US I makes C', ctrl('c', 'KeyI'), typing, INTERRUPT],
  ['Ctrl+C on a Cyrillic layout, by the key', ctrl('\u0441', 'KeyC'), typing, INTERRUPT],
  ['Ctrl+C with text selected copies it', ctrl('c', 'KeyC', { selected: true }), typing, NATIVE],
  ['Ctrl+C once the run has ended is the browser\'s', ctrl('c', 'KeyC'), ended, NATIVE],
  ['Ctrl+C on the screen interrupts the program', ctrl('c', 'KeyC'), onScreen, INTERRUPT],
  ['Ctrl+C on the screen with text selected copies it', ctrl('c', 'KeyC', { selected: true }), onScreen, NATIVE],
  // An input method's keys, and the Enter that ends its composition, are its own: the terminal says
  // so (`composing`) for Safari's Enter with the keyCode 229 right after a composition's end.  A
  // phone's Return, a keydown of Enter with the keyCode 229 and no composition ended, is Enter.
  ['an input method\'s Enter is its own', key('Enter', { composing: true }), typing, NATIVE],
  ['an input method\'s Enter on the screen is its own', key('Enter', { composing: true }), onScreen, NATIVE],
  // A dead key's pending accent (´ on a Czech keyboard) keeps no Enter: the line goes once the accent
  // is in it.
  ['Enter on a dead key\'s pending accent sends the line, after it', key('Enter', { composing: true, deadKey: true }),
    typing, { kind: 'enter', afterComposition: true }],
  // Ctrl+A in the terminal selects the screen; on the page, the page (the browser's).
  ['Ctrl+A in the text box selects the screen', ctrl('a', 'KeyA'), typing, { kind: 'select-screen' }],
  ['Ctrl+A on the screen selects it', ctrl('a', 'KeyA'), onScreen, { kind: 'select-screen' }],
  ['Ctrl+A on the page is the browser\'s', ctrl('a', 'KeyA'), onPage, NATIVE],
  // A key held down since before the terminal had the focus (Enter held on "Run again") types
  // nothing when it repeats.
  ['pasted text goes in as typed', paste('1\n2'), typing, { kind: 'insert', text: '1\n2' }],
  ['dropped text with a line end goes in as typed', input('insertFromDrop', '3 4\n'), typing,
    { kind: 'insert', text: '3 4\n' }],
  // What the text box does itself: the line is its value.
  ['a letter is typed by the text box', key('3'), typing, NATIVE],
  ['Backspace is the text box\'s', key('Backspace'), typing, NATIVE],
  ['the arrows move its caret', key('ArrowLeft'), typing, NATIVE],
  ['Home moves its caret', key('Home'), typing, NATIVE],
  ['typed text without a line end', input('insertText', '3 4'), typing, NATIVE],
  ['a deletion', input('deleteContentBackward'), typing, NATIVE],
  ['Ctrl+V is the browser\'s', ctrl('v', 'KeyV'), typing, NATIVE],
  ['Alt+Enter is the browser\'s', key('Enter', { altKey: true }), typing, NATIVE],
  ['Cmd+D is the browser\'s', key('d', { metaKey: true }), typing, NATIVE],
  ['a paste the browser gives no text of', paste(null), typing, NATIVE],
  // Scrolling the screen: from the text box the keys it has no use for, on the screen the rest.
  ['PageUp in the text box scrolls the screen', key('PageUp'), typing,
    { kind: 'scroll', by: 'page', direction: -1 }],
  ['PageDown on the screen', key('PageDown'), onScreen, { kind: 'scroll', by: 'page', direction: 1 }],
  ['ArrowUp on the screen', key('ArrowUp'), onScreen, { kind: 'scroll', by: 'line', direction: -1 }],
  ['ArrowDown on the screen', key('ArrowDown'), onScreen, { kind: 'scroll', by: 'line', direction: 1 }],
  ['Home on the screen', key('Home'), onScreen, { kind: 'scroll', to: 'start' }],
  ['End on the screen', key('End'), onScreen, { kind: 'scroll', to: 'end' }],
  ['Ctrl+End on the screen is the browser\'s', key('End', { ctrlKey: true }), onScreen, NATIVE],
  // Keys that edit the line, typed on the screen, go to the line.
  ['a character on the screen goes to the line', key('3'), onScreen,
    { kind: 'to-line', then: { kind: 'insert', text: '3' } }],
  ['Enter on the screen sends the line', key('Enter'), onScreen, { kind: 'to-line', then: ENTER }],
  ['Ctrl+D on the screen ends the input', ctrl('d', 'KeyD'), onScreen, { kind: 'to-line', then: END }],
  ['Backspace on the screen takes back a character', key('Backspace'), onScreen,
    { kind: 'to-line', then: { kind: 'insert', text: String.fromCharCode(0x7f) } }],
  ['Tab on the screen moves the focus', key('Tab'), onScreen, NATIVE],
  // Typed where nothing takes keys (the heading clicked, a button), the keys that edit, send or
  // interrupt go to the line as characters do; a button keeps its Space and Enter.
  ['a character on the page goes to the line', key('5'), onPage, { kind: 'to-line', then: { kind: 'insert', text: '5' } }],
  ['Enter on the page sends the line', key('Enter'), onPage, { kind: 'to-line', then: ENTER }],
  ['Backspace on the page takes back a character', key('Backspace'), onPage,
    { kind: 'to-line', then: { kind: 'insert', text: String.fromCharCode(0x7f) } }],
  ['Delete on the page', key('Delete'), onPage, { kind: 'to-line', then: { kind: 'delete-forward' } }],
  ['ArrowLeft on the page moves the line\'s caret', key('ArrowLeft'), onPage,
    { kind: 'to-line', then: { kind: 'caret', to: 'left' } }],
  ['End on the page', key('End'), onPage, { kind: 'to-line', then: { kind: 'caret', to: 'end' } }],
  ['Ctrl+D on the page ends the input', ctrl('d', 'KeyD'), onPage, { kind: 'to-line', then: END }],
  ['Ctrl+C on the page interrupts', ctrl('c', 'KeyC'), onPage, INTERRUPT],
  ['Ctrl+C on the page with text selected copies it', ctrl('c', 'KeyC', { selected: true }), onPage, NATIVE],
  ['a paste on the page goes in as typed', paste('3 4\n'), onPage, { kind: 'insert', text: '3 4\n' }],
  ['Space on a button presses it', onButton(key(' ')), onPage, NATIVE],
  ['Enter on a button presses it', onButton(key('Enter')), onPage, NATIVE],
  ['a character on a button goes to the line', onButton(key('7')), onPage,
    { kind: 'to-line', then: { kind: 'insert', text: '7' } }],
  ['Backspace on a button goes to the line', onButton(key('Backspace')), onPage,
    { kind: 'to-line', then: { kind: 'insert', text: String.fromCharCode(0x7f) } }],
  ['Tab on the page moves the focus', key('Tab'), onPage, NATIVE],
  ['a character on the screen after the end is the browser\'s', key('3'), { place: 'screen', accepting: false },
    NATIVE],
  // Once the program has ended, nothing typed goes anywhere; scrolling still works.
  ['Enter after the end', key('Enter'), ended, IGNORE],
  ['Ctrl+D after the end', ctrl('d', 'KeyD'), ended, IGNORE],
  ['a paste after the end', paste('1 2\n'), ended, IGNORE],
  ['PageUp after the end', key('PageUp'), ended, { kind: 'scroll', by: 'page', direction: -1 }],
];

for (const [name, event, where, expected] of actions) {
  test(`action: ${name}`, () => {
    assert.deepEqual(actionFor(event, where), expected);
  });
}

const DEL = String.fromCharCode(0x7f);
const CTRL_D = String.fromCharCode(0x04);
// [name, line, caret start and end, text, what is sent, the line left, its caret]
const texts = [
  ['Enter ends a line, which goes whole', '', [0, 0], '3 4\n', ['3 4\n'], '', 0],
  ['text goes in at the caret', '3 ', [2, 2], '4', [], '3 4', 3],
  ['text replaces the selection', '3 9 9', [2, 5], '4', [], '3 4', 3],
  ['a line end sends what is before the caret and what came in; the rest stays', '1 X', [2, 2], '2\n',
    ['1 2\n'], 'X', 0],
  ['CR LF, CR and LF each end one line', '', [0, 0], 'a\r\nb\rc\n', ['a\n', 'b\n', 'c\n'], '', 0],
  ['DEL and BS take back the character before', 'ab', [2, 2], `${DEL}${DEL}${DEL}c\n\bd`, ['c\n'], 'd', 1],
  ['DEL takes back a whole character, an emoji\'s two units', 'x', [1, 1], `\u{1F600}${DEL}\n`, ['x\n'], '', 0],
  ['Ctrl+D sends the line as it stands', '', [0, 0], `5 10${CTRL_D}${CTRL_D}`, ['5 10', ''], '', 0],
  ['control characters but tab are dropped', '', [0, 0], '1\t2\x01\x1b3\n', ['1\t23\n'], '', 0],
  ['text beyond ASCII stays as it is', '', [0, 0], '\u010d\n', ['\u010d\n'], '', 0],
];

for (const [name, value, [start, end], text, sent, left, caret] of texts) {
  test(`text: ${name}`, () => {
    assert.deepEqual(applyText(value, start, end, text), { sent, value: left, caret });
  });
}

test('a character is taken back whole, a surrogate pair and all', () => {
  assert.equal(withoutLastCharacter('a\u{1F600}'), 'a');
  assert.equal(withoutLastCharacter('ab'), 'a');
  assert.equal(withoutLastCharacter('\uDE00'), '');  // a lone low surrogate is one unit
  assert.equal(withoutLastCharacter(''), '');
});

test('a long paste is taken in one pass, a line at a time', () => {
  const lines = Array.from({ length: 10000 }, (_, index) => `${index} ${index + 1}\n`);
  const started = process.hrtime.bigint();
  const { sent, value } = applyText('', 0, 0, lines.join(''));
  assert.deepEqual(sent, lines);
  assert.equal(value, '');
  assert.ok(process.hrtime.bigint() - started < 1_000_000_000n, 'took a second or more');
});

const decode = (bytes) => new TextDecoder().decode(bytes);

// Reads until `count` reads have returned, each with at most `limit` bytes.
async function reads(lines, count, limit = 128) {
  const got = [];
  for (let index = 0; index < count; index++) got.push(decode(await lines.read(limit)));
  return got;
}

test('one line a read, however many were sent ahead', async () => {
  const lines = new SentLines();
  lines.push(['1\n', '2\n', '']);
  assert.deepEqual(await reads(lines, 3), ['1\n', '2\n', '']);
});

test('a read waits for a line to be sent', async () => {
  const lines = new SentLines();
  let got = null;
  assert.ok(!lines.hasLine);
  const pending = lines.read(128).then((bytes) => (got = decode(bytes)));
  await Promise.resolve();
  assert.equal(got, null);
  lines.push(['12\n']);
  await pending;
  assert.equal(got, '12\n');
  lines.push(['3\n']);
  assert.ok(lines.hasLine, 'a line sent ahead waits for the next read');
});

test('a line longer than a read is taken in parts, in order, as UTF-8', async () => {
  const lines = new SentLines();
  lines.push(['abcdefg\n', '\u010d\n']);
  assert.deepEqual(await reads(lines, 4, 3), ['abc', 'def', 'g\n', '\u010d\n']);
});

test('closed, the queue ends the read that waits and every later one, and takes nothing more', async () => {
  const lines = new SentLines();
  const waiting = lines.read(128);
  const reason = new Error('interrupted');
  lines.close(reason);
  await assert.rejects(waiting, (error) => error === reason);
  lines.push(['3\n']);
  assert.ok(!lines.hasLine);
  await assert.rejects(lines.read(128), (error) => error === reason);
});

// What a run did not read is the next run's, as a terminal's type-ahead is the next program's: the
// queue hands it back as it closes, a line a read had begun to take its rest, and each line is
// shown as a read first takes from it.
test('closed, what was sent and not read is handed back, for the next run', async () => {
  const taken = [];
  const lines = new SentLines({ texts: ['0\n'], onTaken: (text) => taken.push(text) });
  lines.push(['abcdef\n', '1\n', '2\n']);
  assert.deepEqual(await reads(lines, 2, 3), ['0\n', 'abc']);
  assert.deepEqual(taken, ['0\n', 'abcdef\n']);
  assert.deepEqual(lines.untaken(100), { texts: ['1\n', '2\n'], more: false });
  assert.deepEqual(lines.untaken(1), { texts: ['1\n'], more: true });
  assert.deepEqual(lines.close(new Error('ended')), ['def\n', '1\n', '2\n']);
  assert.ok(!lines.hasLine);
  assert.deepEqual(lines.close(new Error('again')), []);
});

test('one read at a time', async () => {
  const lines = new SentLines();
  lines.read(1);
  await assert.rejects(lines.read(1), /one read at a time/);
});
