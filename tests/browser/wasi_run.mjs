// One run of a WASI module under the page's calls (web/wasi.js), in a worker thread of its own, so
// that a module that computes forever can be stopped: WebAssembly runs to its next wait without
// giving the thread back, so no timer on the thread that runs it would ever fire.  The main thread
// gives it `limitMs` and then ends the worker.  The run's input arrives as a terminal gives it: in
// pieces of at most `piece` bytes, each after a timer, so that the read that asks for it has to
// wait.
//   runInWorker(module, { input, piece, limitMs, what }) resolves with what the run wrote on each
//   stream, its exit code, how many reads it made and how many bytes it wrote while a read waited
//   (which a program that went on without its answer would); it rejects with the run's own error,
//   or, past the limit, with one that names `what` and shows what the run had written.
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import { run } from '../../web/wasi.js';

const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');

export function runInWorker(module, { input, piece, limitMs, what }) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL(import.meta.url), { workerData: { module, input, piece } });
    const written = { 1: [], 2: [] };
    let settled = false;
    const settle = (then, value) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      then(value);
    };
    const timer = setTimeout(() => {
      worker.terminate();
      settle(reject, new Error(`${what} did not end within ${limitMs} ms and was stopped; it had ` +
        `written ${JSON.stringify(latin1(written[1]))} on standard output and ` +
        `${JSON.stringify(latin1(written[2]))} on standard error`));
    }, limitMs);
    worker.on('message', (message) => {
      if (message.kind === 'write') written[message.stream].push(...message.bytes);
      else if (message.kind === 'done') settle(resolve, { ...message.result, stdout: latin1(written[1]),
        stderr: latin1(written[2]) });
    });
    worker.on('error', (error) => settle(reject, error));
    worker.on('exit', (code) => settle(reject, new Error(`${what}: its worker ended (${code}) with no result`)));
  });
}

async function runHere({ module, input, piece }) {
  let rest = new TextEncoder().encode(input);
  let reads = 0;
  let writtenSoFar = 0;
  let writtenWhileWaiting = 0;
  const code = await run(module, {
    args: ['rovnice.wasm'],
    read: (limit) => {
      const before = writtenSoFar;
      return new Promise((resolve) =>
        setTimeout(() => {
          reads++;
          writtenWhileWaiting += writtenSoFar - before;
          const size = Math.min(limit, piece, rest.length);
          resolve(rest.subarray(0, size));
          rest = rest.subarray(size);
        }, 1));
    },
    write: (stream, bytes) => {
      writtenSoFar += bytes.length;
      parentPort.postMessage({ kind: 'write', stream, bytes: [...bytes] });
    },
  });
  parentPort.postMessage({ kind: 'done', result: { code, reads, writtenWhileWaiting } });
}

if (!isMainThread) await runHere(workerData);
