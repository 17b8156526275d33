// How the page is made, apart from any browser: the script bundled from tiny modules of each form
// of import and export the page's modules may use, run in a context of its own; the template
// filled in one pass; and text refused that would break the element it goes into.  Run by node's
// test runner.
//   node make_page_test.mjs [--esbuild PROGRAM]
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import vm from 'node:vm';
import { bundleScript, esbuildTargets } from '../../tools/page/script.mjs';
import {
  asciiMarkup, fillTemplate, inlineText, licenceMarkup, shortCommit,
} from '../../tools/page/template.mjs';

const { values: options } = parseArgs({ options: { esbuild: { type: 'string', default: 'esbuild' } } });
const browserslist = fileURLToPath(new URL('../../web/.browserslistrc', import.meta.url));
const targets = esbuildTargets(browserslist);
const folder = mkdtempSync(join(tmpdir(), 'rovnice-bundle-'));
after(() => rmSync(folder, { recursive: true, force: true }));

// Bundles the modules `files` (name -> source) from main.js, runs the script with a global
// report(value), and returns what was reported.
function bundleAndRun(name, files) {
  // The modules of every case lie in one folder, each name prefixed with the case's.
  const prefix = `${name.replace(/\W+/g, '-')}-`;
  for (const [file, source] of Object.entries(files)) {
    writeFileSync(join(folder, prefix + file), source.replace(/'\.\/(\w+\.js)'/g, `'./${prefix}$1'`));
  }
  const script = bundleScript(join(folder, `${prefix}main.js`), { esbuild: options.esbuild, targets });
  const reported = [];
  vm.runInNewContext(script, { report: (value) => reported.push(value) }, { timeout: 5000 });
  return reported;
}

const cases = [
  { name: 'an exported let is seen as it is now, not as it was first', files: {
    'counter.js': 'export let count = 0;\nexport function bump() { count += 1; }\n',
    'main.js': "import { count, bump } from './counter.js';\nbump();\nbump();\nreport(count);\n",
  }, reported: [2] },
  { name: 'every name of one export declaration', files: {
    'values.js': 'export const a = 1, b = 2;\n',
    'main.js': "import { a, b } from './values.js';\nreport(a);\nreport(b);\n",
  }, reported: [1, 2] },
  { name: 'a name imported under another', files: {
    'values.js': "export const value = 'from values';\n",
    'main.js': "import { value as other } from './values.js';\nconst value = 'own';\nreport(other);\nreport(value);\n",
  }, reported: ['from values', 'own'] },
  { name: 'modules with the same names inside them', files: {
    'one.js': 'const secret = 1;\nexport const one = () => secret;\n',
    'two.js': 'const secret = 2;\nexport const two = () => secret;\n',
    'main.js': "import { one } from './one.js';\nimport { two } from './two.js';\nreport(one() + two());\n",
  }, reported: [3] },
];

for (const { name, files, reported } of cases) {
  test(`bundled: ${name}`, () => {
    assert.deepEqual(bundleAndRun(name, files), reported);
  });
}

test('bundling refuses a name no module exports, naming it', () => {
  assert.throws(() => bundleAndRun('missing', {
    'values.js': 'export const there = 1;\n',
    'main.js': "import { notThere } from './values.js';\nreport(notThere);\n",
  }), /notThere/);
});

test('the script is strict code', () => {
  assert.deepEqual(bundleAndRun('strict', {
    'main.js': 'report((function () { return this === undefined; })());\n',
  }), [true]);
});

test('browserslist entries of another form are refused, naming the line', () => {
  const file = join(folder, 'browserslistrc');
  writeFileSync(file, '# the browsers\nchrome >= 69\n> 1%\n');
  assert.throws(() => esbuildTargets(file), /browserslistrc:3: .*> 1%/);
  writeFileSync(file, 'safari >= 12\nios_saf >= 12.2\n');
  assert.deepEqual(esbuildTargets(file), ['safari12', 'ios12.2']);
});

test('the template is filled in one pass: a value is never read for placeholders', () => {
  const page = fillTemplate('<pre>@LICENSE@</pre><script>@PROGRAM@</script>', {
    LICENSE: 'text that names @PROGRAM@', PROGRAM: 'AGFzbQ==',
  });
  assert.equal(page, '<pre>text that names @PROGRAM@</pre><script>AGFzbQ==</script>');
});

const templateFaults = [
  { name: 'a placeholder nothing fills', template: '@VERSION@ @COMMIT@', values: { VERSION: '1' },
    message: /@COMMIT@, which nothing fills/ },
  { name: 'a value with no placeholder', template: '@VERSION@', values: { VERSION: '1', COMMIT: 'c' },
    message: /@COMMIT@ once, not 0 times/ },
  { name: 'a placeholder twice', template: '@VERSION@ @VERSION@', values: { VERSION: '1' },
    message: /@VERSION@ once, not 2 times/ },
];
for (const { name, template, values, message } of templateFaults) {
  test(`the template is refused: ${name}`, () => {
    assert.throws(() => fillTemplate(template, values), message);
  });
}

const refused = [
  { kind: 'script', text: 'const a = "</script>";', message: /<\/script/ },
  { kind: 'script', text: 'const a = "</SCRIPT >";', message: /<\/SCRIPT/ },
  { kind: 'script', text: 'const a = "<!--";', message: /<!--/ },
  { kind: 'script', text: 'const a = "<script>";', message: /<script/ },
  { kind: 'style', text: 'p::after { content: "</style>"; }', message: /<\/style/ },
  { kind: 'script', text: `const a = "${String.fromCharCode(4)}";`, message: /U\+0004/ },
  { kind: 'script', text: 'const a = "\u010d";', message: /not ASCII/ },
  { kind: 'style', text: 'p::before { content: "\u00b7"; }', message: /not ASCII/ },
];
for (const { kind, text, message } of refused) {
  test(`inline ${kind} refused: ${JSON.stringify(text)}`, () => {
    assert.throws(() => inlineText(kind, text), message);
  });
}

test('inline text that cannot break its element goes in as it is', () => {
  const script = 'const less = 1 < 2; const tag = "<\\/script>";\n';
  assert.equal(inlineText('script', script), script);
  assert.equal(inlineText('style', 'p > a { color: red; }\n'), 'p > a { color: red; }\n');
});

test('the markup goes out in ASCII, every other character as a reference to it', () => {
  assert.equal(asciiMarkup('<p title="a\u00b7x">b\u011b\u017e\u00ed \u{1F600}</p>'),
    '<p title="a&#183;x">b&#283;&#382;&#237; &#128512;</p>');
});

test('the footer names a commit by its first 12 digits, and a build by what it says', () => {
  assert.equal(shortCommit('0123456789abcdef0123456789abcdef01234567'), '0123456789ab');
  assert.equal(shortCommit('unknown'), 'unknown');
});

test('the licence goes into the page as paragraphs that wrap, escaped', () => {
  assert.equal(licenceMarkup('MIT <License>\r\n\r\nCopyright "us"\n\nPermission is\n  granted & so on\n'),
    '<p>MIT &lt;License&gt;</p>\n<p>Copyright &quot;us&quot;</p>\n<p>Permission is granted &amp; so on</p>');
});
