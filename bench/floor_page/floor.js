// The floor page's script: what the web page does to show the program's first write, and nothing
// more.  The module's bytes come from the base64 the page holds, decoded as the page decodes them;
// the module is compiled and started at once, in this script's task.
import { programBytes } from '../../web/program_bytes.js';

const screen = document.getElementById('screen');

let memory;
const decoder = new TextDecoder();
const imports = {
  wasi_snapshot_preview1: {
    fd_write(fd, vectors, count, written) {
      const view = new DataView(memory.buffer);
      let total = 0;
      for (let index = 0; index < count; index++) {
        const address = view.getUint32(vectors + index * 8, true);
        const length = view.getUint32(vectors + index * 8 + 4, true);
        screen.appendChild(document.createTextNode(decoder.decode(new Uint8Array(memory.buffer, address, length))));
        total += length;
      }
      view.setUint32(written, total, true);
      return 0;
    },
    proc_exit(code) {
      throw code;
    },
  },
};
const instance = new WebAssembly.Instance(new WebAssembly.Module(programBytes(document.getElementById('program'))), imports);
memory = instance.exports.memory;
try {
  instance.exports._start();
} catch (code) {
  if (typeof code !== 'number') throw code;
}
