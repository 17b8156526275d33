// The page's words: every language the page speaks has every word web/index.html asks for by
// data-text, data-label and data-content, and every word the script writes, of the same kind (a
// text, or a function that makes one).  Run by node's test runner.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { chooseLanguage, keepOneLetterWords, languages, scriptWords } from '../../web/texts.js';

const page = readFileSync(new URL('../../web/index.html', import.meta.url), 'utf8');
const asked = [...page.matchAll(/\bdata-(?:text|label|content)="([^"]+)"/g)].map(([, key]) => key);
// The script's own words are those it writes in English, the page's own language.
const written = Object.keys(scriptWords('en'));

test('the page asks for words, and the script writes some', () => {
  assert.ok(asked.length >= 6, `the page asks for ${asked.join(', ')}`);
  assert.ok(written.includes('waitingForNumbers') && written.includes('done'), `the script writes ${written.join(', ')}`);
});

for (const language of languages) {
  test(`${language} has every word the script writes`, () => {
    const words = scriptWords(language);
    for (const key of written) {
      assert.equal(typeof words[key], typeof scriptWords('en')[key], `${language}: ${key}`);
      const text = typeof words[key] === 'function' ? words[key](0) : words[key];
      assert.ok(typeof text === 'string' && text.trim() !== '', `${language}: ${key} is empty`);
    }
  });
  if (language === 'en') continue;  // the page itself is written in English
  test(`${language} has every word the page asks for, and a title`, () => {
    const words = scriptWords(language);
    const missing = [...asked, 'title'].filter((key) => typeof words[key] !== 'string' || words[key] === '');
    assert.deepEqual(missing, [], `${language} lacks these words`);
  });
}

// A text marks what the page's English markup marks: {…} is kept on one line (the equation), […] is
// what is typed (an example).
test('each language marks the equation and the example where the page marks them', () => {
  for (const [, tag, key, inside] of page.matchAll(/<(\w+)[^>]*\bdata-text="([^"]+)"[^>]*>([\s\S]*?)<\/\1>/g)) {
    const marks = [(inside.match(/class="nowrap"/g) || []).length, (inside.match(/<kbd>/g) || []).length];
    for (const language of languages.filter((other) => other !== 'en')) {
      const text = scriptWords(language)[key];
      assert.deepEqual([(text.match(/\{[^}]*\}/g) || []).length, (text.match(/\[[^\]]*\]/g) || []).length],
        marks, `${language}: ${key} (a ${tag})`);
    }
  }
});

test('the reader\'s first language the page speaks decides; else English', () => {
  assert.equal(chooseLanguage(['de-DE', 'cs-CZ', 'en']), 'cs');
  assert.equal(chooseLanguage(['sk-SK', 'cs']), 'sk');
  assert.equal(chooseLanguage(['uk-UA', 'ru-RU', 'en']), 'uk');
  assert.equal(chooseLanguage(['CS']), 'cs');
  assert.equal(chooseLanguage(['de', 'fr']), 'en');
  assert.equal(chooseLanguage([]), 'en');
});

// Every text a language has, as the page shows it: each word, and what each function makes of the
// values it is given (every reason the page can give for not being kept offline among them).
function everyText(language) {
  const words = scriptWords(language);
  const reasons = ['insecure', 'sandboxed', 'unsupported', 'policy', 'type', 'changed', 'status', 'clears',
    'stopped', 'refused', 'failed'].map((kind) => ({ kind, file: 'index.html', status: 404, message: 'Not allowed' }));
  const made = {
    unused: [1, 2, 3, 5, 11, 21, 22, 100, 261944],
    runsInARow: [4, 5, 21, 22, 100],
    notKept: [...reasons, { kind: 'status', file: 'index.html', status: 206 }],
    broke: ['RuntimeError: unreachable'],
    cannotStart: ['CompileError: bad magic'],
  };
  return Object.entries(words).flatMap(([key, value]) => (typeof value === 'function'
    ? (made[key] || [0]).map((argument) => [`${key}(${JSON.stringify(argument)})`, value(argument)])
    : [[key, value]]));
}

// The English texts the page's markup holds, as a reader sees them.
const englishMarkup = [...page.matchAll(/<(\w+)[^>]*\bdata-text="([^"]+)"[^>]*>([\s\S]*?)<\/\1>/g)]
  .map(([, , key, inside]) => [key, inside.replace(/<[^>]*>/g, '')]);

// A sentence begins with a capital (a name or the program's own word quoted may begin it only
// where it is marked as typed or quoted): "rovnice stopped" reads as a slip at a sentence's start.
test('every sentence begins with a capital, in every language', () => {
  const lowercase = (character) => character === character.toLowerCase() && character !== character.toUpperCase();
  for (const language of languages) {
    const texts = [...everyText(language), ...(language === 'en' ? englishMarkup : [])]
      .filter(([key]) => !['title', 'version'].includes(key));
    for (const [key, text] of texts) {
      for (const [, start] of text.matchAll(/(?:^|[.!?\u2026]\s+)(\S)/g)) {
        assert.ok(!lowercase(start), `${language}: ${key}: a sentence begins with "${start}": ${JSON.stringify(text)}`);
      }
    }
  }
});

// Czech, Slovak and Ukrainian leave no one-letter word (a preposition, a conjunction) at a line's
// end: a no-break space follows it.
test('no one-letter word is left at the end of a line in Czech, Slovak and Ukrainian', () => {
  const letters = { cs: 'aikosuvz', sk: 'aikosuvz', uk: 'авзійоуя' };
  for (const [language, which] of Object.entries(letters)) {
    const oneLetter = new RegExp(`(?:^|[\\s(\u201e\u00ab"])([${which}${which.toUpperCase()}]) `, 'u');
    for (const [key, text] of everyText(language)) {
      const found = oneLetter.exec(text);
      assert.equal(found, null, `${language}: ${key}: "${found && found[1]}" before a plain space: ${JSON.stringify(text)}`);
    }
  }
  // Words that follow each other, each one letter, and one at the text's start.
  assert.equal(keepOneLetterWords('a i b jsou 0', 'cs'), 'a\u00a0i\u00a0b jsou 0');
  assert.equal(keepOneLetterWords('V rámu a v „a,b“', 'cs'), 'V\u00a0rámu a\u00a0v\u00a0„a,b“');
  assert.equal(keepOneLetterWords('a i b', 'en'), 'a i b');
});
