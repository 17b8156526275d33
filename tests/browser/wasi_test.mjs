// The page's WASI calls and the way a read waits (web/wasi.js, web/suspend.js), under node, on the
// page's module: each dialogue's input arrives as a terminal gives it, a line or a few bytes at a
// time and later than asked for, so that the program is put aside and taken back at every read.
// What it writes must be the bytes the released module writes under the node launcher on a pipe.
// Then a program of the tests' own made able to wait the same way (tests/wasi/suspend_probe.cpp):
// what it puts on the heap while it waits stays as it was, a wait deeper than the area set aside
// for the stack ends the run saying so, and a run that computes forever is stopped at its limit.
// Each run has a worker thread of its own.  Run by node's test runner.
//   node wasi_test.mjs --page-module PAGE.wasm --module RELEASED.wasm --probe PROBE.wasm
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { parseArgs } from 'node:util';
import { referenceRun } from './page_driving.mjs';
import { runInWorker } from './wasi_run.mjs';

const { values: options } = parseArgs({
  options: { 'page-module': { type: 'string' }, module: { type: 'string' }, probe: { type: 'string' } },
});
const pageModule = await WebAssembly.compile(readFileSync(options['page-module']));

// The released module under the node launcher, the reference, byte for byte.
const reference = (input) => referenceRun(options.module, input, { bytes: true });

// Runs the page's module on `input`, handed over in pieces of at most `piece` bytes, in a worker
// that is stopped after 10 s (wasi_run.mjs).
function runInPage(input, piece, module = pageModule, limitMs = 10_000) {
  return runInWorker(module, { input, piece, limitMs, what: `the module on ${JSON.stringify(input)}` });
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
      assert.ok(got.reads > 0, `${piece} bytes a read: the program read nothing`);
      assert.equal(got.writtenWhileWaiting, 0,
        `${piece} bytes a read: the program wrote while its read was waiting`);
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

// The probe program, made able to wait as the page's module is: the first line names how deep the
// second read is made.
const probe = options.probe === undefined ? null : await WebAssembly.compile(readFileSync(options.probe));

test('what a program puts on the heap while it waits stays as it was', { skip: probe === null }, async () => {
  const got = await runInPage('0\nnext\n', 128, probe);
  assert.deepEqual({ stdout: got.stdout.replace(/\d+,/, 'N,'), code: got.code },
    { stdout: 'checksum N, 0 bytes changed\n', code: 0 }, `the probe wrote ${got.stdout}${got.stderr}`);
  assert.equal(got.reads, 2);
});

test('a wait deeper than the area for the stack ends the run, saying so', { skip: probe === null }, async () => {
  await assert.rejects(runInPage('2000\nnext\n', 128, probe),
    /the program's stack did not fit the 16384 bytes set aside for it while it waits/);
  // Shallower, the same program waits as it should.
  const got = await runInPage('50\nnext\n', 128, probe);
  assert.equal(got.code, 0, `the probe wrote ${got.stdout}${got.stderr}`);
});

test('a module that computes forever is stopped at its limit, saying what it wrote', { skip: probe === null }, async () => {
  const started = Date.now();
  await assert.rejects(runInPage('spin\n', 128, probe, 1_000),
    /the module on "spin\\n" did not end within 1000 ms and was stopped; it had written "spinning\\n" on standard output/);
  assert.ok(Date.now() - started < 5_000, `stopped after ${Date.now() - started} ms`);
});
