// The page's stylesheet, web/style.css, minified by esbuild for the browsers web/.browserslistrc
// names, as the script is: the same source and the same esbuild give the same bytes.
import { spawnSync } from 'node:child_process';

// The stylesheet as text.  Fails with esbuild's own message when esbuild refuses it.
export function minifyStyle(file, { esbuild = 'esbuild', targets }) {
  const run = spawnSync(esbuild, [file, '--minify', `--target=${targets.join(',')}`, '--log-level=warning'],
    { encoding: 'utf8', maxBuffer: 16 << 20, timeout: 60_000 });
  if (run.error !== undefined) throw new Error(`cannot run ${esbuild}: ${run.error.message}`);
  if (run.status !== 0 || run.stderr.trim() !== '') throw new Error(`${esbuild} refused ${file}:\n${run.stderr}`);
  return run.stdout.trimEnd();
}
