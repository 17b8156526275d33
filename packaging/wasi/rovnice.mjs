#!/usr/bin/env node
// Runs rovnice's WebAssembly program (WASI preview 1) under node, with this process's standard
// streams, arguments and environment, and ends with the program's exit code.  It writes nothing of
// its own: node's warning that WASI is experimental is kept off standard error, whose bytes are
// the program's.
//
//   rovnice.mjs [ARGUMENT...]                  runs rovnice.wasm, which lies beside this file
//   rovnice.mjs --module PATH [ARGUMENT...]    runs the module at PATH
//
// The program gets the module's path as its first argument, and names the module by it.
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';

// Before node:wasi is loaded, which is when node warns.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const given = process.argv.slice(2);
let modulePath = fileURLToPath(new URL('rovnice.wasm', import.meta.url));
if (given[0] === '--module') {
  modulePath = given[1];
  given.splice(0, 2);
}

const wasi = new WASI({
  version: 'preview1',
  args: [modulePath, ...given],
  env: process.env,
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(modulePath));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance) ?? 0;
