// The page's own words, in English, Czech, Slovak and Ukrainian: the line on top, the status, the buttons, what a
// screen reader hears and what a browser that cannot run the program is told.  The program's own
// texts are its own and never change.  An element with data-text="KEY" gets the text KEY, one with
// data-label="KEY" the label KEY, one with data-content="KEY" (a meta element) the content KEY.  In
// a text, {…} is kept on one line (an equation) and […] is what is typed (an example), as the page
// marks them, in the status too; heard, the marks are left out (plainText).
import { empty } from './dom.js';

// Why the page cannot be kept for use without a network here, and what to ask of the host, in one
// sentence: `reason` ({ kind, file, status, message }, offline.js) picks the words.  Each language
// gives `why` (the words for each kind, from the reason's details), `otherwise` (for a kind it has
// no words for), `ask` and `askOtherwise` likewise, and the `sentence` that holds the two.
function notKeptWords({ why, otherwise, ask, askOtherwise, sentence }) {
  return (reason) => {
    const details = reason || {};
    return sentence(why(details)[details.kind] || otherwise(details), ask[details.kind] || askOtherwise);
  };
}

// The page itself is written in English: in English only the words the script writes are here.
// The statuses say what happened, then what to do; after a failure, what the program's report on
// the screen means for the reader (by the kind of failure it names), then what to do.  The words
// that name the buttons are the buttons' own.
const english = {
  waitingForNumbers: 'Type two numbers with a space between them, a then b, for example [3 4], then press Enter.',
  waitingForMore: 'The program is waiting for another number. Type it and press Enter.',
  // What was typed cannot be numbers: the run can only fail, whatever comes next.
  commaTyped:
    'The program cannot read a comma, so this will not work. Press Stop, then type the numbers again ' +
    'with a space between them, for example [3 4]. Write decimals with a point, for example [2.5].',
  lettersTyped:
    'The program can only read numbers, so this will not work. Press Stop, then type two numbers ' +
    'with a space between them, for example [3 4].',
  waitingForEnter: 'Press Enter to finish.',
  done: 'Done. To solve another equation, press Run again.',
  noSolution:
    'Done. \u201cZadne reseni\u201d is Czech for \u201cno solution\u201d: when a is 0 and b is not, no x makes ' +
    '{a\u00b7x + b} equal 0. To solve another equation, press Run again.',
  allSolutions:
    'Done. \u201cNekonecne mnoho reseni\u201d is Czech for \u201cinfinitely many solutions\u201d: when a and b ' +
    'are both 0, every x makes {a\u00b7x + b} equal 0. To solve another equation, press Run again.',
  notANumber:
    'The program stopped: what was typed is not a number it can read. Press Run again, then type ' +
    'two numbers with a space between them, for example [3 4] or [-2.5 0.75].',
  commaNotRead:
    'The program stopped: it cannot read a comma. Press Run again, then type the numbers with a ' +
    'space between them, for example [3 4], and decimals with a point, for example [2.5].',
  lettersNotRead:
    'The program stopped: it can only read numbers. Press Run again, then type two numbers with a ' +
    'space between them, for example [3 4].',
  tooLarge: 'The program stopped: a number was too large for it. To try smaller numbers, press Run again.',
  failed: 'The program stopped with an error, shown above. To try again, press Run again.',
  interrupted: 'Stopped. To solve an equation, press Run again.',
  saved: (name) => `Saved: what is on the screen is in the file ${name}, with your browser's downloads. ` +
    'To solve another equation, press Run again.',
  broke: (error) => `The program stopped: ${error}`,
  errorOutput: 'Error message: ',
  earlierRun: 'Earlier equation: ',
  notUsed: 'Not used: ',
  unused: (count) => `${count === 1 ? 'One line' : `${count} lines`} typed or pasted ahead ${count === 1 ? 'was' : 'were'} ` +
    `not used: ${count === 1 ? 'it is' : 'they are'} on the screen.`,
  runsInARow: (count) => `${count} equations, one after another. The last one: `,
  noWebAssembly:
    'This browser cannot run the program: it has no WebAssembly, or WebAssembly is turned off (on an ' +
    'iPhone or iPad, Lockdown Mode turns it off).',
  cannotStart: (error) => `The program could not start (${error}).`,
  wasmRefused:
    "The program cannot run on this website: the website's security settings block WebAssembly, " +
    'which the program needs. Tell whoever runs the website: its Content-Security-Policy header must ' +
    "allow 'wasm-unsafe-eval' in script-src, or not be sent.",
  notKept: notKeptWords({
    why: ({ file, status, message }) => ({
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
    }),
    otherwise: ({ message }) => `the browser could not keep the page's files${message ? ` (${message})` : ''}`,
    ask: {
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
    },
    askOtherwise: 'If this goes on, tell whoever runs the website.',
    sentence: (why, ask) => `This page will not open without a network here: ${why}. ${ask}`,
  }),
  scriptBeforePolicy:
    "The website added a script to this page that runs before the page's own security settings, so " +
    "the page cannot vouch for what it does. Ask whoever runs the website to serve index.html as it " +
    'is in the release.',
};

