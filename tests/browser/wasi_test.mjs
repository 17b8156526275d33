// The page's WASI calls and the way a read waits (web/wasi.js, web/suspend.js), under node, on the
// page's module: each dialogue's input arrives as a terminal gives it, a line or a few bytes at a
// time and later than asked for, so that the program is put aside and taken back at every read.
// What it writes must be the bytes the released module writes under the node launcher on a pipe.
// Run by node's test runner.
//   node wasi_test.mjs --page-module PAGE.wasm --module RELEASED.wasm
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { run } from '../../web/wasi.js';

const { values: options } = parseArgs({
  options: { 'page-module': { type: 'string' }, module: { type: 'string' } },
});
const launcher = fileURLToPath(new URL('../../packaging/wasi/rovnice.mjs', import.meta.url));
const pageModule = await WebAssembly.compile(readFileSync(options['page-module']));

function reference(input) {
  const result = spawnSync(process.execPath, [launcher, '--module', options.module], { input });
  return { stdout: result.stdout.toString('latin1'), stderr: result.stderr.toString('latin1'),
    code: result.status };
}

// Runs the page's module on `input`, handed over in pieces of at most `piece` bytes, each after a
// timer: the read that asks for it has to wait.  Returns what it wrote and its exit code.
async function runInPage(input, piece, module = pageModule) {
  let rest = new TextEncoder().encode(input);
  const written = { 1: [], 2: [] };
  let reads = 0;
  const code = await run(module, {
    args: ['rovnice.wasm'],
    read: (limit) =>
      new Promise((resolve) =>
        setTimeout(() => {
          reads++;
          const size = Math.min(limit, piece, rest.length);
          resolve(rest.subarray(0, size));
          rest = rest.subarray(size);
        }, 1)),
    write: (stream, bytes) => written[stream].push(...bytes),
  });
  const text = (stream) => Buffer.from(written[stream]).toString('latin1');
  return { stdout: text(1), stderr: text(2), code, reads };
}

const dialogues = [
  { name: 'a solved run', input: '3 4\n\n' },
  { name: 'no solution', input: '0 5\n\n' },
  { name: 'the numbers on two lines', input: '3\n4 5 abc\n\n' },
  { name: 'a token that is not a number', input: '3,4\n1\n' },
  { name: 'a number too large', input: '1e400 2\n' },
  { name: 'both coefficients infinite', input: '1e9999 1e9999\n' },
  { name: 'a line longer than the program reads at once', input: `1 2 ${'x'.repeat(300)}\n\n` },
  { name: 'the end of input at once', input: '' },
];

for (const { name, input } of dialogues) {
  test(name, async () => {
    const expected = reference(input);
    for (const piece of [1, 7, 128]) {
      const got = await runInPage(input, piece);
      assert.deepEqual({ stdout: got.stdout, stderr: got.stderr, code: got.code }, expected,
        `${piece} bytes a read`);
      if (piece === 1 && input.length > 1) assert.ok(got.reads > 1, 'the program waited at every read');
    }
  });
}

test('each run is a new program, on the same compiled module', async () => {
  const first = await runInPage('3 4\n\n', 2);
  const second = await runInPage('0 0\n\n', 2);
  assert.equal(first.stdout, reference('3 4\n\n').stdout);
  assert.equal(second.stdout, reference('0 0\n\n').stdout);
});

test('a module not made able to wait is refused, saying so', async () => {
  const released = await WebAssembly.compile(readFileSync(options.module));
  await assert.rejects(runInPage('3 4\n\n', 128, released), /asyncify/);
});
