// The page around the terminal: runs the program it holds (the module, base64 in the #program
// block) in the terminal (terminal.js), a run at a time, as run_life.js decides; shows the status
// and the controls (Stop, "Run again"); speaks the reader's language, shows the icon, and keeps the
// hosted page for use offline.
import { DELETE } from './characters.js';
import { empty, wordsSpan } from './dom.js';
import { keepForOffline, scriptsBeforePolicy } from './offline.js';
import { programBytes } from './program_bytes.js';
import { ENDED, RUNNING, RunLife, refusedByPolicy } from './run_life.js';
import { Scheduler } from './scheduler.js';
import { Terminal } from './terminal.js';
import { fitTheWindow } from './window_fit.js';
import { chooseLanguage, plainText, textNodes, translatePage } from './texts.js';
import { run } from './wasi.js';

// The controls under the terminal, a row each: its button (web/index.html, its words in texts.js),
// the event a press sends the page's life, which decides what it does in each state
// (run_life.js's table), and the states it shows in.  A control is added by a row here, its button
// in the markup and its row in the life's table (doc/platforms.md).
const CONTROLS = [
  { id: 'stop', event: 'stop', shownIn: [RUNNING] },
  { id: 'again', event: 'again', shownIn: [ENDED] },
  { id: 'save', event: 'save', shownIn: [ENDED] },
];

// What the page says where a web host's own policy keeps this script from running: the script runs.
const blocked = document.getElementById('blocked');
if (blocked !== null) blocked.parentNode.removeChild(blocked);
// The page's own scripts: this one, the one that keeps the keys typed while it loads, its program's
// data block, and the hosted page's one that gives it its folder's address.
const ownScripts = [document.currentScript, ...['early-keys', 'program', 'folder']
  .map((id) => document.getElementById(id)).filter((script) => script !== null)];

const language = chooseLanguage(navigator.languages || [navigator.language]);
const words = translatePage(document, language);
const byId = (id) => document.getElementById(id);
const root = document.documentElement;
const status = byId('status');
const again = byId('again');
const runEnd = byId('run-end');
const screenLine = byId('line');
// Whatever the page puts off, in one place; the page is idle once nothing is (for its tests).
let life = null;
const scheduler = new Scheduler({ onChange: () => life !== null && life.showIdle() });
const terminal = new Terminal({
  terminal: byId('terminal'),
  screen: byId('screen'),
  log: byId('log'),
  line: byId('line'),
  textBoxTemplate: byId('text-box-template'),
  textBoxName: byId('text-box-name'),
  liveOutput: byId('live-output'),
}, { words, language, scheduler });

// The page's icon, once the prompt is on the screen and the text box has the keys: an icon costs
// the first frame some time (doc/performance.md), which neither need wait for.
const icon = document.querySelector('link[rel="icon"][data-icon]');
function showIcon() {
  if (icon.getAttribute('href') === icon.dataset.icon) return;
  icon.setAttribute('type', 'image/svg+xml');
  icon.setAttribute('href', icon.dataset.icon);
}
// What the page says of its host, quietly, above the footer's first line, in the page's language:
// not in a live region, so that a screen reader hears it where its reader reads the footer, not
// whenever the page opens.
function note(id, text) {
  const element = byId(id);
  element.textContent = text;
  element.hidden = false;
}
// The hosted page's service worker, registered with the icon, after the frame that shows the
// prompt (the life calls this once): it costs that frame nothing; and what the page finds of its
// host, then too.
function afterPrompt() {
  showIcon();
  if (scriptsBeforePolicy(ownScripts).length > 0) note('script-note', words.scriptBeforePolicy);
  keepForOffline({
    notKept: (reason) => note('offline-note', words.notKept(reason)),
    kept: () => {
      byId('offline-note').hidden = true;
    },
  });
}