// Czech, as the program speaks it to the reader (Zadej: ty).
const czech = {
  title: 'rovnice: řeší a·x + b = 0',
  description:
    'Vyřeš lineární rovnici a·x + b = 0 v prohlížeči: napiš dvě čísla a dostaneš x. Program běží ve ' +
    'stránce; nic z toho, co napíšeš, ji neopustí.',
  intro:
    'Řeší lineární rovnici {a·x + b = 0}. Program napíše „Zadej a,b“: napiš dvě čísla oddělená ' +
    'mezerou, nejdřív a, potom b, například [3 4], a stiskni Enter. Čárka v „a,b“ patří programu, ' +
    'ty ji nepiš. Nakonec stiskni Enter ještě jednou. Tlačítko Zastavit (nebo Ctrl+C) program ' +
    'kdykoli zastaví; předchozí rovnice zůstanou nahoře.',
  screen: 'Terminál',
  loading: 'Načítám program rovnice…',
  waitingForNumbers: 'Napiš dvě čísla oddělená mezerou, nejdřív a, potom b, například [3 4], a stiskni Enter.',
  waitingForMore: 'Program čeká na další číslo. Napiš ho a stiskni Enter.',
  commaTyped:
    'Program neumí číst čárku, takže tohle nepůjde. Stiskni Zastavit a napiš čísla znovu, oddělená ' +
    'mezerou, například [3 4]. Desetinná čísla piš s tečkou, například [2.5].',
  lettersTyped:
    'Program umí číst jen čísla, takže tohle nepůjde. Stiskni Zastavit a napiš dvě čísla oddělená ' +
    'mezerou, například [3 4].',
  waitingForEnter: 'Stiskni Enter a program skončí.',
  done: 'Hotovo. Další rovnici vyřešíš tlačítkem Znovu.',
  noSolution:
    'Hotovo. „Zadne reseni“ je „žádné řešení“ bez háčků a čárek: když je a rovno 0 a b ne, žádné x ' +
    'nedá {a·x + b} rovno 0. Další rovnici vyřešíš tlačítkem Znovu.',
  allSolutions:
    'Hotovo. „Nekonecne mnoho reseni“ je „nekonečně mnoho řešení“ bez háčků a čárek: když jsou a i b ' +
    'rovny 0, dá {a·x + b} nulu pro každé x. Další rovnici vyřešíš tlačítkem Znovu.',
  notANumber:
    'Program skončil: tohle není číslo, které umí přečíst. Stiskni Znovu a napiš dvě čísla oddělená ' +
    'mezerou, například [3 4] nebo [-2.5 0.75].',
  commaNotRead:
    'Program skončil: neumí číst čárku. Stiskni Znovu a napiš čísla oddělená mezerou, například [3 4], ' +
    'desetinná s tečkou, například [2.5].',
  lettersNotRead:
    'Program skončil: umí číst jen čísla. Stiskni Znovu a napiš dvě čísla oddělená mezerou, například [3 4].',
  tooLarge: 'Program skončil: číslo pro něj bylo moc velké. Menší čísla zkusíš tlačítkem Znovu.',
  failed: 'Program skončil s chybou, hlášení je nahoře. Stiskni Znovu a zkus to ještě jednou.',
  interrupted: 'Zastaveno. Novou rovnici vyřešíš tlačítkem Znovu.',
  saved: (name) => `Uloženo: co je na obrazovce, je v souboru ${name} mezi staženými soubory prohlížeče. ` +
    'Další rovnici vyřešíš tlačítkem Znovu.',
  broke: (error) => `Program se zastavil: ${error}`,
  stop: 'Zastavit',
  again: 'Znovu',
  save: 'Uložit',
  name: 'Jméno:',
  printed: 'Vytištěno:',
  errorOutput: 'Chybové hlášení: ',
  earlierRun: 'Předchozí rovnice: ',
  notUsed: 'Nepoužito: ',
  unused: (count) => (count === 1 ? 'Jeden řádek napsaný nebo vložený dopředu se nepoužil: je na obrazovce.'
    : count < 5 ? `${count} řádky napsané nebo vložené dopředu se nepoužily: jsou na obrazovce.`
      : `${count} řádků napsaných nebo vložených dopředu se nepoužilo: jsou na obrazovce.`),
  runsInARow: (count) => `${count} ${count < 5 ? 'rovnice' : 'rovnic'} jedna po druhé. Poslední: `,
  noWebAssembly:
    'Tento prohlížeč program nespustí: nemá WebAssembly, nebo je WebAssembly vypnuté (na iPhonu a iPadu ' +
    'ho vypíná režim blokování).',
  cannotStart: (error) => `Program se nepodařilo spustit (${error}).`,
  wasmRefused:
    'Program na tomto webu nemůže běžet: bezpečnostní nastavení webu blokuje WebAssembly, které ' +
    'program potřebuje. Řekni to tomu, kdo web spravuje: hlavička Content-Security-Policy musí ' +
    "v script-src povolovat 'wasm-unsafe-eval', jinak ji web nesmí posílat.",
  notKept: notKeptWords({
    why: ({ file, status, message }) => ({
      insecure: 'nepřišla zabezpečeným spojením (z adresy https://)',
      sandboxed: 'je v rámu, který jí nedovolí nic si uložit',
      unsupported: 'tento prohlížeč tu stránky pro použití bez sítě neukládá (například v anonymním okně)',
      policy: 'bezpečnostní nastavení webu nepovoluje service worker stránky',
      type: 'web posílá soubor service-worker.js jako typ souboru, který prohlížeče nespouštějí',
      changed: `web změnil soubor ${file}`,
      status: status === 206 ? `web poslal jen část souboru ${file}` : `web na soubor ${file} odpověděl stavem ${status}`,
      clears: `web s odpovědí na soubor ${file} prohlížeči říká, ať smaže, co si pro web uložil`,
      stopped: `prohlížeč přestal ukládat soubory stránky, když web poslal soubor ${file}`,
      refused: `prohlížeč odmítl service worker stránky (${message})`,
    }),
    otherwise: ({ message }) => `prohlížeč nemohl uložit soubory stránky${message ? ` (${message})` : ''}`,
    ask: {
      insecure: 'Požádej správce webu, ať ji nabízí na adrese https://.',
      sandboxed: 'Otevři ji samotnou, nebo požádej autora rámu, ať do jeho atributu sandbox přidá allow-same-origin.',
      unsupported: 'Otevři ji v běžném okně prohlížeče.',
      policy: "Požádej správce webu: hlavička Content-Security-Policy musí povolovat worker-src 'self'.",
      type: 'Požádej správce webu, ať soubory .js posílá jako text/javascript.',
      changed: 'Požádej správce webu, ať soubory složky nabízí tak, jak jsou ve vydání.',
      status: 'Požádej správce webu, ať soubory složky posílá celé.',
      clears: 'Požádej správce webu, ať pro tuto složku neposílá hlavičku Clear-Site-Data.',
      stopped: 'Tak to dopadá, když web posílá hlavičku Clear-Site-Data: požádej správce webu, ať ji pro tuto složku neposílá.',
      refused: 'Požádej správce webu, ať soubor service-worker.js nabízí tak, jak je ve vydání, jako text/javascript.',
    },
    askOtherwise: 'Pokud to tak zůstane, řekni to správci webu.',
    sentence: (why, ask) => `Bez sítě se tu tato stránka neotevře: ${why}. ${ask}`,
  }),
  scriptBeforePolicy:
    'Web do této stránky přidal skript, který běží dřív než její vlastní bezpečnostní nastavení, takže ' +
    'stránka nemůže ručit za to, co dělá. Požádej správce webu, ať soubor index.html nabízí tak, jak ' +
    'je ve vydání.',
  about: 'Nic z toho, co napíšeš, tuto stránku neopustí: program běží v ní, bez sítě.',
  version: 'verze',
  licence: 'Licence',
};

