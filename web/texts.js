// The page's own words, in English and in Czech: the line on top, the status, the buttons, what a
// screen reader hears and what a browser that cannot run the program is told.  The program's own
// texts are its own and never change.  An element with data-text="KEY" gets the text KEY, one with
// data-label="KEY" the label KEY, one with data-content="KEY" (a meta element) the content KEY.  In
// a text, {…} is kept on one line (an equation) and […] is what is typed (an example), as the page
// marks them, in the status too; heard, the marks are left out (plainText).
import { empty } from './dom.js';

// The page itself is written in English: in English only the words the script writes are here.
// The statuses say what is happening, then what to do; after a failure, what the program's report
// on the screen means for the reader (by the kind of failure it names), then what to do.
const english = {
  waitingForNumbers: 'Type two numbers with a space between them, a then b, for example [3 4], then press Enter.',
  waitingForMore:
    'rovnice is waiting for another number. Put a space between a and b, not a comma: for example [3 4]. ' +
    'Type the number and press Enter, or press Stop (Ctrl+C).',
  waitingForEnter: 'Press Enter to finish.',
  done: 'Done. To solve another equation, press Run again.',
  notANumber:
    'rovnice stopped: what you typed is not a number it can read. Write decimals with a point, not a ' +
    'comma, for example [3 4] or [-2.5 0.75]. To try again, press Run again.',
  tooLarge: 'rovnice stopped: a number was too large for it to work with. To try smaller numbers, press Run again.',
  failed: 'rovnice stopped with an error, shown above. To try again, press Run again.',
  interrupted: 'Stopped. To solve an equation, press Run again.',
  broke: (error) => `rovnice stopped: ${error}`,
  errorOutput: 'Error output: ',
  earlierRun: 'Earlier run: ',
  notUsed: 'Not used: ',
  unused: (count) => `${count === 1 ? 'One line' : `${count} lines`} you typed or pasted ahead ${count === 1 ? 'was' : 'were'} ` +
    `not used: ${count === 1 ? 'it is' : 'they are'} on the screen.`,
  runsInARow: (count) => `${count} equations, one after another. The last one: `,
  noWebAssembly:
    'This browser cannot run rovnice: it has no WebAssembly, or WebAssembly is turned off (on an ' +
    'iPhone or iPad, Lockdown Mode turns it off).',
  cannotStart: (error) => `rovnice could not be started (${error}).`,
  wasmRefused:
    "rovnice cannot run on this website: the website's security settings block WebAssembly, which " +
    "rovnice needs. Tell whoever runs the website: its Content-Security-Policy header must allow " +
    "'wasm-unsafe-eval' in script-src, or not be sent.",
  notKept: (reason) => {
    const { kind, file, status, message } = reason || {};
    const why = {
      insecure: 'it did not come over a secure connection (an https:// address)',
      sandboxed: 'it is in a frame that does not let it keep anything',
      unsupported: 'this browser keeps no pages for use without a network here (in a private window, for example)',
      policy: "the website's security settings do not allow the page's service worker",
      type: 'the website sends service-worker.js as a type of file that browsers do not run',
      changed: `the website changed ${file}`,
      status: status === 206 ? `the website sent only part of ${file}` : `the website answered ${file} with the status ${status}`,
      clears: `the website tells the browser to clear what it keeps for the website when it sends ${file}`,
      stopped: `the browser stopped keeping the page's files when the website sent ${file}`,
      refused: `the browser refused the page's service worker (${message})`,
    }[kind] || `the browser could not keep the page's files${message ? ` (${message})` : ''}`;
    const ask = {
      insecure: 'Ask whoever runs the website to serve it at an https:// address.',
      sandboxed: 'Open it on its own, or ask whoever made the frame to add allow-same-origin to its sandbox.',
      unsupported: 'Open it in an ordinary window of the browser.',
      policy: "Ask whoever runs the website: its Content-Security-Policy header must allow worker-src 'self'.",
      type: 'Ask whoever runs the website to send .js files as text/javascript.',
      changed: "Ask whoever runs the website to serve the folder's files as they are in the release.",
      status: "Ask whoever runs the website to send the folder's files whole.",
      clears: 'Ask whoever runs the website not to send the Clear-Site-Data header for this folder.',
      stopped: 'A website that sends the Clear-Site-Data header does this: ask whoever runs it not to send it for this folder.',
      refused: 'Ask whoever runs the website to serve service-worker.js as it is in the release, as text/javascript.',
    }[kind] || 'If this goes on, tell whoever runs the website.';
    return `This page will not open without a network here: ${why}. ${ask}`;
  },
  scriptBeforePolicy:
    "The website added a script to this page that runs before the page's own security settings, so " +
    "the page cannot vouch for what it does. Ask whoever runs the website to serve index.html as it " +
    'is in the release.',
};

