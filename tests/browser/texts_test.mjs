// The page's words: every language the page speaks has every word web/index.html asks for by
// data-text, data-label and data-content, and every word the script writes, of the same kind (a
// text, or a function that makes one).  Run by node's test runner.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { chooseLanguage, languages, scriptWords } from '../../web/texts.js';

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
  assert.equal(chooseLanguage(['CS']), 'cs');
  assert.equal(chooseLanguage(['de', 'fr']), 'en');
  assert.equal(chooseLanguage([]), 'en');
});