// Slovak, as a Slovak pupil is spoken to (ty); the program's own texts are Czech.
const slovak = {
  title: 'rovnice: rieši a·x + b = 0',
  description:
    'Vyrieš lineárnu rovnicu a·x + b = 0 v prehliadači: napíš dve čísla a dostaneš x. Program beží na ' +
    'stránke; nič z toho, čo napíšeš, ju neopustí.',
  intro:
    'Rieši lineárnu rovnicu {a·x + b = 0}. Program napíše po česky „Zadej a,b“, teda „zadaj a, b“: ' +
    'napíš dve čísla oddelené medzerou, najprv a, potom b, napríklad [3 4], a stlač Enter. Čiarka ' +
    'v „a,b“ patrí programu, ty ju nepíš. Nakoniec stlač Enter ešte raz. Tlačidlo Zastaviť (alebo ' +
    'Ctrl+C) program kedykoľvek zastaví; predchádzajúce rovnice zostanú hore.',
  screen: 'Terminál',
  loading: 'Načítavam program rovnice…',
  waitingForNumbers: 'Napíš dve čísla oddelené medzerou, najprv a, potom b, napríklad [3 4], a stlač Enter.',
  waitingForMore: 'Program čaká na ďalšie číslo. Napíš ho a stlač Enter.',
  commaTyped:
    'Program nevie čítať čiarku, takže toto nepôjde. Stlač Zastaviť a napíš čísla znova, oddelené ' +
    'medzerou, napríklad [3 4]. Desatinné čísla píš s bodkou, napríklad [2.5].',
  lettersTyped:
    'Program vie čítať len čísla, takže toto nepôjde. Stlač Zastaviť a napíš dve čísla oddelené ' +
    'medzerou, napríklad [3 4].',
  waitingForEnter: 'Stlač Enter a program skončí.',
  done: 'Hotovo. Ďalšiu rovnicu vyriešiš tlačidlom Znova.',
  noSolution:
    'Hotovo. „Zadne reseni“ je po česky „žiadne riešenie“: keď je a rovné 0 a b nie, žiadne x nedá ' +
    '{a·x + b} rovné 0. Ďalšiu rovnicu vyriešiš tlačidlom Znova.',
  allSolutions:
    'Hotovo. „Nekonecne mnoho reseni“ je po česky „nekonečne veľa riešení“: keď sú a aj b rovné 0, ' +
    'dá {a·x + b} nulu pre každé x. Ďalšiu rovnicu vyriešiš tlačidlom Znova.',
  notANumber:
    'Program skončil: toto nie je číslo, ktoré vie prečítať. Stlač Znova a napíš dve čísla oddelené ' +
    'medzerou, napríklad [3 4] alebo [-2.5 0.75].',
  commaNotRead:
    'Program skončil: nevie čítať čiarku. Stlač Znova a napíš čísla oddelené medzerou, napríklad [3 4], ' +
    'desatinné s bodkou, napríklad [2.5].',
  lettersNotRead:
    'Program skončil: vie čítať len čísla. Stlač Znova a napíš dve čísla oddelené medzerou, napríklad [3 4].',
  tooLarge: 'Program skončil: číslo bolo preň príliš veľké. Menšie čísla skúsiš tlačidlom Znova.',
  failed: 'Program skončil s chybou, hlásenie je hore. Stlač Znova a skús to ešte raz.',
  interrupted: 'Zastavené. Novú rovnicu vyriešiš tlačidlom Znova.',
  saved: (name) => `Uložené: čo je na obrazovke, je v súbore ${name} medzi stiahnutými súbormi prehliadača. ` +
    'Ďalšiu rovnicu vyriešiš tlačidlom Znova.',
  broke: (error) => `Program sa zastavil: ${error}`,
  stop: 'Zastaviť',
  again: 'Znova',
  save: 'Uložiť',
  name: 'Meno:',
  printed: 'Vytlačené:',
  errorOutput: 'Chybové hlásenie: ',
  earlierRun: 'Predchádzajúca rovnica: ',
  notUsed: 'Nepoužité: ',
  unused: (count) => (count === 1 ? 'Jeden riadok napísaný alebo vložený dopredu sa nepoužil: je na obrazovke.'
    : count < 5 ? `${count} riadky napísané alebo vložené dopredu sa nepoužili: sú na obrazovke.`
      : `${count} riadkov napísaných alebo vložených dopredu sa nepoužilo: sú na obrazovke.`),
  runsInARow: (count) => `${count} ${count < 5 ? 'rovnice' : 'rovníc'} jedna po druhej. Posledná: `,
  noWebAssembly:
    'Tento prehliadač program nespustí: nemá WebAssembly, alebo je WebAssembly vypnuté (na iPhone ' +
    'a iPade ho vypína režim blokovania).',
  cannotStart: (error) => `Program sa nepodarilo spustiť (${error}).`,
  wasmRefused:
    'Program na tomto webe nemôže bežať: bezpečnostné nastavenia webu blokujú WebAssembly, ktoré ' +
    'program potrebuje. Povedz to tomu, kto web spravuje: hlavička Content-Security-Policy musí ' +
    "v script-src povoľovať 'wasm-unsafe-eval', inak ju web nesmie posielať.",
  notKept: notKeptWords({
    why: ({ file, status, message }) => ({
      insecure: 'neprišla zabezpečeným spojením (z adresy https://)',
      sandboxed: 'je v ráme, ktorý jej nedovolí nič si uložiť',
      unsupported: 'tento prehliadač tu stránky na použitie bez siete neukladá (napríklad v súkromnom okne)',
      policy: 'bezpečnostné nastavenia webu nepovoľujú service worker stránky',
      type: 'web posiela súbor service-worker.js ako typ súboru, ktorý prehliadače nespúšťajú',
      changed: `web zmenil súbor ${file}`,
      status: status === 206 ? `web poslal len časť súboru ${file}` : `web na súbor ${file} odpovedal stavom ${status}`,
      clears: `web s odpoveďou na súbor ${file} hovorí prehliadaču, aby zmazal, čo si pre web uložil`,
      stopped: `prehliadač prestal ukladať súbory stránky, keď web poslal súbor ${file}`,
      refused: `prehliadač odmietol service worker stránky (${message})`,
    }),
    otherwise: ({ message }) => `prehliadač nemohol uložiť súbory stránky${message ? ` (${message})` : ''}`,
    ask: {
      insecure: 'Požiadaj správcu webu, aby ju ponúkal na adrese https://.',
      sandboxed: 'Otvor ju samostatne, alebo požiadaj autora rámu, aby do jeho atribútu sandbox pridal allow-same-origin.',
      unsupported: 'Otvor ju v bežnom okne prehliadača.',
      policy: "Požiadaj správcu webu: hlavička Content-Security-Policy musí povoľovať worker-src 'self'.",
      type: 'Požiadaj správcu webu, aby súbory .js posielal ako text/javascript.',
      changed: 'Požiadaj správcu webu, aby súbory priečinka ponúkal tak, ako sú vo vydaní.',
      status: 'Požiadaj správcu webu, aby súbory priečinka posielal celé.',
      clears: 'Požiadaj správcu webu, aby pre tento priečinok neposielal hlavičku Clear-Site-Data.',
      stopped: 'Tak to dopadne, keď web posiela hlavičku Clear-Site-Data: požiadaj správcu webu, aby ju pre tento priečinok neposielal.',
      refused: 'Požiadaj správcu webu, aby súbor service-worker.js ponúkal tak, ako je vo vydaní, ako text/javascript.',
    },
    askOtherwise: 'Ak to tak zostane, povedz to správcovi webu.',
    sentence: (why, ask) => `Bez siete sa tu táto stránka neotvorí: ${why}. ${ask}`,
  }),
  scriptBeforePolicy:
    'Web do tejto stránky pridal skript, ktorý beží skôr ako jej vlastné bezpečnostné nastavenia, takže ' +
    'stránka nemôže ručiť za to, čo robí. Požiadaj správcu webu, aby súbor index.html ponúkal tak, ako ' +
    'je vo vydaní.',
  about: 'Nič z toho, čo napíšeš, túto stránku neopustí: program beží v nej, bez siete.',
  version: 'verzia',
  licence: 'Licencia',
};

