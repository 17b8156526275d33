// The page as a file: it holds everything it runs, asks for no other file, and its script is
// written for the oldest browsers the page is for, Safari 12 (iOS 12) among them: the syntax of
// ECMAScript 2018, and none of the newer library names that are easy to reach for.  (Its module is
// checked as the page is made: the first version of WebAssembly only.)
// The hosted page (--hosted, the web folder's index.html) runs one script more, which gives an
// address whose host dropped the folder's slash the slash back: it is checked the same way.
//   node page_script_test.mjs --page PAGE.html [--hosted INDEX.html]
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { parseArgs } from 'node:util';
import { checkPolicy, runningScripts } from '../../tools/page/policy.mjs';
import { missingPackage, skipWhere } from './browsers.mjs';

const { values: options } = parseArgs({ options: { page: { type: 'string' }, hosted: { type: 'string' } } });
await skipWhere(missingPackage('acorn'));
const acorn = await import('acorn');
const page = readFileSync(options.page, 'utf8');
const scripts = [...page.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)];
// What the page runs: the one that keeps the keys typed while the page loads, and its own.
const running = runningScripts(page);
// And the hosted page, where given: those and the one that gives its address its folder's slash.
const hosted = options.hosted === undefined ? null : runningScripts(readFileSync(options.hosted, 'utf8'));
const pages = [{ name: 'the one-file page', code: running.join('\n;\n'), history: [] }];
if (hosted !== null) {
  pages.push({ name: 'the hosted page', code: hosted.join('\n;\n'), history: ['.replaceState'] });
}

// Library names that Safari 12 lacks, with the year each came: methods and properties, used after a
// dot (a minified script may name a variable of its own "at"), and globals.
const tooNew = {
  at: 'Array.prototype.at, 2022', replaceAll: 'String.prototype.replaceAll, 2021',
  replaceChildren: 'Node.replaceChildren, 2020', matchAll: 'String.prototype.matchAll, 2020',
  fromEntries: 'Object.fromEntries, 2019',
  allSettled: 'Promise.allSettled, 2020', any: 'Promise.any, 2021',
  setBigUint64: 'BigInt in DataView, 2020', getBigUint64: 'BigInt in DataView, 2020',
  hasOwn: 'Object.hasOwn, 2022', findLast: 'Array.prototype.findLast, 2023',
  Suspending: 'JavaScript Promise Integration', promising: 'JavaScript Promise Integration',
  compileStreaming: 'WebAssembly.compileStreaming',
};
const tooNewGlobals = {
  globalThis: 'globalThis, 2019', BigInt: 'BigInt, 2020', queueMicrotask: 'queueMicrotask, 2019',
  structuredClone: 'structuredClone, 2022',
};
// Names the script may use only where the browser has them: it asks first.
const askedFor = ['fromBase64'];

