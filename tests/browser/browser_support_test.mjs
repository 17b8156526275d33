// The page's sources against the browsers web/.browserslistrc names, by tools made for it: every
// web API and ECMAScript library name the script's modules use (eslint-plugin-compat, with the
// syntax of ECMAScript 2018), and every CSS feature of the stylesheet (doiuse), by their browser
// data.  What the page uses only where the browser has it is named below with the reason.  Run by
// node's test runner.
//   node browser_support_test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { missingPackage, skipWhere } from './browsers.mjs';

const web = fileURLToPath(new URL('../../web/', import.meta.url));
const LINTERS = ['eslint', 'eslint-plugin-compat', 'doiuse', 'postcss', 'browserslist'];
await skipWhere(...LINTERS.map((name) => () => missingPackage(name)));
const [{ ESLint }, { default: compat }, { default: doiuse }, { default: postcss }, { default: browserslist }] =
  await Promise.all(LINTERS.map((name) => import(name)));
const tools = { ESLint, compat, doiuse, postcss, browserslist };

// CSS the stylesheet uses only as an addition that a browser without it goes without: each with why.
const CSS_ADDITIONS = {
  'font-family-system-ui': 'the font list goes on to sans-serif',
  'prefers-color-scheme': 'a browser that cannot tell shows the light scheme',
  'css-overflow': 'only auto, hidden and visible are used, which all have; what some lack is overflow: clip',
  'css-focus-visible': 'a browser without it shows the focus ring on a button pressed with the mouse too',
  'viewport-unit-variants': 'a browser without dvh takes the vh given before it',
  'css-boxdecorationbreak': 'a browser without it marks each line of standard error where it begins, not where it wraps, in forced colours',
  'css-math-functions': 'a browser without min() and max() keeps the reader\'s own text size, the declaration before',
  'css-scrollbar': 'a browser without scrollbar-color draws the screen\'s scroll bar dark by its color-scheme',
};

test('the browsers are those web/.browserslistrc names', () => {
  const browsers = tools.browserslist(undefined, { path: web });
  for (const oldest of ['safari 12', 'ios_saf 12.0-12.1', 'chrome 69', 'firefox 62']) {
    assert.ok(browsers.includes(oldest), `${oldest} is not among ${browsers.join(', ')}`);
  }
});

test('the script uses no syntax or API its browsers lack', async () => {
  const eslint = new tools.ESLint({
    cwd: web,
    overrideConfigFile: true,
    overrideConfig: [{
      files: ['*.js'],
      languageOptions: { ecmaVersion: 2018, sourceType: 'module' },
      plugins: { compat: tools.compat },
      rules: { 'compat/compat': 'error' },
      settings: { lintAllEsApis: true },
    }],
  });
  const results = await eslint.lintFiles(['*.js']);
  const problems = results.flatMap(({ filePath, messages }) =>
    messages.map(({ line, column, message }) => `${filePath.slice(web.length)}:${line}:${column}: ${message}`));
  assert.ok(results.length >= 5, `linted ${results.length} files`);
  assert.deepEqual(problems, []);
});

test('the stylesheet uses no CSS its browsers lack, but for additions they go without', async () => {
  const file = `${web}style.css`;
  const used = [];
  await tools.postcss([tools.doiuse({
    browsers: tools.browserslist(undefined, { path: web }),
    onFeatureUsage: ({ feature, message }) => used.push({ feature, message: message.slice(message.indexOf('style.css')) }),
  })]).process(readFileSync(file, 'utf8'), { from: file });
  const lacking = used.filter(({ feature }) => !Object.hasOwn(CSS_ADDITIONS, feature)).map(({ message }) => message);
  assert.deepEqual(lacking, []);
  // An addition the stylesheet no longer uses goes from the list, so that it hides nothing later.
  const stale = Object.keys(CSS_ADDITIONS).filter((feature) => !used.some((usage) => usage.feature === feature));
  assert.deepEqual(stale, [], 'additions listed that the stylesheet does not use');
});
