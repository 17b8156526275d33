// The WASI (preview 1) calls rovnice.wasm makes, for a program run in the page: its arguments,
// its three standard streams as a terminal, and its exit.  A read of standard input answers with
// a promise, which the program waits for without stopping the page (suspend.js says how).  Any
// other call a module imports answers "not supported".
import { instantiate, suspending } from './suspend.js';

const WASI = 'wasi_snapshot_preview1';
// The calls that answer later, with a promise: only these may wait, and tools/make-page.mjs has
// asyncify make the page's module able to wait in exactly these.
export const WAITING_IMPORTS = [[WASI, 'fd_read']];

const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;
const FILETYPE_CHARACTER_DEVICE = 2;
const ALL_RIGHTS_LOW = 0x1fffffff;  // every right preview 1 names: the low 29 bits of 64

// Thrown by proc_exit through the program's frames to the caller of `run`.
function ProgramExit(code) {
  this.code = code;
}

// Runs the module's _start and resolves with its exit code.
//   args: the program's arguments, the first its name;
//   read(limit): resolves with at most `limit` bytes of standard input, none at its end;
//   write(stream, bytes): shows what the program writes on 1 (output) or 2 (error).
export async function run(module, { args, read, write }) {
  let memory = null;
  const view = () => new DataView(memory.buffer);
  const bytes = (address, length) => new Uint8Array(memory.buffer, address, length);
  const encoder = new TextEncoder();
  const encodedArgs = args.map((argument) => encoder.encode(argument + '\0'));
  const isStream = (fd) => fd >= 0 && fd <= 2;

  // The (address, length) pairs of an iovec array.
  const vectors = (address, count) => {
    const pairs = [];
    for (let index = 0; index < count; index++) {
      const entry = address + index * 8;
      pairs.push([view().getUint32(entry, true), view().getUint32(entry + 4, true)]);
    }
    return pairs;
  };

  const calls = {
    args_sizes_get(countAddress, sizeAddress) {
      view().setUint32(countAddress, encodedArgs.length, true);
      view().setUint32(sizeAddress, encodedArgs.reduce((sum, text) => sum + text.length, 0), true);
      return ERRNO_SUCCESS;
    },
    args_get(pointersAddress, textAddress) {
      encodedArgs.forEach((text, index) => {
        view().setUint32(pointersAddress + index * 4, textAddress, true);
        bytes(textAddress, text.length).set(text);
        textAddress += text.length;
      });
      return ERRNO_SUCCESS;
    },
    // Standard input, output and error are the page's terminal: a character device.
    fd_fdstat_get(fd, address) {
      if (!isStream(fd)) return ERRNO_BADF;
      bytes(address, 24).fill(0);
      view().setUint8(address, FILETYPE_CHARACTER_DEVICE);
      view().setUint32(address + 8, ALL_RIGHTS_LOW, true);
      return ERRNO_SUCCESS;
    },
    fd_write(fd, vectorsAddress, count, writtenAddress) {
      if (fd !== 1 && fd !== 2) return ERRNO_BADF;
      let written = 0;
      for (const [address, length] of vectors(vectorsAddress, count)) {
        write(fd, bytes(address, length).slice());
        written += length;
      }
      view().setUint32(writtenAddress, written, true);
      return ERRNO_SUCCESS;
    },
    // Waits for a line; fills the buffers in order from it.
    async fd_read(fd, vectorsAddress, count, readAddress) {
      if (fd !== 0) return ERRNO_BADF;
      const buffers = vectors(vectorsAddress, count);
      const room = buffers.reduce((sum, [, length]) => sum + length, 0);
      const line = room === 0 ? new Uint8Array(0) : await read(room);
      let taken = 0;
      for (const [address, length] of buffers) {
        const part = line.subarray(taken, taken + length);
        bytes(address, part.length).set(part);
        taken += part.length;
      }
      view().setUint32(readAddress, taken, true);
      return ERRNO_SUCCESS;
    },
    proc_exit(code) {
      throw new ProgramExit(code);
    },
  };

  const imports = {};
  for (const { module: namespace, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    if (imports[namespace] === undefined) imports[namespace] = {};
    const known = namespace === WASI && calls.hasOwnProperty(name);
    const waits = WAITING_IMPORTS.some(([from, call]) => from === namespace && call === name);
    if (!known) imports[namespace][name] = () => ERRNO_NOSYS;
    else imports[namespace][name] = waits ? suspending(calls[name]) : calls[name];
  }
  const { exports, start } = await instantiate(module, imports);
  memory = exports.memory;
  try {
    await start();
    return 0;
  } catch (thrown) {
    if (thrown instanceof ProgramExit) return thrown.code;
    throw thrown;
  }
}