test('the page holds its script, stylesheet and program, and names no other file', () => {
  assert.deepEqual(scripts.map(([, attributes]) => attributes.trim()),
    ['id="early-keys"', 'id="program" type="application/wasm;base64"', '']);
  const references = [...page.matchAll(/\b(?:src|href)="([^"]*)"/g)].map(([, target]) => target);
  assert.deepEqual(references.filter((target) => !target.startsWith('data:')), []);
  assert.doesNotMatch(page, /<link rel="stylesheet"|@import|url\(/);
  const program = Buffer.from(scripts[1][2], 'base64');
  assert.ok(WebAssembly.validate(program), 'the page holds a WebAssembly module');
});

// Going to another address is no request the page's policy governs: the page must not do it.  The
// hosted page gives its own address its folder's slash back, which goes nowhere (history's
// replaceState, of the same document), and reads its address's parts for it.
for (const { name, code, history } of pages) {
  test(`${name}'s scripts never navigate: they only read where the page came from (its scheme, and its address)`, () => {
    const uses = [...acorn.tokenizer(code, { ecmaVersion: 2018 })];
    // What follows each `location` or `history`: the property read, and `=` where it is assigned.
    const after = (index) => {
      const [dot, property, next] = uses.slice(index + 1, index + 4).map((token) => token.value ?? token.type.label);
      return `${dot}${property}${next === '=' ? '=' : ''}`;
    };
    const usesOf = (object) => [...new Set(uses.flatMap((token, index) =>
      (token.type === acorn.tokTypes.name && token.value === object ? [after(index)] : [])))].sort();
    const read = history.length === 0 ? ['.href', '.protocol'] : ['.hash', '.href', '.pathname', '.protocol', '.search'];
    assert.deepEqual(usesOf('location'), read, 'what the script does with location');
    assert.deepEqual(usesOf('history').filter((use) => use !== '.state'), history, 'what the script does with history');
    assert.doesNotMatch(code, /(?<![.\w$])open\(|\bwindow\.open\b|\.navigate\b|\bhistory\.(?!replaceState\b|state\b)/,
      'the script opens a window or goes somewhere');
  });
}

for (const { name: what, code } of pages) test(`${what}'s scripts are ECMAScript 2018, for Safari 12`, () => {
  try {
    acorn.parse(code, { ecmaVersion: 2018, sourceType: 'script' });
  } catch (error) {
    const line = code.split('\n')[error.loc.line - 1];
    assert.fail(`not ECMAScript 2018: ${error.message}\n  ${line}`);
  }
  const tokens = [...acorn.tokenizer(code, { ecmaVersion: 2018 })];
  const used = tokens.flatMap((token, index) => {
    if (token.type !== acorn.tokTypes.name) return [];
    const member = index > 0 && tokens[index - 1].type === acorn.tokTypes.dot;
    if (member && tooNew.hasOwnProperty(token.value)) return [`${token.value} (${tooNew[token.value]})`];
    if (!member && tooNewGlobals.hasOwnProperty(token.value)) return [`${token.value} (${tooNewGlobals[token.value]})`];
    return [];
  });
  assert.deepEqual(used, []);
  for (const name of askedFor) {
    if (!new RegExp(`\\b${name}\\b`).test(code)) continue;
    assert.match(code, new RegExp(`typeof [\\w.]+\\.${name} ?={2,3} ?["']function["']`),
      `${name} is used without asking whether the browser has it`);
  }
});

test('the page carries its policy, naming its own script and stylesheet', () => {
  const policy = checkPolicy(page);
  assert.match(policy, /^default-src 'none'; /);
  for (const directive of ["base-uri 'none'", "form-action 'none'", 'img-src data:']) {
    assert.ok(policy.split('; ').includes(directive), `${directive} is not in ${policy}`);
  }
});

test('the page tells a browser and a search engine what it is: a description, colours, an icon', () => {
  const meta = (name) => [...page.matchAll(new RegExp(`<meta name="${name}"([^>]*)>`, 'g'))].map(([, rest]) => rest);
  const [description] = meta('description');
  assert.match(description, /content="Solve the linear equation a&#183;x \+ b = 0[^"]+"/);
  assert.deepEqual(meta('theme-color').map((rest) => /media="([^"]*)"/.exec(rest)[1]),
    ['(prefers-color-scheme: light)', '(prefers-color-scheme: dark)']);
  // The icon is put in place by the script once the prompt is shown.
  const icon = /<link rel="icon" href="data:," data-icon="data:image\/svg\+xml,([^"]*)">/.exec(page);
  assert.ok(icon !== null, 'the page has no icon of its own');
  const svg = decodeURIComponent(icon[1]);
  assert.match(svg, /^<svg xmlns='http:\/\/www\.w3\.org\/2000\/svg' viewBox='0 0 32 32'>.*<\/svg>$/);
});

test('the page is ASCII alone, every other character written as a reference', () => {
  const foreign = [...readFileSync(options.page)].findIndex((byte) => byte > 0x7f);
  assert.equal(foreign, -1, `a byte beyond ASCII at ${foreign}: ${page.slice(foreign - 20, foreign + 20)}`);
  assert.match(page, /<title>rovnice: solve a&#183;x \+ b = 0<\/title>/);
});
