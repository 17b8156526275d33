// The page: runs rovnice.wasm with the terminal as its standard streams, shows how the run ended
// and offers another.  Keys come in through a hidden text area, which is what opens a phone's
// on-screen keyboard; Enter, Backspace and Ctrl+D are the terminal's, and pasted text goes in as
// if typed.
import { LineDiscipline } from './line_discipline.js';
import { TerminalView } from './terminal_view.js';
import { canSuspend, run } from './wasi.js';

const terminal = document.getElementById('terminal');
const keyboard = document.getElementById('keyboard');
const status = document.getElementById('status');
const again = document.getElementById('again');
const view = new TerminalView(document.getElementById('screen'));
const discipline = new LineDiscipline({
  text: (text) => view.echo(text),
  erase: () => view.erase(),
});
// Keys are taken from the start, before the module is there, as a terminal keeps what is typed
// ahead; when a run ends, whatever it did not read is dropped.
let accepting = true;

// The module is fetched and compiled once; each run instantiates it anew.
async function loadModule() {
  const response = fetch('rovnice.wasm');
  try {
    return await WebAssembly.compileStreaming(response);
  } catch {
    // A host that does not serve .wasm as application/wasm: compile from the bytes instead.
    const bytes = await (await response).arrayBuffer();
    return WebAssembly.compile(bytes);
  }
}

function say(text) {
  status.textContent = text;
}

async function runOnce(module) {
  accepting = true;
  again.hidden = true;
  delete status.dataset.exitCode;
  say('rovnice is running: type a and b, then Enter.');
  keyboard.focus();
  let code;
  try {
    code = await run(module, {
      args: ['rovnice.wasm'],
      read: (limit) => discipline.read(limit),
      write: (stream, bytes) => view.write(stream, bytes),
    });
  } catch (error) {
    say(`rovnice stopped: ${error}`);
    code = null;
  }
  accepting = false;
  discipline.discard();
  if (code !== null) {
    status.dataset.exitCode = String(code);
    say(`rovnice ended with exit code ${code}.`);
  }
  again.hidden = false;
  again.focus();
}

keyboard.addEventListener('keydown', (event) => {
  if (!accepting || event.isComposing || event.altKey || event.metaKey) return;
  if (event.key === 'Enter' && !event.ctrlKey) {
    discipline.enter();
  } else if (event.key === 'Backspace' && !event.ctrlKey) {
    discipline.erase();
  } else if (event.ctrlKey && (event.key === 'd' || event.key === 'D')) {
    discipline.endOfInput();
  } else {
    return;
  }
  event.preventDefault();
});

// Keyboards that send no usable key codes (a phone's) edit through input events instead.
keyboard.addEventListener('beforeinput', (event) => {
  if (event.inputType === 'deleteContentBackward') {
    event.preventDefault();
    if (accepting) discipline.erase();
  } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
    event.preventDefault();
    if (accepting) discipline.enter();
  }
});

// Typed and pasted text lands in the text area; it is taken out at once (after a composition,
// when that is done), line ends and all.
function takeTyped() {
  const text = keyboard.value;
  keyboard.value = '';
  if (accepting) discipline.type(text);
}
keyboard.addEventListener('input', (event) => {
  if (!event.isComposing) takeTyped();
});
keyboard.addEventListener('compositionend', takeTyped);

// A click or tap on the terminal gives it the keyboard, unless it selected text to copy.
terminal.addEventListener('click', () => {
  if (document.getSelection().isCollapsed) keyboard.focus();
});

async function start() {
  if (!canSuspend()) {
    accepting = false;
    say(
      'This browser cannot run rovnice here: it lacks WebAssembly JavaScript Promise Integration, ' +
        'which current Chrome, Edge and Firefox have.',
    );
    return;
  }
  // The module compiles while focusing lays the page out.
  const loading = loadModule();
  keyboard.focus();
  let module;
  try {
    module = await loading;
  } catch (error) {
    accepting = false;
    say(`rovnice.wasm could not be loaded (${error}): serve this folder over HTTP, as README.md says.`);
    return;
  }
  again.addEventListener('click', () => {
    view.clear();
    runOnce(module);
  });
  runOnce(module);
}

start();