const czech = {
  title: 'rovnice: řeší a·x + b = 0',
  description:
    'Řešení lineární rovnice a·x + b = 0 v prohlížeči: napíšete dvě čísla a dostanete x. Program běží ' +
    've stránce; nic z toho, co napíšete, ji neopustí.',
  intro:
    'Řeší lineární rovnici {a·x + b = 0}: napište dvě čísla oddělená mezerou, nejdřív a, potom b, ' +
    'například [3 4], stiskněte Enter a nakonec ještě jednou Enter. Tlačítko Zastavit (nebo Ctrl+C) ' +
    'běh kdykoli ukončí; předchozí běhy zůstávají nahoře.',
  screen: 'Terminál',
  loading: 'Načítám program rovnice…',
  waitingForNumbers: 'Napište dvě čísla oddělená mezerou, nejdřív a, potom b, například [3 4], a stiskněte Enter.',
  waitingForMore:
    'Program čeká na další číslo. Čísla oddělte mezerou, ne čárkou, například [3 4]. Napište číslo ' +
    'a stiskněte Enter, nebo běh ukončete tlačítkem Zastavit (Ctrl+C).',
  waitingForEnter: 'Stiskněte Enter a program skončí.',
  done: 'Hotovo. Další rovnici vyřešíte tlačítkem Znovu.',
  notANumber:
    'Program skončil: to, co jste napsali, není číslo. Desetinná čísla pište s tečkou, ne s čárkou, ' +
    'například [3 4] nebo [-2.5 0.75]. Znovu to zkusíte tlačítkem Znovu.',
  tooLarge: 'Program skončil: číslo bylo příliš velké, než aby s ním mohl počítat. Menší čísla zkusíte tlačítkem Znovu.',
  failed: 'Program skončil s chybou, její hlášení je výše. Znovu to zkusíte tlačítkem Znovu.',
  interrupted: 'Zastaveno. Novou rovnici vyřešíte tlačítkem Znovu.',
  broke: (error) => `Program rovnice se zastavil: ${error}`,
  stop: 'Zastavit',
  again: 'Znovu',
  errorOutput: 'Chybový výstup: ',
  earlierRun: 'Předchozí běh: ',
  notUsed: 'Nepoužito: ',
  unused: (count) => (count === 1 ? 'Jeden řádek napsaný nebo vložený dopředu nebyl použit: je na obrazovce.'
    : count < 5 ? `${count} řádky napsané nebo vložené dopředu nebyly použity: jsou na obrazovce.`
      : `${count} řádků napsaných nebo vložených dopředu nebylo použito: jsou na obrazovce.`),
  runsInARow: (count) => `${count} ${count < 5 ? 'rovnice' : 'rovnic'} jedna po druhé. Poslední: `,
  noWebAssembly:
    'Tento prohlížeč nemůže program rovnice spustit: nemá WebAssembly, nebo je WebAssembly vypnuté ' +
    '(na iPhonu a iPadu ho vypíná režim blokování).',
  cannotStart: (error) => `Program rovnice se nepodařilo spustit (${error}).`,
  wasmRefused:
    'Program rovnice na tomto webu nemůže běžet: bezpečnostní nastavení webu blokuje WebAssembly, ' +
    'které program potřebuje. Dejte vědět tomu, kdo web spravuje: hlavička Content-Security-Policy ' +
    "musí v script-src povolovat 'wasm-unsafe-eval', jinak ji web nesmí posílat.",
  notKept: (reason) => {
    const { kind, file, status, message } = reason || {};
    const why = {
      insecure: 'nepřišla zabezpečeným spojením (z adresy https://)',
      sandboxed: 'je v rámu, který jí nedovolí nic si uložit',
      unsupported: 'tento prohlížeč tu stránky pro použití bez sítě neukládá (například v anonymním okně)',
      policy: 'bezpečnostní nastavení webu nepovoluje service worker stránky',
      type: 'web posílá soubor service-worker.js jako typ souboru, který prohlížeče nespouštějí',
      changed: `web změnil soubor ${file}`,
      status: status === 206 ? `web poslal jen část souboru ${file}` : `web na soubor ${file} odpověděl stavem ${status}`,
      clears: `web s\u00a0odpovědí na soubor ${file} prohlížeči říká, ať smaže, co si pro web uložil`,
      stopped: `prohlížeč přestal ukládat soubory stránky, když web poslal soubor ${file}`,
      refused: `prohlížeč odmítl service worker stránky (${message})`,
    }[kind] || `prohlížeč nemohl uložit soubory stránky${message ? ` (${message})` : ''}`;
    const ask = {
      insecure: 'Požádejte správce webu, ať ji nabízí na adrese https://.',
      sandboxed: 'Otevřete ji samotnou, nebo požádejte autora rámu, ať do jeho atributu sandbox přidá allow-same-origin.',
      unsupported: 'Otevřete ji v\u00a0běžném okně prohlížeče.',
      policy: "Požádejte správce webu: hlavička Content-Security-Policy musí povolovat worker-src 'self'.",
      type: 'Požádejte správce webu, ať soubory .js posílá jako text/javascript.',
      changed: 'Požádejte správce webu, ať soubory složky nabízí tak, jak jsou ve vydání.',
      status: 'Požádejte správce webu, ať soubory složky posílá celé.',
      clears: 'Požádejte správce webu, ať pro tuto složku neposílá hlavičku Clear-Site-Data.',
      stopped: 'Tak to dopadá, když web posílá hlavičku Clear-Site-Data: požádejte správce webu, ať ji pro tuto složku neposílá.',
      refused: 'Požádejte správce webu, ať soubor service-worker.js nabízí tak, jak je ve vydání, jako text/javascript.',
    }[kind] || 'Pokud to tak zůstane, dejte vědět správci webu.';
    return `Bez sítě se tu tato stránka neotevře: ${why}. ${ask}`;
  },
  scriptBeforePolicy:
    'Web do této stránky přidal skript, který běží dřív než její vlastní bezpečnostní nastavení, takže ' +
    'stránka nemůže ručit za to, co dělá. Požádejte správce webu, ať soubor index.html nabízí tak, jak ' +
    'je ve vydání.',
  about: 'Nic z toho, co napíšete, tuto stránku neopustí: program běží v ní, bez sítě.',
  version: 'verze',
  licence: 'Licence',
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

// The marks a text may hold: {kept on one line} and [typed].  A source, for each use makes its own
// expression (one with the g flag keeps its place between calls).
const MARKS = '\\{([^}]*)\\}|\\[([^\\]]*)\\]';

// A text as it is heard, or read where it cannot be marked: its marks taken off.
export const plainText = (text) => text.replace(new RegExp(MARKS, 'g'), (found, kept, typed) => (kept !== undefined ? kept : typed));

// The parts of a text: plain text, {kept on one line} and [typed], as nodes of `document`.
export function textNodes(document, text) {
  const nodes = [];
  const marked = new RegExp(MARKS, 'g');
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
