// What Orca says of the page, as a blind user hears it: the page opened in a browser's window with
// Orca running (screen_reader.mjs), then keys typed as a person types them, a pause after each
// step; prints every utterance with its times.  For hearing a change to the page; not a test.
//   node hear.mjs --browser chromium|firefox --url URL [--language cs-CZ] [--keys KEYS]...
// Each --keys is one step: text to type, "\n" for Return, "\t" for Tab.
import { parseArgs } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch } from './browsers.mjs';
import { missingScreenReader, spoken, startScreenReader } from './screen_reader.mjs';

const { values: options } = parseArgs({
  options: {
    browser: { type: 'string', default: 'firefox' }, url: { type: 'string' }, language: { type: 'string' },
    keys: { type: 'string', multiple: true, default: [] }, pause: { type: 'string', default: '8000' },
  },
});
const why = missingScreenReader();
if (why !== null) {
  console.log(`cannot hear the page: ${why}`);
  process.exit(77);
}
const reader = await startScreenReader();
let browser;
try {
  browser = await launch(options.browser, { screenReader: reader.environment, language: options.language });
  const page = await browser.newPage();
  await page.goto(options.url);
  await sleep(Number(options.pause) * 2);
  const windowClass = options.browser === 'firefox' ? 'firefox' : 'chromium';
  for (const step of options.keys) {
    const strokes = step.split(/([\n\t])/).filter((part) => part !== '')
      .map((part) => (part === '\n' ? { key: 'Return' } : part === '\t' ? { key: 'Tab' } : { text: part }));
    await reader.keys(windowClass, ...strokes);
    await sleep(Number(options.pause));
  }
  console.log(spoken(reader.speech()));
} finally {
  await browser?.close();
  reader.stop();
}
