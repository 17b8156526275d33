// The page's own words, in English and in Czech: the line on top, the status, the button, what a
// screen reader hears and what a browser that cannot run the program is told.  The program's own
// texts are its own and never change.  An element with data-text="KEY" gets the text KEY, one with
// data-label="KEY" the label KEY, one with data-content="KEY" (a meta element) the content KEY.

// The page itself is written in English: in English only the words the script writes are here.
const english = {
  running: 'rovnice is running: type a and b, then Enter.',
  ended: (code) => `rovnice ended with exit code ${code}.`,
  stopped: (error) => `rovnice stopped: ${error}`,
  errorOutput: 'Error output: ',
  noWebAssembly:
    'This browser cannot run rovnice: it has no WebAssembly, or WebAssembly is turned off (on an ' +
    'iPhone or iPad, Lockdown Mode turns it off).',
  cannotStart: (error) => `rovnice could not be started (${error}).`,
};

const czech = {
  title: 'rovnice: řeší a·x + b = 0',
  description:
    'Řešení lineární rovnice a·x + b = 0 v prohlížeči: napište a a b, dostanete x. Program běží ve ' +
    'stránce; nic z toho, co napíšete, ji neopustí.',
  intro:
    'Řeší lineární rovnici a·x + b = 0: napište dvě čísla a a b, stiskněte Enter a na konec ještě ' +
    'jednou Enter.',
  screen: 'Terminál',
  loading: 'Načítám program rovnice…',
  running: 'Program rovnice běží: napište a a b, pak stiskněte Enter.',
  ended: (code) => `Program rovnice skončil s návratovým kódem ${code}.`,
  stopped: (error) => `Program rovnice se zastavil: ${error}`,
  again: 'Znovu',
  errorOutput: 'Chybový výstup: ',
  noWebAssembly:
    'Tento prohlížeč nemůže program rovnice spustit: nemá WebAssembly, nebo je WebAssembly vypnuté ' +
    '(na iPhonu a iPadu je vypíná režim blokování).',
  cannotStart: (error) => `Program rovnice se nepodařilo spustit (${error}).`,
  about:
    'Program běží v této stránce jako WebAssembly a bezpečnostní pravidla stránky nedovolí ničemu, ' +
    'co obsahuje, dostat se jinam: nic z toho, co napíšete, ji neopustí. Stránka je jediný soubor: ' +
    'běží z jakéhokoli webového serveru i otevřená z disku, bez sítě. Je to tentýž program jako ke ' +
    'stažení pro Linux, Windows a node.',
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

// Puts the page into `language` and returns the words the script writes in it.
export function translatePage(document, language) {
  const words = byLanguage[language];
  if (document.documentElement.lang !== language) document.documentElement.lang = language;
  if (language === 'en') return words;  // the page is written in English
  document.title = words.title;
  // The page and what its templates hold.
  const parts = [document, ...[...document.querySelectorAll('template')].map((template) => template.content)];
  const all = (selector) => parts.flatMap((part) => [...part.querySelectorAll(selector)]);
  for (const element of all('[data-text]')) element.textContent = words[element.dataset.text];
  for (const element of all('[data-label]')) element.setAttribute('aria-label', words[element.dataset.label]);
  for (const element of all('[data-content]')) element.setAttribute('content', words[element.dataset.content]);
  return words;
}