// Ukrainian plurals: one, a few (2 to 4, not 12 to 14), many.
const ukrainianPlural = (count, one, few, many) => {
  const last = count % 10;
  const lastTwo = count % 100;
  if (last === 1 && lastTwo !== 11) return one;
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return few;
  return many;
};

// Ukrainian, as a pupil is spoken to (ти); the program's own texts are Czech.
const ukrainian = {
  title: 'rovnice: розв’язує a·x + b = 0',
  description:
    'Розв’яжи лінійне рівняння a·x + b = 0 у браузері: введи два числа й отримай x. Програма працює ' +
    'на сторінці; ніщо з того, що ти вводиш, її не залишає.',
  intro:
    'Розв’язує лінійне рівняння {a·x + b = 0}. Програма пише чеською «Zadej a,b», тобто «введи a, b»: ' +
    'введи два числа через пробіл, спочатку a, потім b, наприклад [3 4], і натисни Enter. Кома ' +
    'в «a,b» належить програмі, її не вводь. Наприкінці ще раз натисни Enter. Кнопка «Зупинити» ' +
    '(або Ctrl+C) будь-коли зупиняє програму; попередні рівняння лишаються вгорі.',
  screen: 'Термінал',
  loading: 'Завантажую програму rovnice…',
  waitingForNumbers: 'Введи два числа через пробіл, спочатку a, потім b, наприклад [3 4], і натисни Enter.',
  waitingForMore: 'Програма чекає на ще одне число. Введи його й натисни Enter.',
  commaTyped:
    'Програма не вміє читати кому, тож так не вийде. Натисни «Зупинити» і введи числа знову через ' +
    'пробіл, наприклад [3 4]. Десяткові дроби пиши з крапкою, наприклад [2.5].',
  lettersTyped:
    'Програма вміє читати лише числа, тож так не вийде. Натисни «Зупинити» і введи два числа через ' +
    'пробіл, наприклад [3 4].',
  waitingForEnter: 'Натисни Enter, і програма завершиться.',
  done: 'Готово. Щоб розв’язати ще одне рівняння, натисни «Ще раз».',
  noSolution:
    'Готово. «Zadne reseni» чеською означає «розв’язків немає»: коли a дорівнює 0, а b ні, жодне x ' +
    'не дає {a·x + b} = 0. Щоб розв’язати ще одне рівняння, натисни «Ще раз».',
  allSolutions:
    'Готово. «Nekonecne mnoho reseni» чеською означає «безліч розв’язків»: коли a і b дорівнюють 0, ' +
    '{a·x + b} = 0 для будь-якого x. Щоб розв’язати ще одне рівняння, натисни «Ще раз».',
  notANumber:
    'Програма зупинилася: це не число, яке вона вміє прочитати. Натисни «Ще раз» і введи два числа ' +
    'через пробіл, наприклад [3 4] або [-2.5 0.75].',
  commaNotRead:
    'Програма зупинилася: вона не вміє читати кому. Натисни «Ще раз» і введи числа через пробіл, ' +
    'наприклад [3 4], а десяткові дроби з крапкою, наприклад [2.5].',
  lettersNotRead:
    'Програма зупинилася: вона вміє читати лише числа. Натисни «Ще раз» і введи два числа через ' +
    'пробіл, наприклад [3 4].',
  tooLarge: 'Програма зупинилася: число завелике для неї. Щоб спробувати менші числа, натисни «Ще раз».',
  failed: 'Програма зупинилася з помилкою, повідомлення вгорі. Натисни «Ще раз» і спробуй знову.',
  interrupted: 'Зупинено. Щоб розв’язати рівняння, натисни «Ще раз».',
  saved: (name) => `Збережено: те, що на екрані, є у файлі ${name} серед завантажень браузера. ` +
    'Щоб розв’язати ще одне рівняння, натисни «Ще раз».',
  broke: (error) => `Програма зупинилася: ${error}`,
  stop: 'Зупинити',
  again: 'Ще раз',
  save: 'Зберегти',
  name: 'Ім’я:',
  printed: 'Надруковано:',
  errorOutput: 'Повідомлення про помилку: ',
  earlierRun: 'Попереднє рівняння: ',
  notUsed: 'Не використано: ',
  unused: (count) => `${count === 1 ? 'Один' : count} ${ukrainianPlural(count, 'рядок', 'рядки', 'рядків')}, ` +
    `${ukrainianPlural(count, 'введений', 'введені', 'введених')} або ` +
    `${ukrainianPlural(count, 'вставлений', 'вставлені', 'вставлених')} наперед, не використано: ` +
    `${count === 1 ? 'він' : 'вони'} на екрані.`,
  runsInARow: (count) => `${count} ${ukrainianPlural(count, 'рівняння', 'рівняння', 'рівнянь')} одне за одним. Останнє: `,
  noWebAssembly:
    'Цей браузер не може запустити програму: у ньому немає WebAssembly або WebAssembly вимкнено (на ' +
    'iPhone та iPad його вимикає режим блокування).',
  cannotStart: (error) => `Не вдалося запустити програму (${error}).`,
  wasmRefused:
    'Програма не може працювати на цьому сайті: налаштування безпеки сайту блокують WebAssembly, ' +
    'потрібний програмі. Скажи про це тому, хто керує сайтом: заголовок Content-Security-Policy має ' +
    "дозволяти 'wasm-unsafe-eval' у script-src або не надсилатися взагалі.",
  notKept: notKeptWords({
    why: ({ file, status, message }) => ({
      insecure: 'її отримано не захищеним з’єднанням (не з адреси https://)',
      sandboxed: 'вона у фреймі, який не дозволяє їй нічого зберігати',
      unsupported: 'цей браузер тут не зберігає сторінок для роботи без мережі (наприклад, у приватному вікні)',
      policy: 'налаштування безпеки сайту не дозволяють service worker сторінки',
      type: 'сайт надсилає service-worker.js як тип файлу, який браузери не запускають',
      changed: `сайт змінив файл ${file}`,
      status: status === 206 ? `сайт надіслав лише частину файлу ${file}` : `сайт відповів на файл ${file} кодом ${status}`,
      clears: `сайт разом із файлом ${file} просить браузер стерти те, що той зберігає для сайту`,
      stopped: `браузер перестав зберігати файли сторінки, коли сайт надіслав файл ${file}`,
      refused: `браузер відхилив service worker сторінки (${message})`,
    }),
    otherwise: ({ message }) => `браузер не зміг зберегти файли сторінки${message ? ` (${message})` : ''}`,
    ask: {
      insecure: 'Попроси того, хто керує сайтом, надавати її за адресою https://.',
      sandboxed: 'Відкрий її окремо або попроси автора фрейму додати allow-same-origin до його атрибута sandbox.',
      unsupported: 'Відкрий її у звичайному вікні браузера.',
      policy: "Попроси того, хто керує сайтом: заголовок Content-Security-Policy має дозволяти worker-src 'self'.",
      type: 'Попроси того, хто керує сайтом, надсилати файли .js як text/javascript.',
      changed: 'Попроси того, хто керує сайтом, надавати файли теки такими, як вони є у випуску.',
      status: 'Попроси того, хто керує сайтом, надсилати файли теки повністю.',
      clears: 'Попроси того, хто керує сайтом, не надсилати для цієї теки заголовок Clear-Site-Data.',
      stopped: 'Так буває, коли сайт надсилає заголовок Clear-Site-Data: попроси того, хто керує сайтом, не надсилати його для цієї теки.',
      refused: 'Попроси того, хто керує сайтом, надавати service-worker.js таким, як він є у випуску, як text/javascript.',
    },
    askOtherwise: 'Якщо так і лишиться, скажи про це тому, хто керує сайтом.',
    sentence: (why, ask) => `Без мережі ця сторінка тут не відкриється: ${why}. ${ask}`,
  }),
  scriptBeforePolicy:
    'Сайт додав до цієї сторінки скрипт, що запускається раніше за її власні налаштування безпеки, ' +
    'тож сторінка не може ручатися за те, що він робить. Попроси того, хто керує сайтом, надавати ' +
    'index.html таким, як він є у випуску.',
  about: 'Ніщо з того, що ти вводиш, не залишає цієї сторінки: програма працює в ній, без мережі.',
  version: 'версія',
  licence: 'Ліцензія',
};

