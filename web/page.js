// The page: runs the program it holds (the module, base64 in the #program block) with the terminal
// as its standard streams, shows how the run ended and offers another.  The line being typed is the
// text box's own value, which the browser edits and a screen reader reads; what a key or an input
// event does beyond that is line_editor.js's to say.  The text box's description carries what the
// program last wrote (its prompt, its answer), and so does the description of "Run again", with
// how the run ended, when it takes the focus.
import { actionFor, applyText } from './line_editor.js';
import { LineDiscipline } from './line_discipline.js';
import { keepForOffline } from './offline.js';
import { programBytes } from './program_bytes.js';
import { TerminalView } from './terminal_view.js';
import { chooseLanguage, translatePage } from './texts.js';
import { run } from './wasi.js';

const language = chooseLanguage(navigator.languages || [navigator.language]);
const words = translatePage(document, language);
const byId = (id) => document.getElementById(id);
const terminal = byId('terminal');
const screen = byId('screen');
const status = byId('status');
const again = byId('again');
const lastOutput = byId('last-output');
// The page's icon, once the prompt is on the screen and the text box has the keys: Chromium takes
// some 15 ms to read an SVG icon, which neither need wait for.
const icon = document.querySelector('link[rel="icon"][data-icon]');
function showIcon() {
  if (icon.getAttribute('href') === icon.dataset.icon) return;
  icon.setAttribute('type', 'image/svg+xml');
  icon.setAttribute('href', icon.dataset.icon);
}
// The hosted page's service worker, registered with the icon, after the frame that shows the
// prompt: it costs that frame nothing.
let offlineAsked = false;
function afterPrompt() {
  showIcon();
  if (offlineAsked) return;
  offlineAsked = true;
  keepForOffline();
}
const view = new TerminalView({ screen, log: byId('log'), line: byId('line') },
  { errorLabel: words.errorOutput, labelLanguage: language });
const discipline = new LineDiscipline();
// Keys are taken from the start, before the program runs, as a terminal keeps what is typed ahead;
// when a run ends, whatever it did not read is dropped and the text box takes no more.
let accepting = true;
// Whether a line was sent since the program last wrote: its next write starts what it "last wrote".
let lineSent = true;

// The status, and the statuses it takes while the page runs, laid out in one place so that
// nothing below moves when it changes.
function say(text) {
  status.textContent = text;
}
const sizers = document.querySelectorAll('.status-sizer');
sizers[0].textContent = words.running;
sizers[1].textContent = words.ended(0);

// Runs `then` in a task of its own once the next frame is drawn: work that would only hold up the
// frame that shows the prompt.
function afterNextFrame(then) {
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => then();
    channel.port2.postMessage(null);
  });
}

function caret() {
  return typeof keyboard.selectionStart === 'number' ? keyboard.selectionStart : keyboard.value.length;
}

function showLine() {
  view.showLine(keyboard.value, caret());
}

function setLine(value, at) {
  keyboard.value = value;
  if (document.activeElement === keyboard) keyboard.setSelectionRange(at, at);
  view.showLine(value, at);
}

// What the program wrote, for the descriptions: standard error after its label, in the page's
// language.
function noteOutput(stream, text) {
  if (text === '') return;
  if (lineSent) {
    lastOutput.textContent = '';
    lineSent = false;
  }
  if (stream === 2) {
    const label = document.createElement('span');
    label.lang = language;
    label.textContent = words.errorOutput;
    lastOutput.appendChild(label);
  }
  lastOutput.appendChild(document.createTextNode(text));
}

// Lines (or pieces sent by Ctrl+D) to the program, echoed as one: a paste of many lines changes
// the screen once.
function send(pieces) {
  view.sent(pieces.join(''));
  lineSent = true;
  pieces.forEach((piece) => discipline.send(piece));
}

function perform(action) {
  if (action.kind === 'enter' || action.kind === 'end-of-input') {
    const line = keyboard.value;
    setLine('', 0);
    send([action.kind === 'enter' ? `${line}\n` : line]);
  } else if (action.kind === 'insert') {
    const end = typeof keyboard.selectionEnd === 'number' ? keyboard.selectionEnd : keyboard.value.length;
    const typed = applyText(keyboard.value, caret(), end, action.text);
    setLine(typed.value, typed.caret);
    if (typed.sent.length > 0) send(typed.sent);
  } else if (action.kind === 'scroll') {
    view.scroll(action);
  } else if (action.kind === 'to-line') {
    takeKeys();
    const at = keyboard.value.length;
    keyboard.setSelectionRange(at, at);
    perform(action.then);
  }
}

