// The page: runs the program it holds (the module, base64 in the #program block) with the terminal
// as its standard streams, shows how the run ended and offers another.  Keys come in through a
// hidden text area, which is what opens a phone's on-screen keyboard; Enter, Backspace and Ctrl+D
// are the terminal's, and pasted text goes in as if typed.
import { LineDiscipline } from './line_discipline.js';
import { TerminalView } from './terminal_view.js';
import { chooseLanguage, translatePage } from './texts.js';
import { run } from './wasi.js';

const words = translatePage(document, chooseLanguage(navigator.languages || [navigator.language]));
const terminal = document.getElementById('terminal');
const keyboard = document.getElementById('keyboard');
const status = document.getElementById('status');
const again = document.getElementById('again');
const view = new TerminalView(document.getElementById('screen'), { errorLabel: words.errorOutput });
const discipline = new LineDiscipline({
  text: (text) => view.echo(text),
  erase: () => view.erase(),
});
// Keys are taken from the start, before the program runs, as a terminal keeps what is typed ahead;
// when a run ends, whatever it did not read is dropped.
let accepting = true;

// The module's bytes, from the base64 text the page holds: by the browser's own decoder where it
// has one (a tenth of the time), else a byte at a time.
function moduleBytes() {
  const text = document.getElementById('program').textContent.trim();
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index++) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

function say(text) {
  status.textContent = text;
}

async function runOnce(module) {
  accepting = true;
  again.hidden = true;
  delete status.dataset.exitCode;
  say(words.running);
  keyboard.focus();
  let code;
  try {
    code = await run(module, {
      args: ['rovnice.wasm'],
      read: (limit) => discipline.read(limit),
      write: (stream, bytes) => view.write(stream, bytes),
    });
  } catch (error) {
    say(words.stopped(error));
    code = null;
  }
  accepting = false;
  discipline.discard();
  if (code !== null) {
    status.dataset.exitCode = String(code);
    say(words.ended(code));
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

// Keyboards that send no usable key codes (a phone's) edit through input events instead.  Typed
// text is taken from the event and kept out of the text area, whose undo history would otherwise
// keep every character typed.
keyboard.addEventListener('beforeinput', (event) => {
  const type = event.inputType;
  if (type === 'deleteContentBackward') {
    event.preventDefault();
    if (accepting) discipline.erase();
  } else if (type === 'insertLineBreak' || type === 'insertParagraph') {
    event.preventDefault();
    if (accepting) discipline.enter();
  } else if (type === 'insertText' && event.cancelable && typeof event.data === 'string') {
    event.preventDefault();
    if (accepting) discipline.type(event.data);
  }
});

// Pasted text goes in as if typed, line ends and all, in one piece.
keyboard.addEventListener('paste', (event) => {
  if (!event.clipboardData) return;
  event.preventDefault();
  if (accepting) discipline.type(event.clipboardData.getData('text/plain'));
});

// Whatever else lands in the text area (a composition of an input method, once it is done; text
// dropped on it) is taken out at once.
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
  if (typeof WebAssembly !== 'object' || WebAssembly === null) {
    accepting = false;
    say(words.noWebAssembly);
    return;
  }
  // Compiled at once, so that the program writes its prompt before the page is first laid out and
  // drawn: one frame shows both.  A browser that will not compile that much on its main thread
  // does it in the background.
  let module;
  try {
    const bytes = moduleBytes();
    try {
      module = new WebAssembly.Module(bytes);
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      keyboard.focus();  // keys typed meanwhile wait for the program
      module = await WebAssembly.compile(bytes);
    }
  } catch (error) {
    accepting = false;
    say(words.cannotStart(error));
    return;
  }
  again.addEventListener('click', () => {
    view.clear();
    runOnce(module);
  });
  runOnce(module);
}

start();
