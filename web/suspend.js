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
// asyncify's own record at the start of the area: where the next byte goes, and where the area ends.
const HEADER_BYTES = 8;

const suspendingMark = Symbol('suspending');

// An import that answers with a promise: asyncFunction(...arguments) resolves with its result.
export function suspending(asyncFunction) {
  const marked = {};
  marked[suspendingMark] = asyncFunction;
  return marked;
}

// Where the program's stack is put aside while it waits: an area of the module's own memory that the
// module sets aside for it and names by two exports, so that nothing else in the program (its C
// library's heap) can be placed over it.  Checked to lie in the memory, with room for asyncify's
// record.
function stackArea(exports) {
  if (typeof exports.suspend_area_start !== 'function' || typeof exports.suspend_area_bytes !== 'function') {
    throw new Error('the module sets aside no area for its stack while it waits (suspend_area_start, ' +
      'suspend_area_bytes)');
  }
  const start = exports.suspend_area_start() >>> 0;
  const bytes = exports.suspend_area_bytes() >>> 0;
  const end = start + bytes;
  if (start % 4 !== 0 || bytes <= HEADER_BYTES || end > exports.memory.buffer.byteLength) {
    throw new Error(`the module's area for its stack while it waits, ${bytes} bytes at ${start}, ` +
      `does not fit its memory of ${exports.memory.buffer.byteLength} bytes`);
  }
  return { start, bytes, end };
}

// Instantiates a module made ready by asyncify with `imports` (namespace -> name -> function or
// `suspending` import).  Returns the instance's exports and start(), which runs _start and resolves
// when it returns, or rejects with what it threw.
export async function instantiate(module, imports) {
  let exports = null;
  let area = null;
  let pending = null;  // what the program waits for while unwound
  let answer;  // what it gets when it is rewound into the call

  const wrap = (asyncFunction) =>
    function suspendingImport() {
      if (exports.asyncify_get_state() === REWINDING) {
        exports.asyncify_stop_rewind();
        return answer;
      }
      pending = asyncFunction.apply(null, arguments);
      const header = new DataView(exports.memory.buffer, area.start, HEADER_BYTES);
      header.setUint32(0, area.start + HEADER_BYTES, true);
      header.setUint32(4, area.end, true);
      exports.asyncify_start_unwind(area.start);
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
  area = stackArea(exports);

  // asyncify checks that the stack fitted the area when it is done putting it aside, and traps when
  // it did not: that is said as such.
  const overflow = (error) =>
    new Error(`the program's stack did not fit the ${area.bytes} bytes set aside for it while it ` +
      `waits (${error.message})`);
  function checked(call, duringAsyncify) {
    try {
      call();
    } catch (error) {
      if (error instanceof WebAssembly.RuntimeError && duringAsyncify()) throw overflow(error);
      throw error;
    }
  }
  // Runs the program on, from its start or back into the call that waited; a trap while its stack is
  // being put aside or taken back (past the end of its memory) is the area's too.
  const go = () => checked(() => exports._start(), () => exports.asyncify_get_state() !== NORMAL);

  async function start() {
    go();
    while (exports.asyncify_get_state() === UNWINDING) {
      checked(() => exports.asyncify_stop_unwind(), () => true);
      answer = await pending;
      pending = null;
      exports.asyncify_start_rewind(area.start);
      go();
    }
    if (exports.asyncify_get_state() !== NORMAL) throw new Error('the program stopped half-way back');
  }

  return { exports, start };
}
