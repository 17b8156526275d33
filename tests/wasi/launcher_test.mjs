// The node launcher's own failures: a module it cannot run ends it with exit code 2 and one line on
// standard error naming the problem and the path, never a stack trace; standard output stays empty.
// Run by node's test runner.
//   node --test launcher_test.mjs
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const launcher = fileURLToPath(new URL('../../packaging/wasi/rovnice.mjs', import.meta.url));
const folder = mkdtempSync(join(tmpdir(), 'rovnice-launcher-'));
after(() => rmSync(folder, { recursive: true, force: true }));

const notWasm = join(folder, 'notes.txt');
writeFileSync(notWasm, 'Zadej a,b: this is text, not a module\n');
// A valid WebAssembly module, but an empty one: no WASI entry, no memory.
const emptyModule = join(folder, 'empty.wasm');
writeFileSync(emptyModule, Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]));
// A module that imports a function no WASI runtime gives.
const foreignModule = join(folder, 'foreign.wasm');
writeFileSync(foreignModule, Buffer.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00,  // type section: one type, () -> ()
  0x02, 0x0b, 0x01, 0x03, 0x65, 0x6e, 0x76, 0x03, 0x66, 0x6f, 0x6f, 0x00, 0x00,  // import env.foo
]));

const cases = [
  { name: 'a module that does not exist', args: ['--module', '/nonexistent.wasm'],
    line: /^rovnice: cannot read the module \/nonexistent\.wasm: no such file$/ },
  { name: '--module without a path', args: ['--module'],
    line: /^rovnice: --module needs the path of a module to run$/ },
  { name: '--module with an empty path', args: ['--module', ''],
    line: /^rovnice: --module needs the path of a module to run$/ },
  { name: 'a folder', args: ['--module', folder],
    line: new RegExp(`^rovnice: cannot read the module ${folder}: it is a folder$`) },
  { name: 'a file that is not WebAssembly', args: ['--module', notWasm],
    line: new RegExp(`^rovnice: ${notWasm} is not a WebAssembly module$`) },
  { name: 'a module without an entry', args: ['--module', emptyModule],
    line: new RegExp(`^rovnice: ${emptyModule} is not a WASI program`) },
  { name: 'a module that imports what WASI does not give', args: ['--module', foreignModule],
    line: new RegExp(`^rovnice: ${foreignModule} is not a WASI program`) },
];

for (const { name, args, line } of cases) {
  test(name, () => {
    // A launcher that has not ended in 10 s is stopped, and the test fails saying so.
    const run = spawnSync(process.execPath, [launcher, ...args], { input: '3 4\n\n', timeout: 10_000 });
    if (run.error !== undefined) assert.fail(`the launcher with ${args.join(' ')}: ${run.error.message}`);
    assert.equal(run.status, 2, `exit code; standard error: ${run.stderr}`);
    assert.equal(run.stdout.toString(), '');
    const text = run.stderr.toString();
    assert.match(text, /\n$/);
    const lines = text.slice(0, -1).split('\n');
    assert.equal(lines.length, 1, `one line on standard error, not:\n${text}`);
    assert.match(lines[0], line);
  });
}
