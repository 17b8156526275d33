#!/usr/bin/env node
// Runs rovnice's WebAssembly program (WASI preview 1) under node, with this process's standard
// streams, arguments and environment, and ends with the program's exit code.  It writes nothing of
// its own but for a module it cannot run: node's warning that WASI is experimental is kept off
// standard error, whose bytes are the program's.
//
//   rovnice.mjs [ARGUMENT...]                  runs rovnice.wasm, which lies beside this file
//   rovnice.mjs --module PATH [ARGUMENT...]    runs the module at PATH
//
// The program gets the module's path as its first argument, and names the module by it.  A module
// that cannot be read, is no WebAssembly or is no WASI program ends the launcher with exit code 2
// and one line on standard error that names the problem and the path: the program's own exit
// codes are 0 and 1.
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';

const LAUNCHER_FAILED = 2;

function fail(message) {
  process.stderr.write(`rovnice: ${message}\n`);
  process.exit(LAUNCHER_FAILED);
}

// What a failed read of the module says, without node's own prefix ("ENOENT: ...").
const readProblems = {
  ENOENT: 'no such file',
  EISDIR: 'it is a folder',
  EACCES: 'permission denied',
  EPERM: 'permission denied',
  ENOTDIR: 'a part of the path is not a folder',
  ELOOP: 'too many symbolic links',
  ENAMETOOLONG: 'the name is too long',
};

// Before node:wasi is loaded, which is when node warns.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const given = process.argv.slice(2);
let modulePath = fileURLToPath(new URL('rovnice.wasm', import.meta.url));
if (given[0] === '--module') {
  if (given.length < 2 || given[1] === '') fail('--module needs the path of a module to run');
  modulePath = given[1];
  given.splice(0, 2);
}

let bytes;
try {
  bytes = await readFile(modulePath);
} catch (error) {
  fail(`cannot read the module ${modulePath}: ${readProblems[error.code] ?? error.code ?? error}`);
}
let module;
try {
  module = await WebAssembly.compile(bytes);
} catch {
  fail(`${modulePath} is not a WebAssembly module`);
}

const wasi = new WASI({
  version: 'preview1',
  args: [modulePath, ...given],
  env: process.env,
  returnOnExit: true,
});
let instance;
try {
  instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  const { _start: start, memory } = instance.exports;
  if (typeof start !== 'function' || !(memory instanceof WebAssembly.Memory)) throw new Error();
} catch {
  fail(`${modulePath} is not a WASI program (its imports or its entry are not WASI's)`);
}
process.exitCode = wasi.start(instance) ?? 0;
