// The page terminal's line discipline without a page: what reads get and what is echoed, for a
// table of keystrokes.  Run by node's test runner.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { LineDiscipline } from '../../web/line_discipline.js';

// A discipline whose echo is written out as text, "<" for each erased character.
function withEcho() {
  const echo = { shown: '' };
  const discipline = new LineDiscipline({
    text: (text) => (echo.shown += text),
    erase: () => (echo.shown += '<'),
  });
  return { discipline, echo };
}

const decode = (bytes) => new TextDecoder().decode(bytes);

// Reads until `count` reads have returned, each with at most `limit` bytes.
async function reads(discipline, count, limit = 128) {
  const got = [];
  for (let index = 0; index < count; index++) got.push(decode(await discipline.read(limit)));
  return got;
}

const cases = [
  { name: 'Enter ends a line, which a read takes whole', typed: '3 4\n', reads: ['3 4\n'],
    echo: '3 4\n' },
  { name: 'one line a read, however many are typed ahead', typed: '1\n2\n', reads: ['1\n', '2\n'],
    echo: '1\n2\n' },
  { name: 'CR LF, CR and LF each end one line', typed: 'a\r\nb\rc\n', reads: ['a\n', 'b\n', 'c\n'],
    echo: 'a\nb\nc\n' },
  { name: 'Backspace takes back characters of the line only', typed: 'ab\x7f\x7f\x7fc\n\bd\n',
    reads: ['c\n', 'd\n'], echo: 'ab<<c\nd\n' },
  { name: 'Backspace takes back a whole character, not a byte', typed: 'x\u00e9\x7f\n',
    reads: ['x\n'], echo: 'x\u00e9<\n' },
  { name: 'Ctrl+D on an empty line is a read of nothing', typed: '\x04', reads: [''], echo: '' },
  { name: 'Ctrl+D sends a line as it stands', typed: '5 10\x04\x04', reads: ['5 10', ''],
    echo: '5 10' },
  { name: 'control characters but tab are dropped', typed: '1\t2\x01\x1b3\n', reads: ['1\t23\n'],
    echo: '1\t23\n' },
  { name: 'text beyond ASCII goes in as UTF-8', typed: '\u010d\n', reads: ['\u010d\n'],
    echo: '\u010d\n' },
];

for (const { name, typed, reads: expected, echo: shown } of cases) {
  test(name, async () => {
    const { discipline, echo } = withEcho();
    discipline.type(typed);
    assert.deepEqual(await reads(discipline, expected.length), expected);
    assert.equal(echo.shown, shown);
  });
}

test('a read waits for the line to be complete', async () => {
  const { discipline } = withEcho();
  let got = null;
  const pending = discipline.read(128).then((bytes) => (got = decode(bytes)));
  discipline.type('12');
  await Promise.resolve();
  assert.equal(got, null);
  discipline.enter();
  await pending;
  assert.equal(got, '12\n');
});

test('a line longer than a read is taken in parts, in order', async () => {
  const { discipline } = withEcho();
  discipline.type('abcdefg\nh\n');
  assert.deepEqual(await reads(discipline, 4, 3), ['abc', 'def', 'g\n', 'h\n']);
});

test('what was typed and not read is gone after discard', async () => {
  const { discipline } = withEcho();
  discipline.type('1\n2');
  discipline.discard();
  discipline.type('3\n');
  assert.deepEqual(await reads(discipline, 1), ['3\n']);
});

// A paste is echoed in one piece however many lines it holds, each line still a read of its own:
// the screen changes once, not once a character.
test('a long paste is echoed at once and read line by line', async () => {
  const calls = [];
  const discipline = new LineDiscipline({ text: (text) => calls.push(text), erase: () => {} });
  const lines = Array.from({ length: 1000 }, (_, index) => `${index} ${index + 1}\n`);
  discipline.type(lines.join(''));
  assert.deepEqual(calls, [lines.join('')]);
  assert.deepEqual(await reads(discipline, 1000), lines);
});

test('Backspace in a paste shows what came before it first', async () => {
  const calls = [];
  const discipline = new LineDiscipline({
    text: (text) => calls.push(text),
    erase: () => calls.push('<'),
  });
  discipline.type('1\n23\x7f4\n');
  assert.deepEqual(calls, ['1\n23', '<', '4\n']);
  assert.deepEqual(await reads(discipline, 2), ['1\n', '24\n']);
});