// The status, Stop and "Run again" in one place: the status as tall as its text, the two buttons in
// one cell beside it or under it, one of them seen at a time.  A screen reader is not told of the
// status whenever it changes (at load the prompt comes first): how a run ended it hears with "Run
// again", which then takes the focus, and why the page cannot run the program, with the status
// taking the focus itself.
const controls = {
  // The page's state, and whether it is idle (nothing put off, the program waiting for input or not
  // running), on its root, for its stylesheet, its tests and tools.
  state(state) {
    root.dataset.state = state;
  },
  idle(idle) {
    const value = idle ? 'true' : 'false';
    if (root.dataset.idle !== value) root.dataset.idle = value;
  },
  show(state) {
    for (const { id, shownIn } of CONTROLS) byId(id).hidden = shownIn.indexOf(state) < 0;
    if (state !== ENDED) empty(byId('save-end'));
  },
  // The status: a text, or several one after another: the page's own words with their marks shown
  // (an example as typed), any other text (a message of the browser's in it) as it is.
  say(texts) {
    empty(status);
    [].concat(texts).forEach((text, index) => {
      if (index > 0) status.appendChild(document.createTextNode(' '));
      if (!Object.values(words).includes(text)) status.appendChild(document.createTextNode(text));
      else for (const node of textNodes(document, text)) status.appendChild(node);
    });
    delete status.dataset.end;
    delete status.dataset.exitCode;
  },
  // "Run again" is heard with what the program wrote last and was not heard, then how the run ended:
  // one element holds both, for a browser may keep a description made of two elements' texts as it
  // was when the first changed.
  describeAgain(unheard, end) {
    empty(runEnd);
    for (const node of unheard) runEnd.appendChild(node);
    runEnd.appendChild(wordsSpan([].concat(end).map(plainText).join(' '), language));
  },
  // "Run again" takes the focus without scrolling the answer away (at 400 % zoom the window is only
  // a few lines high): the button comes into view where the answer stays in view with it, else the
  // answer does.
  // What Save has done, heard at once: Chromium tells a screen reader of the new description of
  // Save, which has the focus (and then of the live region too, which would say it twice), the
  // other browsers of the live region alone.  The description stays until the next run.
  describeSave(text) {
    byId('save-end').textContent = plainText(text);
    if (!chromium) terminal.announce(text);
  },
  focusAgain() {
    again.focus({ preventScroll: true });
    const line = screenLine.getBoundingClientRect();
    const answerTop = line.top - 2 * line.height;
    const buttonBottom = again.getBoundingClientRect().bottom;
    if (buttonBottom - answerTop <= window.innerHeight) again.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    else screenLine.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  },
  focusStatus() {
    status.tabIndex = -1;
    status.focus();
  },
  // The runs as shown, saved as a text file the browser puts with its downloads, named by today's
  // date where the reader is; returns the file's name.
  save(text) {
    const today = new Date();
    const two = (number) => String(number).padStart(2, '0');
    const name = `rovnice-${today.getFullYear()}-${two(today.getMonth() + 1)}-${two(today.getDate())}.txt`;
    const address = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    const link = document.createElement('a');
    link.href = address;
    link.download = name;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    // Once the browser has begun the download, which it does in the click's own task.
    scheduler.after(1000, () => URL.revokeObjectURL(address));
    return name;
  },
  // How the run ended, once it has ended whole, for the tests: done, failed, interrupted or broke,
  // and the exit code.
  markEnd({ kind, code }) {
    status.dataset.end = kind;
    if (code !== null) status.dataset.exitCode = String(code);
  },
};

// Chromium tells a screen reader of the page with the first frame it draws, and Orca, told of a
// page whose focus is still nowhere, reads it from the top rather than the prompt alone: there the
// text box takes the keys in that frame.  The other browsers tell it later, and the text box takes
// the keys after that frame, at no cost to it (doc/platforms.md).
const chromium = typeof window.chrome === 'object' && window.chrome !== null;
const keysInFirstFrame = chromium;

// Where a browser refuses WebAssembly under a web host's own policy, the page says what the host must
// allow (once a run has begun, run_life.js does).
const explained = (describe) => (error) => (refusedByPolicy(error) ? words.wasmRefused : describe(error));

life = new RunLife({
  terminal,
  controls,
  words,
  scheduler,
  // The page is busy (aria-busy, on its root) until the text box has the keys and the browser has
  // told a screen reader so, or a run or the page has ended.
  ready: () => root.removeAttribute('aria-busy'),
  afterPrompt,
  inFirstFrame: keysInFirstFrame,
});
terminal.on('input', (input) => life.send({ type: 'input', input }));
// The keys typed while the page still loaded, before this script ran, which the page's head kept
// (web/index.html): typed ahead, as a terminal keeps them, Enter sending a line.
const earlyKeys = byId('early-keys');
if (earlyKeys !== null && earlyKeys.keep) {
  removeEventListener('keydown', earlyKeys.keep, true);
  const text = earlyKeys.typed.map((key) => (key === 'Enter' ? '\n' : key === 'Backspace' ? DELETE : key)).join('');
  if (text !== '') life.send({ type: 'input', input: { type: 'paste', place: 'page', text, prevent() {} } });
}
terminal.on('click', (event) => life.send({ type: 'click', ...event }));
// A click's detail is its count (the second click of a double click is 2); the keyboard's is 0.
for (const { id, event: type } of CONTROLS) {
  byId(id).addEventListener('click', (event) => life.send({ type, detail: event.detail }));
}

// The page's layout where CSS alone cannot make it: the status's room, the introduction's place on
// a small screen, the controls in view with a phone's keyboard open (window_fit.js).
fitTheWindow({ root, status, terminal, scheduler, words });

// Printed, the page names the day, and its address where a web host served it (from the disk it
// would name a folder of the computer's, not something to share).
const address = byId('address');
const printed = byId('printed');
addEventListener('beforeprint', () => {
  const today = new Date();
  printed.textContent = today.toLocaleDateString(language, { year: 'numeric', month: 'long', day: 'numeric' });
  printed.dateTime = today.toISOString().slice(0, 10);
  address.textContent = /^https?:$/.test(location.protocol) ? location.href : '';
});

function start() {
  if (typeof WebAssembly !== 'object' || WebAssembly === null) {
    life.send({ type: 'cannot-run', text: words.noWebAssembly });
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
    life.send({ type: 'loaded', program: (io) => run(module, { args: ['rovnice.wasm'], read: io.read, write: io.write }) });
  }, (error) => {
    life.send({ type: 'cannot-run', text: explained(words.cannotStart)(error) });
    showIcon();
  });
}

// When the module compiles at once, the first run starts at once too: `loaded` runs the program
// up to its first read before the page is first drawn.
start();
