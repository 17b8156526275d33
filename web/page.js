// The page around the terminal: runs the program it holds (the module, base64 in the #program
// block) in the terminal (terminal.js), says in the status how the run ended and offers another;
// speaks the reader's language, shows the icon, and keeps the hosted page for use offline.
import { keepForOffline } from './offline.js';
import { programBytes } from './program_bytes.js';
import { Terminal } from './terminal.js';
import { chooseLanguage, translatePage } from './texts.js';
import { run } from './wasi.js';

const language = chooseLanguage(navigator.languages || [navigator.language]);
const words = translatePage(document, language);
const byId = (id) => document.getElementById(id);
const status = byId('status');
const again = byId('again');
const terminal = new Terminal({
  terminal: byId('terminal'),
  screen: byId('screen'),
  log: byId('log'),
  line: byId('line'),
  keyboardTemplate: byId('keyboard-template'),
  name: byId('prompt'),
  live: byId('heard'),
  lastWords: byId('last-words'),
}, { errorLabel: words.errorOutput, language });

// The page's icon, once the prompt is on the screen and the text box has the keys: an icon costs
// the first frame some time (doc/performance.md), which neither need wait for.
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

// The status, and the statuses it takes while the page runs, laid out in one place so that
// nothing below moves when it changes.  A screen reader is not told of it whenever it changes (at
// load the prompt comes first): how a run ended it hears with "Run again", which then takes the
// focus, and why the page cannot run the program, with the status taking the focus itself.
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

// The page is busy (aria-busy, on its root) until the text box has the keys and the browser has
// told a screen reader so, or the page has said why it cannot run the program.  A screen reader
// that sees a page finish loading reads it from the top (Orca does) unless the focus is by then in
// a text field: the page has loaded before the frame that shows the prompt is drawn, and the text
// box takes the keys only after that frame.  Told that the page is ready in the same frame as that
// the text box has the focus, Orca took the focus from the first and then did not say it.
function ready() {
  document.documentElement.removeAttribute('aria-busy');
}

// The page's first run gives the text box the keys once the frame that shows the prompt is drawn,
// which a browser's setting up of a text field's editing would hold up (doc/performance.md); a run
// from "Run again" gives them at once.  Either way the program has written its prompt, which is
// then the text box's name: a screen reader says it first.
function firstWaitOfFirstRun() {
  afterNextFrame(() => {
    if (terminal.accepting && !byId('terminal').contains(document.activeElement)) terminal.takeKeys();
    afterNextFrame(() => {
      ready();
      afterPrompt();
    });
  });
}

async function runOnce(module, onFirstWait) {
  terminal.startRun({ onFirstWait });
  delete status.dataset.exitCode;
  say(words.running);
  let code = null;
  let end;
  try {
    code = await run(module, {
      args: ['rovnice.wasm'],
      read: (limit) => terminal.read(limit),
      write: (stream, bytes) => terminal.write(stream, bytes),
    });
    end = words.ended(code);
  } catch (error) {
    end = words.stopped(error);
  }
  terminal.endRun(end);
  say(end);
  again.hidden = false;
  // The button takes the focus, and a screen reader hears what the program wrote last and how the
  // run ended, as its description.  In a task of its own: the key that ended the run (Enter) would
  // otherwise, in Firefox, go on to press the button it just moved to.  The exit code is noted for
  // the tests once the run has ended whole.
  setTimeout(() => {
    again.focus();
    if (code !== null) status.dataset.exitCode = String(code);
  }, 0);
  showIcon();
}

// The page cannot run the program: the status says why, and takes the focus so that a screen
// reader says it.
function cannotRun(text) {
  terminal.stopTaking();
  say(text);
  status.tabIndex = -1;
  status.focus();
  afterNextFrame(ready);
  showIcon();
}

async function start() {
  if (typeof WebAssembly !== 'object' || WebAssembly === null) {
    cannotRun(words.noWebAssembly);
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
      terminal.takeKeys();  // keys typed meanwhile wait for the program
      module = await WebAssembly.compile(bytes);
    }
  } catch (error) {
    cannotRun(words.cannotStart(error));
    return;
  }
  // "Run again" gives the text box the focus, and hides only once the frame after that is drawn,
  // when the browser has told a screen reader of the focus: told in one go that the button it has
  // the focus on is gone and that the text box has it, Orca finds the text box itself first and
  // then does not say it.
  again.addEventListener('click', () => {
    terminal.clear();
    runOnce(module, () => {
      terminal.takeKeys();
      afterNextFrame(() => {
        if (terminal.accepting) again.hidden = true;  // unless the run has ended meanwhile
      });
    });
  });
  runOnce(module, firstWaitOfFirstRun);
}

start();