// A plain description of an event, for line_editor.js.
function describe(event) {
  return {
    type: event.type,
    key: event.key,
    ctrlKey: event.ctrlKey,
    altKey: event.altKey,
    metaKey: event.metaKey,
    code: event.code,
    // Android's keyboards give every key the keyCode 229 and most the key "Unidentified": those
    // are the keyboard's own, as a composition's are; its Enter is named, and is Enter.
    isComposing: event.keyCode === 229 ? event.key !== 'Enter' : event.isComposing,
    inputType: event.inputType,
    data: event.data,
    text: event.type === 'paste' && event.clipboardData ? event.clipboardData.getData('text/plain') : null,
  };
}

function handle(place) {
  return (event) => {
    const action = actionFor(describe(event), { place, accepting });
    if (action.kind === 'native') return;
    event.preventDefault();
    perform(action);
  };
}
// The screen's own keys, not those of the text box inside it.
const screenKeys = handle('screen');
screen.addEventListener('keydown', (event) => {
  if (event.target === screen) screenKeys(event);
});
document.addEventListener('selectionchange', () => {
  if (document.activeElement === keyboard) showLine();
});

function listenTo(box) {
  for (const type of ['keydown', 'beforeinput', 'paste']) box.addEventListener(type, handle('keyboard'));
  // What the browser did to the line, or where it moved the caret: the screen shows it.
  box.addEventListener('input', showLine);
  box.addEventListener('keyup', showLine);
  box.addEventListener('focus', () => terminal.classList.add('typing'));
  box.addEventListener('blur', () => terminal.classList.remove('typing'));
}

// The text box, made from its template.  It goes into the page only when it first takes the keys:
// a text field costs the first frame some 4 ms of style in Chromium, and the first frame is the one
// that shows the prompt.  Each run after the first has a new one: the browser's undo history keeps
// every edit made in a text box while it is in the page (Chromium up to 1,000 of them), and a run
// needs none of the last one's.
function freshKeyboard() {
  const box = byId('keyboard-template').content.firstElementChild.cloneNode(true);
  listenTo(box);
  return box;
}
let keyboard = freshKeyboard();

// The text box in the page, after the line being typed, and with the focus.
function takeKeys() {
  if (!keyboard.isConnected) byId('line').parentNode.insertBefore(keyboard, byId('line').nextSibling);
  keyboard.focus();
}

function renewKeyboard() {
  const box = freshKeyboard();
  if (keyboard.isConnected) keyboard.parentNode.replaceChild(box, keyboard);
  keyboard = box;
}

// A click or tap on the terminal gives the text box the focus (and a phone its keyboard), unless
// it selected text to copy.
terminal.addEventListener('click', () => {
  if (document.getSelection().isCollapsed) takeKeys();
});

async function runOnce(module) {
  accepting = true;
  keyboard.readOnly = false;
  terminal.classList.remove('ended');
  again.hidden = true;
  delete status.dataset.exitCode;
  say(words.running);
  // The text box takes the focus when the program first waits for input, its prompt written, so
  // that a screen reader hears the prompt in the box's description; and only once the frame that
  // shows the prompt is drawn, which a browser's setting up of a text field's editing (some 12 ms in
  // Firefox) would hold up.
  let waited = false;
  let code;
  try {
    code = await run(module, {
      args: ['rovnice.wasm'],
      read: (limit) => {
        if (!waited) {
          waited = true;
          afterNextFrame(() => {
            if (accepting && !terminal.contains(document.activeElement)) takeKeys();
            afterNextFrame(afterPrompt);
          });
        }
        return discipline.read(limit);
      },
      write: (stream, bytes) => noteOutput(stream, view.write(stream, bytes)),
    });
  } catch (error) {
    say(words.stopped(error));
    code = null;
  }
  stopTaking();
  if (code !== null) {
    status.dataset.exitCode = String(code);
    say(words.ended(code));
  }
  again.hidden = false;
  again.focus();
  showIcon();
}

// The program has ended: the text box takes nothing more, and says so.
function stopTaking() {
  accepting = false;
  discipline.discard();
  setLine('', 0);
  keyboard.readOnly = true;
  terminal.classList.add('ended');
}

async function start() {
  if (typeof WebAssembly !== 'object' || WebAssembly === null) {
    stopTaking();
    say(words.noWebAssembly);
    showIcon();
    return;
  }
  // Compiled at once, so that the program writes its prompt before the page is first laid out and
  // drawn: one frame shows both.  A browser that will not compile that much on its main thread
  // does it in the background.
  let module;
  try {
    const bytes = programBytes(byId('program'));
    try {
      module = new WebAssembly.Module(bytes);
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      takeKeys();  // keys typed meanwhile wait for the program
      module = await WebAssembly.compile(bytes);
    }
  } catch (error) {
    stopTaking();
    say(words.cannotStart(error));
    showIcon();
    return;
  }
  // Again from the button: the new text box has the keys at once, so that what is typed while the
  // program starts waits for it.
  again.addEventListener('click', () => {
    renewKeyboard();
    takeKeys();
    view.clear();
    lastOutput.textContent = '';
    lineSent = true;
    runOnce(module);
  });
  runOnce(module);
}

start();
