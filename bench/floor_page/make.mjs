// Makes the floor page as tools/make-page.mjs makes the web page: the script bundled by esbuild for
// the same browsers, the program as base64, a policy naming the script by its hash, checked.
//   node bench/floor_page/make.mjs --module FLOOR.wasm --out FLOOR.html [--esbuild PROGRAM]
//                                  [--around PAGE.html [--no-script]]
// With --around, the floor's script and program go into the web page's own markup and stylesheet in
// place of its script and module: what the page's content costs alone, its script doing no more
// than the floor's.  With --no-script too, no script of its own at all, and the page's own program
// kept as the data it is: the page's content as the browser can first draw it, before any script's
// work.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { checkPolicy, contentSecurityPolicy, runningScripts, stylesheets } from '../../tools/page/policy.mjs';
import { bundleScript, esbuildTargets } from '../../tools/page/script.mjs';
import { fillTemplate, inlineText } from '../../tools/page/template.mjs';

const { values: options } = parseArgs({
  options: {
    module: { type: 'string' },
    out: { type: 'string' },
    esbuild: { type: 'string', default: 'esbuild' },
    around: { type: 'string' },
    'no-script': { type: 'boolean', default: false },
  },
});
const here = (file) => fileURLToPath(new URL(file, import.meta.url));
const script = inlineText('script', bundleScript(here('floor.js'), {
  esbuild: options.esbuild, targets: esbuildTargets(here('../../web/.browserslistrc')),
}));
const program = readFileSync(options.module).toString('base64');

// The web page in `around` with the floor's script and program in place of its own, under a policy
// naming that script and the page's stylesheets.
function aroundPage(around) {
  const part = (pattern, what) => {
    const found = pattern.exec(around);
    if (found === null) throw new Error(`${options.around} holds no ${what}`);
    return found;
  };
  part(/<style>/, 'stylesheet');
  const styles = stylesheets(around);
  const policy = part(/(<meta http-equiv="Content-Security-Policy" content=")[^"]*">/, 'policy');
  const block = part(/(<script id="program" type="application\/wasm;base64">)[\s\S]*?<\/script>/, 'program');
  const last = around.lastIndexOf('<script>');
  const end = around.indexOf('</script>', last);
  if (last < 0 || end < 0 || last < block.index) throw new Error(`${options.around} ends with no script`);
  // The page's other scripts stay, as they run before its own (the one that keeps the keys typed
  // while the page loads).
  const others = runningScripts(around.slice(0, block.index));
  // What the page says where its script cannot run, which its script takes out before anything is
  // laid out, is not its content.
  const blocked = part(/<div id="blocked"[\s\S]*?<\/div>\n\s*/, 'word for a script that cannot run');
  const own = options['no-script'] ? [] : [script];
  const pieces = [
    [policy.index, policy[0].length, `${policy[1]}${contentSecurityPolicy({ scripts: [...others, ...own], styles })}">`],
    [blocked.index, blocked[0].length, ''],
    [block.index, block[0].length, options['no-script'] ? block[0] : `${block[1]}${program}</script>`],
    options['no-script'] ? [last, end + '</script>'.length - last, ''] : [last, end - last, `<script>${script}`],
  ];
  let page = around;
  for (const [at, length, text] of pieces.sort((a, b) => b[0] - a[0])) {
    page = page.slice(0, at) + text + page.slice(at + length);
  }
  return page;
}

const page = options.around !== undefined
  ? aroundPage(readFileSync(options.around, 'utf8'))
  : fillTemplate(readFileSync(here('index.html'), 'utf8'), {
    POLICY: contentSecurityPolicy({ scripts: [script], styles: [] }),
    SCRIPT: script,
    PROGRAM: program,
  });
checkPolicy(page);
writeFileSync(options.out, page);
