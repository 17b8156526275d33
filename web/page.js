// The page around the terminal: runs the program it holds (the module, base64 in the #program
// block) in the terminal (terminal.js), a run at a time, as run_life.js decides; shows the status,
// Stop and "Run again"; speaks the reader's language, shows the icon, and keeps the hosted page for
// use offline.
import { empty, wordsSpan } from './dom.js';
import { keepForOffline } from './offline.js';
import { programBytes } from './program_bytes.js';
import { ENDED, RUNNING, RunLife } from './run_life.js';
import { Terminal } from './terminal.js';
import { chooseLanguage, translatePage } from './texts.js';
import { run } from './wasi.js';

// What the page says where a web host's own policy keeps this script from running: the script runs.
const blocked = document.getElementById('blocked');
if (blocked !== null) blocked.parentNode.removeChild(blocked);

const language = chooseLanguage(navigator.languages || [navigator.language]);
const words = translatePage(document, language);
const byId = (id) => document.getElementById(id);
const root = document.documentElement;
const status = byId('status');
const stop = byId('stop');
const again = byId('again');
const runEnd = byId('run-end');
const terminal = new Terminal({
  terminal: byId('terminal'),
  screen: byId('screen'),
  log: byId('log'),
  line: byId('line'),
  textBoxTemplate: byId('text-box-template'),
  textBoxName: byId('text-box-name'),
  liveOutput: byId('live-output'),
}, { words, language });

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

// The status, Stop and "Run again" in one place: the status in a cell as large as the largest of
// the texts it takes while the page runs (laid out unseen beside it), the two buttons in one cell
// beside it, one of them seen at a time, so that nothing moves when either changes.  A screen reader
// is not told of the status whenever it changes (at load the prompt comes first): how a run ended
// it hears with "Run again", which then takes the focus, and why the page cannot run the program,
// with the status taking the focus itself.
const frame = status.parentNode;
for (const text of [words.waitingForNumbers, words.waitingForMore, words.waitingForEnter, words.done, words.failed,
  words.interrupted]) {
  const sizer = document.createElement('p');
  sizer.className = 'status-sizer';
  sizer.setAttribute('aria-hidden', 'true');
  sizer.textContent = text;
  frame.appendChild(sizer);
}

const controls = {
  // The page's state, on its root, for its stylesheet and its tests.
  state(state) {
    root.dataset.state = state;
  },
  show(state) {
    if (state === RUNNING && stop.hidden) stopShownAt = performance.now();
    stop.hidden = state !== RUNNING;
    again.hidden = state !== ENDED;
  },
  say(text) {
    status.textContent = text;
    delete status.dataset.end;
    delete status.dataset.exitCode;
  },
  // "Run again" is heard with what the program wrote last and was not heard, then how the run ended:
  // one element holds both, for a browser may keep a description made of two elements' texts as it
  // was when the first changed.
  describe(unheard, end) {
    empty(runEnd);
    for (const node of unheard) runEnd.appendChild(node);
    runEnd.appendChild(wordsSpan(end, language));
  },
  focusAgain() {
    again.focus();
  },
  focusStatus() {
    status.tabIndex = -1;
    status.focus();
  },
  // How the run ended, once it has ended whole, for the tests: done, failed, interrupted or broke,
  // and the exit code.
  ended({ kind, code }) {
    status.dataset.end = kind;
    if (code !== null) status.dataset.exitCode = String(code);
  },
};

// Runs `then` in a task of its own; once the next frame is drawn.
function afterTask(then) {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => then();
  channel.port2.postMessage(null);
}
const afterFrame = (then) => requestAnimationFrame(() => afterTask(then));

// Chromium tells a screen reader of the page with the first frame it draws, and Orca, told of a
// page whose focus is still nowhere, reads it from the top rather than the prompt alone: there the
// text box takes the keys in that frame, which costs that frame some 2 ms.  The other browsers
// tell it later, and the text box takes the keys after that frame, at no cost to it
// (doc/platforms.md).
const keysInFirstFrame = typeof window.chrome === 'object' && window.chrome !== null;

// Whether `error` is a browser refusing WebAssembly under a web host's own policy, which lets the
// page's script run but not compile a module (Chromium and Firefox refuse the compiling, WebKit
// the making of an instance, once the run has begun): then the page says what the host must allow.
const refusedByPolicy = (error) => /Content.Security.Policy|\bCSP\b/i.test(String(error && error.message));
const explained = (describe) => (error) => (refusedByPolicy(error) ? words.wasmRefused : describe(error));

const life = new RunLife({
  terminal,
  controls,
  words: { ...words, broke: explained(words.broke) },
  afterTask,
  afterFrame,
  // The page is busy (aria-busy, on its root) until the text box has the keys and the browser has
  // told a screen reader so, or a run or the page has ended.
  ready: () => root.removeAttribute('aria-busy'),
  afterPrompt,
  inFirstFrame: keysInFirstFrame ? (then) => requestAnimationFrame(then) : undefined,
});
// A double click on "Run again" lands its second click on Stop, which takes its place a frame after
// the first: a click within a double click's time of Stop's showing stops nothing, and the keys go
// back to the text box.  (The keyboard gives Stop no such click: "Run again" hands the focus to the
// text box.)
const DOUBLE_CLICK_MS = 500;
let stopShownAt = 0;
stop.addEventListener('click', (event) => {
  if (event.detail > 0 && (event.detail > 1 || performance.now() - stopShownAt < DOUBLE_CLICK_MS)) {
    life.keysBack();
    return;
  }
  life.stop();
});
again.addEventListener('click', () => life.again());

function start() {
  if (typeof WebAssembly !== 'object' || WebAssembly === null) {
    life.cannotRun(words.noWebAssembly);
    showIcon();
    return;
  }
  // Compiled at once, so that the program writes its prompt before the page is first laid out and
  // drawn: one frame shows both.  A browser that will not compile that much on its main thread
  // does it in the background, while keys typed meanwhile wait for the program.
  let compiled;
  try {
    const bytes = programBytes(byId('program'));
    try {
      compiled = Promise.resolve(new WebAssembly.Module(bytes));
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      terminal.takeKeys();
      compiled = WebAssembly.compile(bytes);
    }
  } catch (error) {
    compiled = Promise.reject(error);
  }
  compiled.then((module) => {
    life.loaded((io) => run(module, { args: ['rovnice.wasm'], read: io.read, write: io.write }));
  }, (error) => {
    life.cannotRun(explained(words.cannotStart)(error));
    showIcon();
  });
}

// When the module compiles at once, the first run starts at once too: `loaded` runs the program
// up to its first read before the page is first drawn.
start();