// One-letter words that a line must not end on, in each language that has them (a preposition or a
// conjunction left at a line's end reads as a mistake there): the space after one is a no-break
// space.  The texts are set so once, as the module loads.
const ONE_LETTER_WORDS = { cs: 'aikosuvzAIKOSUVZ', sk: 'aikosuvzAIKOSUVZ', uk: 'авзійоуяАВЗІЙОУЯ' };

const oneLetterPatterns = {};
export function keepOneLetterWords(text, language) {
  const letters = ONE_LETTER_WORDS[language];
  if (letters === undefined) return text;
  if (!oneLetterPatterns[language]) oneLetterPatterns[language] = new RegExp(`(^|[\\s\\u00a0(\\u201e\\u00ab"])([${letters}]) `, 'g');
  const pattern = oneLetterPatterns[language];
  let set = text;
  // Twice over: a match takes the space before its word, which the word after it needs too.
  for (let pass = 0; pass < 2; pass++) set = set.replace(pattern, '$1$2\u00a0');
  return set;
}

function typeset(language, words) {
  const set = (value) => (typeof value === 'string' ? keepOneLetterWords(value, language)
    : typeof value === 'function' ? (...args) => set(value(...args)) : value);
  const typeSet = {};
  for (const key of Object.keys(words)) typeSet[key] = set(words[key]);
  return typeSet;
}

// Each language's words as the page shows them, set the first time they are asked for: a page
// sets only its own.
const written = { en: english, cs: czech, sk: slovak, uk: ukrainian };
const typesetWords = {};
const wordsOf = (language) => {
  if (!typesetWords.hasOwnProperty(language)) typesetWords[language] = typeset(language, written[language]);
  return typesetWords[language];
};

// The languages the page speaks, and the words the script writes in each, for the tests.
export const languages = Object.keys(written);
export const scriptWords = (language) => wordsOf(language);

// The language of the page: the first of the reader's languages that the page has, else English.
export function chooseLanguage(languages) {
  for (const tag of languages) {
    const primary = String(tag).toLowerCase().split('-')[0];
    if (written.hasOwnProperty(primary)) return primary;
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
  const words = wordsOf(language);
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
