// The page's module: the released one made able to wait for the keyboard.  Binaryen's asyncify
// transform makes exactly the imports web/wasi.js answers later able to wait; the released module's
// own list of the features it may use is dropped first, so that only WebAssembly's first version
// (which every browser with WebAssembly runs) is allowed, and every custom section goes.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { WAITING_IMPORTS } from '../../web/wasi.js';

const STRIP_FEATURES = ['--strip-target-features'];
const ASYNCIFY = [
  '--mvp-features',
  '--asyncify',
  `--pass-arg=asyncify-imports@${WAITING_IMPORTS.map(([from, name]) => `${from}.${name}`).join(',')}`,
  '-O2',
  '--strip-debug',
  '--strip-producers',
];

function wasmOpt(program, input, passes, output) {
  const run = spawnSync(program, [input, ...passes, '-o', output], { encoding: 'utf8', timeout: 120_000 });
  if (run.error !== undefined) throw new Error(`cannot run ${program}: ${run.error.message}`);
  if (run.status !== 0) throw new Error(`${program} ${passes.join(' ')} failed on ${input}:\n${run.stderr}`);
}

// The page's module, as bytes, from the released module at `released`.
export function pageModule(released, { wasmOptProgram = 'wasm-opt' } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), 'make-page-'));
  try {
    wasmOpt(wasmOptProgram, released, STRIP_FEATURES, join(scratch, 'plain.wasm'));
    wasmOpt(wasmOptProgram, join(scratch, 'plain.wasm'), ASYNCIFY, join(scratch, 'page.wasm'));
    const bytes = readFileSync(join(scratch, 'page.wasm'));
    // What suspend.js needs of it: asyncify's calls, and the area the program sets aside for them.
    const exported = new Set(WebAssembly.Module.exports(new WebAssembly.Module(bytes)).map(({ name }) => name));
    for (const name of ['_start', 'memory', 'asyncify_start_unwind', 'suspend_area_start', 'suspend_area_bytes']) {
      if (!exported.has(name)) throw new Error(`the page's module made from ${released} exports no ${name}`);
    }
    return bytes;
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}
