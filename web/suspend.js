// How the program waits for an import that answers later (a read of the keyboard) without stopping
// the page: the page's module went through Binaryen's asyncify transform, which lets it put its
// own stack aside into memory (unwind), return to JavaScript, and later be called again to take
// the stack back (rewind) and go on from the same call, now with its answer.  It needs nothing of
// the browser but WebAssembly itself: no promise integration, no Worker, no shared memory.
//
// An import made with `suspending` returns a promise; the program sees the value it resolves with.
// Nothing else here knows what the imports are.

const NORMAL = 0;
const UNWINDING = 1;
const REWINDING = 2;
const PAGE_BYTES = 65536;
// Where the program's stack is put aside while it waits: one page of its memory, added for it.  A
// few hundred bytes are in use; asyncify traps rather than write past the end.
const STACK_BYTES = PAGE_BYTES;

const suspendingMark = Symbol('suspending');

// An import that answers with a promise: asyncFunction(...arguments) resolves with its result.
export function suspending(asyncFunction) {
  const marked = {};
  marked[suspendingMark] = asyncFunction;
  return marked;
}

// Instantiates a module made ready by asyncify with `imports` (namespace -> name -> function or
// `suspending` import).  Returns the instance's exports and start(), which runs _start and resolves
// when it returns, or rejects with what it threw.
export async function instantiate(module, imports) {
  let exports = null;
  let stackArea = 0;  // [next, end] as two 32-bit words, then the stack put aside
  let pending = null;  // what the program waits for while unwound
  let answer;  // what it gets when it is rewound into the call

  const wrap = (asyncFunction) =>
    function suspendingImport() {
      if (exports.asyncify_get_state() === REWINDING) {
        exports.asyncify_stop_rewind();
        return answer;
      }
      pending = asyncFunction.apply(null, arguments);
      if (stackArea === 0) {
        // Added at the first wait, once the C library has set its heap up from the memory it had:
        // it takes more only through memory.grow, so this page stays the page's own.
        stackArea = exports.memory.grow(1) * PAGE_BYTES;
      }
      const header = new DataView(exports.memory.buffer, stackArea, 8);
      header.setUint32(0, stackArea + 8, true);
      header.setUint32(4, stackArea + STACK_BYTES, true);
      exports.asyncify_start_unwind(stackArea);
      return 0;  // not seen by the program: its stack is being put aside
    };

  const wrapped = {};
  for (const namespace of Object.keys(imports)) {
    wrapped[namespace] = {};
    for (const name of Object.keys(imports[namespace])) {
      const entry = imports[namespace][name];
      const asyncFunction = typeof entry === 'object' && entry !== null ? entry[suspendingMark] : undefined;
      wrapped[namespace][name] = asyncFunction !== undefined ? wrap(asyncFunction) : entry;
    }
  }
  // At once where the browser allows it, as the page compiles the module; else in the background.
  let instance;
  try {
    instance = new WebAssembly.Instance(module, wrapped);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    instance = await WebAssembly.instantiate(module, wrapped);
  }
  exports = instance.exports;
  if (typeof exports.asyncify_start_unwind !== 'function') {
    throw new Error('the module was not made ready to wait for the page (asyncify)');
  }

  async function start() {
    exports._start();
    while (exports.asyncify_get_state() === UNWINDING) {
      exports.asyncify_stop_unwind();
      answer = await pending;
      pending = null;
      exports.asyncify_start_rewind(stackArea);
      exports._start();
    }
    if (exports.asyncify_get_state() !== NORMAL) throw new Error('the program stopped half-way back');
  }

  return { exports, start };
}
