// What Orca says of a page, as a blind user hears it: the page opened in a browser's window with
// Orca running (screen_reader.mjs), its address typed into the address bar, then keys typed as a
// person types them, each step once Orca has fallen silent; prints every utterance with its times.
// For hearing a change to the page; heard_test.mjs is the test.
//   node hear.mjs --browser chromium|firefox --url URL [--language cs-CZ] [--keys KEYS]...
// Each --keys is one step: text to type, "\n" for Return, "\t" for Tab, "<Up>" for a key by its
// name.  With ROVNICE_ORCA_DEBUG=FILE, Orca's own record of what it did goes to FILE.
import { parseArgs } from 'node:util';
import { launch } from './browsers.mjs';
import { ADDRESS_BAR, missingScreenReader, spoken, startScreenReader } from './screen_reader.mjs';

const { values: options } = parseArgs({
  options: {
    browser: { type: 'string', default: 'firefox' }, url: { type: 'string' }, language: { type: 'string' },
    keys: { type: 'string', multiple: true, default: [] },
  },
});
const why = await missingScreenReader();
if (why !== null) {
  console.log(`cannot hear the page: ${why}`);
  process.exit(77);
}
const reader = await startScreenReader();
let browser;
const steps = [];
const step = async (what, ...strokes) => {
  steps.push([reader.now(), what]);
  await reader.keys(...strokes);
  await reader.quiet({ still: 2 }).catch(() => {});
};
try {
  browser = await launch(options.browser, { screenReader: reader.environment, language: options.language });
  const page = await browser.newPage();
  await page.raw.bringToFront();
  reader.focusWindow(browser.pid);
  await reader.quiet({ still: 2 }).catch(() => {});
  // The address typed once the address bar shows that it has the keys.
  const addressBar = reader.now();
  await step('the address bar', { key: 'ctrl+l' });
  await reader.see('the address bar', (line) => ADDRESS_BAR.test(line), { from: addressBar });
  await step('the address', { text: options.url, delay: 20 });
  await step('Enter: the page opens', { key: 'Return' });
  for (const keys of options.keys) {
    const strokes = keys.split(/(\n|\t|<[^>]+>)/).filter((part) => part !== '').map((part) => {
      if (part === '\n') return { key: 'Return' };
      if (part === '\t') return { key: 'Tab' };
      return part.startsWith('<') ? { key: part.slice(1, -1) } : { text: part };
    });
    await step(JSON.stringify(keys), ...strokes);
  }
  const lines = reader.speech().map((utterance) => [utterance.start, spoken([utterance])]);
  for (const [at, what] of steps) lines.push([at, `>>> ${at.toFixed(2)} s ${what}`]);
  console.log(lines.sort((a, b) => a[0] - b[0]).map(([, line]) => line).join('\n'));
} finally {
  await browser?.close();
  await reader.stop();
}
