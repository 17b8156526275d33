// The page's own words, in English and in Czech: the line on top, the status, the buttons, what a
// screen reader hears and what a browser that cannot run the program is told.  The program's own
// texts are its own and never change.  An element with data-text="KEY" gets the text KEY, one with
// data-label="KEY" the label KEY, one with data-content="KEY" (a meta element) the content KEY.  In
// a text, {…} is kept on one line (an equation) and […] is what is typed (an example), as the page
// marks them.
import { empty } from './dom.js';

// The page itself is written in English: in English only the words the script writes are here.
const english = {
  waitingForNumbers: 'Type a and b, then press Enter.',
  waitingForMore: 'Waiting for more input: type it and press Enter, or press Stop (Ctrl+C).',
  waitingForEnter: 'Press Enter to end.',
  done: 'Done.',
  failed: 'Stopped with an error, shown above.',
  interrupted: 'Stopped.',
  broke: (error) => `rovnice stopped: ${error}`,
  errorOutput: 'Error output: ',
  earlierRun: 'Earlier run: ',
  noWebAssembly:
    'This browser cannot run rovnice: it has no WebAssembly, or WebAssembly is turned off (on an ' +
    'iPhone or iPad, Lockdown Mode turns it off).',
  cannotStart: (error) => `rovnice could not be started (${error}).`,
  wasmRefused:
    "rovnice cannot run on this website: the website's security settings block WebAssembly, which " +
    "rovnice needs. Tell whoever runs the website: its Content-Security-Policy header must allow " +
    "'wasm-unsafe-eval' in script-src, or not be sent.",
};

const czech = {
  title: 'rovnice: řeší a·x + b = 0',
  description:
    'Řešení lineární rovnice a·x + b = 0 v prohlížeči: napište a a b, dostanete x. Program běží ve ' +
    'stránce; nic z toho, co napíšete, ji neopustí.',
  intro:
    'Řeší lineární rovnici {a·x + b = 0}: napište dvě čísla a a b oddělená mezerou, například [3 4], ' +
    'stiskněte Enter a na konec ještě jednou Enter. Zastavit (nebo Ctrl+C) běh kdykoli ukončí; ' +
    'předchozí běhy zůstávají nahoře.',
  screen: 'Terminál',
  loading: 'Načítám program rovnice…',
  waitingForNumbers: 'Napište a a b, pak stiskněte Enter.',
  waitingForMore: 'Čeká na další vstup: napište ho a stiskněte Enter, nebo stiskněte Zastavit (Ctrl+C).',
  waitingForEnter: 'Stiskněte Enter pro ukončení.',
  done: 'Hotovo.',
  failed: 'Program skončil chybou, vypsanou výše.',
  interrupted: 'Zastaveno.',
  broke: (error) => `Program rovnice se zastavil: ${error}`,
  stop: 'Zastavit',
  again: 'Znovu',
  errorOutput: 'Chybový výstup: ',
  earlierRun: 'Předchozí běh: ',
  noWebAssembly:
    'Tento prohlížeč nemůže program rovnice spustit: nemá WebAssembly, nebo je WebAssembly vypnuté ' +
    '(na iPhonu a iPadu je vypíná režim blokování).',
  cannotStart: (error) => `Program rovnice se nepodařilo spustit (${error}).`,
  wasmRefused:
    'Program rovnice na tomto webu nemůže běžet: bezpečnostní nastavení webu blokuje WebAssembly, ' +
    'které program potřebuje. Dejte vědět tomu, kdo web spravuje: hlavička Content-Security-Policy ' +
    "musí v script-src povolovat 'wasm-unsafe-eval', jinak ji web nesmí posílat.",
  about: 'Nic z toho, co napíšete, tuto stránku neopustí: program běží v ní, bez sítě.',
  licence: 'Licence (MIT)',
};

const byLanguage = { en: english, cs: czech };

// The languages the page speaks, and the words the script writes in each, for the tests.
export const languages = Object.keys(byLanguage);
export const scriptWords = (language) => byLanguage[language];

// The language of the page: the first of the reader's languages that the page has, else English.
export function chooseLanguage(languages) {
  for (const tag of languages) {
    const primary = String(tag).toLowerCase().split('-')[0];
    if (byLanguage.hasOwnProperty(primary)) return primary;
  }
  return 'en';
}

// The parts of a text: plain text, {kept on one line} and [typed], as nodes of `document`.
function textNodes(document, text) {
  const nodes = [];
  const marked = /\{([^}]*)\}|\[([^\]]*)\]/g;
  let from = 0;
  for (let found = marked.exec(text); found !== null; found = marked.exec(text)) {
    if (found.index > from) nodes.push(document.createTextNode(text.slice(from, found.index)));
    const element = document.createElement(found[1] !== undefined ? 'span' : 'kbd');
    if (found[1] !== undefined) element.className = 'nowrap';
    element.textContent = found[1] !== undefined ? found[1] : found[2];
    nodes.push(element);
    from = marked.lastIndex;
  }
  if (from < text.length) nodes.push(document.createTextNode(text.slice(from)));
  return nodes;
}

// Puts the page into `language` and returns the words the script writes in it.
export function translatePage(document, language) {
  const words = byLanguage[language];
  if (document.documentElement.lang !== language) document.documentElement.lang = language;
  if (language === 'en') return words;  // the page is written in English
  document.title = words.title;
  // The page and what its templates hold.
  const parts = [document, ...[...document.querySelectorAll('template')].map((template) => template.content)];
  const all = (selector) => parts.flatMap((part) => [...part.querySelectorAll(selector)]);
  for (const element of all('[data-text]')) {
    empty(element);
    for (const node of textNodes(document, words[element.dataset.text])) element.appendChild(node);
  }
  for (const element of all('[data-label]')) element.setAttribute('aria-label', words[element.dataset.label]);
  for (const element of all('[data-content]')) element.setAttribute('content', words[element.dataset.content]);
  return words;
}
