// The page for people who do not use it as its authors do: a screen reader, the keyboard alone,
// 400 % zoom or a phone with its keyboard open, low vision, a high-contrast theme, and paper.
// axe-core (pinned by the lockfile) checks the page against WCAG 2.0, 2.1 and 2.2 A and AA and its
// best practices at each moment of a run, in each colour scheme and language; the rest is what axe
// does not see: what a screen reader gets (the accessibility tree, in Chromium), where the line
// being typed is on small and zoomed screens, what moves when a run ends, what can be selected,
// the contrast of edges, cursor and focus rings, high contrast, and print.
//
//   node accessibility_test.mjs --browser chromium|firefox --page PAGE.html
//
// Exits with 77, saying why, where the browser, its driver or axe-core is missing.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, dirname, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { launch, missing, missingPackage, serve, skipWhere } from './browsers.mjs';
import {
  PROMPT, TEST_LIMIT_MS, forceColours, inside, nextFrame, paste, press, shownWords, waitForExit, waitForPrompt,
  waitForScreen,
  waitUntil,
} from './page_driving.mjs';

// The page's English words as the status shows them and a screen reader hears them.
const said = shownWords('en');
const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

const { values: options } = parseArgs({
  options: { browser: { type: 'string' }, page: { type: 'string' } },
});
await skipWhere(missing(options.browser),
  options.browser === 'webkit' ? 'these tests drive Chromium and Firefox' : null, () => missingPackage('axe-core'));
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const engine = options.browser;
const chromium = engine === 'chromium';
const limited = { timeout: TEST_LIMIT_MS };

let server;
let pageUrl;
const browsers = new Map();  // one a scheme and language, started when first needed
before(async () => {
  let base;
  ({ server, url: base } = await serve(dirname(options.page)));
  pageUrl = new URL(basename(options.page), base).href;
});
after(async () => {
  for (const browser of browsers.values()) await browser.close();
  server?.close();
});

// A page in a browser that prefers `scheme` and `language`, at `width` × `height` CSS pixels.
async function openPage({ scheme = 'light', language = 'en-US', width = 1280, height = 800, url = pageUrl } = {}) {
  const key = `${scheme} ${language}`;
  if (!browsers.has(key)) browsers.set(key, await launch(engine, { scheme, language, clipboard: true }));
  const page = await browsers.get(key).newPage();
  await page.raw.setViewport({ width, height });
  await page.goto(url);
  await waitForPrompt(page);
  return page;
}

// What axe finds against WCAG 2.0, 2.1 and 2.2, A and AA, and its best practices, as one line each:
// every rule, that all content stands in a landmark (axe's "region") among them.
async function axeViolations(page) {
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    const { violations: found } = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa', 'best-practice'] },
    });
    return found.map(({ id, nodes }) =>
      `${id}: ${nodes.map(({ target, failureSummary }) => `${target.join(' ')} (${failureSummary})`).join('; ')}`);
  });
  return violations;
}

// The moments of a run axe looks at, each reached from a page just showing its prompt.
const moments = {
  'at load': async () => {},
  'with the answer shown': async (page) => {
    await press(page, '3 4\n');
    await waitForScreen(page, `${PROMPT}3 4\nx =  -1.33\n`);
  },
  'after a failure report': async (page) => {
    await press(page, '1e400 2\n');
    assert.equal(await waitForExit(page), 1);
  },
  'after the run ends': async (page) => {
    await press(page, '3 4\n\n');
    assert.equal(await waitForExit(page), 0);
  },
  // Dialogues pasted one after another, their lines read in pairs, until the last run's end.
  'with the screen overflowing': async (page) => {
    await paste(page, `3 4\n${'1 2 3 4 5 6 7 8 9\n'.repeat(41)}`);
    assert.equal(await waitForExit(page), 0);
  },
};
const checked = chromium ? Object.keys(moments) : ['at load', 'after the run ends'];
// Forced colours (Windows' contrast themes) as Chromium emulates them, on the light scheme.
const schemes = chromium ? ['light', 'dark', 'forced colours'] : ['light', 'dark'];
for (const scheme of schemes) {
  // Slovak and Ukrainian in the light scheme: their words are what differs, not the colours.
  for (const language of scheme === 'light' ? ['en-US', 'cs-CZ', 'sk-SK', 'uk-UA'] : ['en-US', 'cs-CZ']) {
    for (const moment of checked) {
      test(`axe finds nothing ${moment}, ${scheme}, ${language}`, limited, async () => {
        const forced = scheme === 'forced colours';
        const page = await openPage({ scheme: forced ? 'light' : scheme, language });
        if (forced) await forceColours(page);
        await moments[moment](page);
        await nextFrame(page);
        assert.deepEqual(await axeViolations(page), []);
        await page.close();
      });
    }
  }
}

// The accessibility tree, as Chromium gives it to a screen reader: each node's role, name, value,
// description and properties, in document order.
async function accessibilityTree(page) {
  const devtools = await page.raw.createCDPSession();
  const { nodes } = await devtools.send('Accessibility.getFullAXTree');
  await devtools.detach();
  const text = (field) => (field && field.value !== undefined ? String(field.value) : '');
  return nodes.filter((node) => !node.ignored).map((node) => ({
    role: text(node.role),
    name: text(node.name),
    value: text(node.value),
    description: text(node.description),
    properties: Object.fromEntries((node.properties || []).map(({ name, value }) => [name, value.value])),
  }));
}
const only = (nodes, role) => {
  const found = nodes.filter((node) => node.role === role);
  assert.equal(found.length, 1, `${found.length} nodes of the role ${role}: ${JSON.stringify(found)}`);
  return found[0];
};
// The one node of `role` named `name`, beside others of its role (Save beside "Run again").
const named = (nodes, role, name) => only(nodes.filter((node) => node.name === name), role);
// The nodes a screen reader says of as they change: one live region, and no other.
const live = (nodes) => nodes.filter((node) => node.properties.live !== undefined && node.properties.live !== 'off');
// Notes every change of the screen's log, which a screen reader is not told of as it changes.
const watchLog = (page) => page.evaluate(() => {
  window.logChanges = 0;
  new MutationObserver((records) => {
    window.logChanges += records.length;
  }).observe(document.getElementById('log'), { childList: true, subtree: true, characterData: true });
});
const logChanges = (page) => page.evaluate(() => window.logChanges);
const heard = (page) => page.evaluate(() => document.getElementById('live-output').textContent.replace(/\s+/g, ' ').trim());

if (chromium) {
  test('a screen reader gets the prompt as the text box\'s name, each line the program writes once, and the end whole', limited, async () => {
    const page = await openPage();
    await waitUntil(page, 'the page to be ready', () => !document.documentElement.hasAttribute('aria-busy'));
    let tree = await accessibilityTree(page);
    assert.ok(!tree[0].properties.busy, 'the page is busy once it is ready');
    let box = only(tree, 'textbox');
    assert.equal(box.name.trim(), 'Zadej a,b:', 'the text box is named by the prompt');
    assert.equal(box.description, '', 'nothing more is said of the text box');
    assert.equal(box.properties.focused, true);
    assert.equal(live(tree).length, 1, `the live regions: ${JSON.stringify(live(tree))}`);
    assert.equal(only(tree, 'log').name, 'Terminal');
    assert.equal(await heard(page), '', 'the prompt is not said a second time');
    assert.equal(only(tree, 'button').name, 'Stop', 'the button beside the status while the run goes on');
    // The text box stands outside the log: a screen reader takes what changes in a text field inside
    // a log for the log's, and a braille display then never shows the line being typed.
    assert.equal(await page.evaluate(() => document.getElementById('text-box').closest('[role=log]')), null,
      'the text box is inside the log');

    // Typed, the line is the text box's value, which the screen reader itself echoes; nothing else
    // is said of it, then or when it is sent.
    await watchLog(page);
    await press(page, '3 5');
    await page.press('Backspace');
    await press(page, '4');
    await nextFrame(page);
    tree = await accessibilityTree(page);
    assert.equal(only(tree, 'textbox').value, '3 4');
    assert.equal(await logChanges(page), 0, 'the log changed while the line was typed');
    await press(page, '\n');
    await waitForScreen(page, `${PROMPT}3 4\nx =  -1.33\n`);
    assert.equal(await page.evaluate(() => document.getElementById('log').textContent),
      `${PROMPT}3 4\nx =  -1.33\n`, 'the log holds the line sent once, then the answer');
    assert.equal(await heard(page), 'x = -1.33', 'the live region says the answer alone');
    tree = await accessibilityTree(page);
    box = only(tree, 'textbox');
    assert.equal(box.value, '');
    assert.equal(box.name.trim(), 'Zadej a,b:', 'the text box keeps its name');

    // Ended: the text box is read-only, the live region says nothing more, and the button that has
    // the focus carries how the run ended.
    await press(page, '\n');
    assert.equal(await waitForExit(page), 0);
    tree = await accessibilityTree(page);
    box = only(tree, 'textbox');
    assert.equal(box.properties.readonly, true, 'the finished run\'s text box is read-only');
    const button = named(tree, 'button', 'Run again');
    assert.equal(button.name, 'Run again');
    assert.equal(button.properties.focused, true);
    assert.equal(button.description, said.done);
    assert.equal(await heard(page), '');
    await page.close();
  });

  // Pasted, both lines reach the program before it waits: the answer was never heard while the run
  // went on, so it is heard with the end.
  test('the answer to a pasted dialogue is heard once, with the end of the run', limited, async () => {
    const page = await openPage();
    await paste(page, '3 4\n\n');
    assert.equal(await waitForExit(page), 0);
    const button = named(await accessibilityTree(page), 'button', 'Run again');
    assert.equal(button.properties.focused, true);
    assert.equal(button.description, `x = -1.33 ${said.done}`);
    assert.equal(await heard(page), '', 'the answer was said twice');
    await page.close();
  });

  test('a program that reads on without writing is heard to wait for more', limited, async () => {
    const page = await openPage();
    await press(page, '3\n');
    await waitForScreen(page, `${PROMPT}3\n`);
    assert.equal(await heard(page), said.waitingForMore);
    await press(page, 'abc\n');
    assert.equal(await waitForExit(page), 1);
    assert.match(named(await accessibilityTree(page), 'button', 'Run again').description, new RegExp(`^${escapeRegExp(said.errorOutput)}Exception ` +
      `EInOutError in module rovnice\\.wasm at [0-9A-F]{8}\\. Invalid numeric input\\. ${escapeRegExp(said.lettersNotRead)}$`));
    await page.close();
  });

  test('a comma typed is heard at once to be one the program cannot read, and what to do', limited, async () => {
    const page = await openPage();
    await press(page, '3,4\n');
    await waitForScreen(page, `${PROMPT}3,4\n`);
    assert.equal(await heard(page), said.commaTyped);
    await page.close();
  });

  test('a failure report is heard whole, then the end of the run', limited, async () => {
    const page = await openPage();
    await press(page, '1e400 2\n');
    assert.equal(await waitForExit(page), 1);
    const button = named(await accessibilityTree(page), 'button', 'Run again');
    assert.equal(button.properties.focused, true);
    assert.match(button.description, new RegExp(`^${escapeRegExp(said.errorOutput)}Exception EOverflow in module rovnice\\.wasm at ` +
      `[0-9A-F]{8}\\. Floating point overflow\\. ${escapeRegExp(said.tooLarge)}$`));
    assert.equal(await heard(page), '', 'the report is not said a second time');
    await page.close();
  });

  test('after "Run again" the text box, named by the prompt, has the focus again', limited, async () => {
    const page = await openPage();
    await press(page, '3 4\n\n');
    assert.equal(await waitForExit(page), 0);
    await page.press('Enter');
    await waitForPrompt(page);
    const tree = await accessibilityTree(page);
    const box = only(tree, 'textbox');
    assert.equal(box.name.trim(), 'Zadej a,b:');
    assert.equal(box.properties.focused, true);
    assert.equal(box.properties.readonly, false);
    await page.close();
  });
}

test('the program\'s words are marked Czech on the English page, English words English on the Czech one', limited, async () => {
  for (const [language, expected] of [['en-US', { page: 'en', log: 'cs', label: 'en', licence: 'en', source: '' }],
    ['cs-CZ', { page: 'cs', log: 'cs', label: 'cs', licence: 'en', source: '' }],
    ['sk-SK', { page: 'sk', log: 'cs', label: 'sk', licence: 'en', source: '' }],
    ['uk-UA', { page: 'uk', log: 'cs', label: 'uk', licence: 'en', source: '' }]]) {
    const page = await openPage({ language });
    await press(page, '1e400 2\n');
    await waitForExit(page);
    const marked = await page.evaluate(() => ({
      page: document.documentElement.lang,
      log: document.getElementById('log').lang,
      label: document.querySelector('#log .stream-label').lang,
      licence: document.querySelector('.licence').lang,
      source: document.getElementById('source').lang,
    }));
    assert.deepEqual(marked, expected, language);
    await page.close();
  }
});

// Where the prompt's line and the line being typed are, in the viewport.
const linePositions = (page) => page.evaluate(() => {
  const log = document.getElementById('log');
  const range = document.createRange();
  const prompt = [...log.querySelectorAll('[data-kind=stdout]')].pop().lastChild;
  range.selectNodeContents(prompt);
  const rect = (box) => ({ top: Math.round(box.top), bottom: Math.round(box.bottom), left: Math.round(box.left),
    right: Math.round(box.right) });
  return { viewport: { width: innerWidth, height: innerHeight }, prompt: rect(range.getBoundingClientRect()),
    cursor: rect(document.querySelector('.cursor').getBoundingClientRect()) };
});

// 400 % zoom of a 1280 × 1024 screen, a phone with its keyboard open upright and on its side, a
// phone, and a laptop.
const viewports = [[320, 256], [360, 400], [740, 250], [360, 740], [1280, 800]];
for (const [width, height] of viewports) {
  test(`at ${width} × ${height} the prompt and the line being typed stay in view`, limited, async () => {
    const page = await openPage({ width, height });
    await press(page, '3 4');
    await nextFrame(page);
    let at = await linePositions(page);
    assert.ok(inside(at.prompt, at.viewport) && inside(at.cursor, at.viewport), `typing: ${JSON.stringify(at)}`);
    // The next line too, after the answer.
    await press(page, '\n1');
    await waitForScreen(page, `${PROMPT}3 4\nx =  -1.33\n1`);
    await nextFrame(page);
    at = await linePositions(page);
    assert.ok(inside(at.prompt, at.viewport) && inside(at.cursor, at.viewport), `after the answer: ${JSON.stringify(at)}`);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
    assert.ok(overflow <= 0, `the page is ${overflow} pixels wider than the viewport`);
    await page.close();
  });
}

// At a run's end "Run again" takes the focus without scrolling the answer away, at 400 % zoom too,
// and a window made smaller keeps the line being typed in view.
for (const [width, height] of [[320, 200], [320, 256], [1280, 800]]) {
  test(`at ${width} × ${height} the answer stays in view as a run ends`, limited, async () => {
    const page = await openPage({ width, height });
    await press(page, '3 4\n\n');
    await waitForExit(page);
    await nextFrame(page);
    const seen = await page.evaluate(() => {
      const runs = document.querySelectorAll('#log .run');
      const answer = [...runs[runs.length - 1].querySelectorAll('[data-kind=stdout]')].pop();
      const range = document.createRange();
      range.selectNodeContents(answer);
      const box = [...range.getClientRects()].pop();
      return { top: box.top, bottom: box.bottom, height: innerHeight, focus: document.activeElement.id };
    });
    assert.equal(seen.focus, 'again');
    assert.ok(seen.top >= 0 && seen.bottom <= seen.height, `the answer is at ${JSON.stringify(seen)}`);
    await page.close();
  });
}

test('made smaller while a line is typed, the window keeps the line in view', limited, async () => {
  const page = await openPage({ width: 1000, height: 900 });
  // The program reads on past blank lines for its second number: the screen fills, and the line
  // being typed stands at its end.
  await paste(page, `3,4${'\n'.repeat(30)}`);
  await press(page, '5');
  await waitForScreen(page, `${PROMPT}3,4${'\n'.repeat(30)}5`);
  for (const [width, height] of [[1000, 400], [320, 256]]) {
    await page.raw.setViewport({ width, height });
    await nextFrame(page);
    await nextFrame(page);
    const at = await linePositions(page);
    assert.ok(inside(at.cursor, at.viewport), `at ${width} × ${height}: ${JSON.stringify(at)}`);
  }
  await page.close();
});

// A finished run's terminal shows no ring that invites typing when clicked; the heading clicked, the
// keys still reach the run that waits.
test('a click on a finished terminal shows no ring; keys after a click on the heading reach the run', limited, async () => {
  let page = await openPage();
  await press(page, '3 4\n\n');
  await waitForExit(page);
  const centre = await page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
  await page.click(centre.x, centre.y);
  await nextFrame(page);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('terminal')).outlineStyle), 'none');
  await page.close();
  page = await openPage();
  const heading = await page.evaluate(() => {
    const box = document.querySelector('h1').getBoundingClientRect();
    return { x: box.left + 5, y: box.top + box.height / 2 };
  });
  await page.click(heading.x, heading.y);
  await press(page, '3 4\n');
  await waitForScreen(page, `${PROMPT}3 4\nx =  -1.33\n`);
  await page.close();
});

for (const [language, width] of [['en-US', 320], ['en-US', 360], ['cs-CZ', 320], ['cs-CZ', 1280]]) {
  test(`nothing below the terminal moves when a run ends or starts, ${language} at ${width} pixels`, limited, async () => {
    const page = await openPage({ language, width, height: 700 });
    const footer = () => page.evaluate(() => Math.round(document.querySelector('footer').getBoundingClientRect().top + scrollY));
    const running = await footer();
    await press(page, '1e400 2\n');
    await waitForExit(page);
    const ended = await footer();
    await page.press('Enter');  // Run again
    await waitForPrompt(page);
    assert.deepEqual([ended, await footer()], [running, running]);
    await page.close();
  });
}

// Stop and "Run again" stand in one place beside the status, or under it where the row is too
// narrow for both: the status stands at the foot of its room (as tall as the tallest it says in a
// run), the row as tall as what it holds, with no band below either, and where the button stands
// beside the status it keeps its place as a run ends.
const controlsLayout = (page) => page.evaluate(() => {
  const rect = (box) => ({ top: Math.round(box.top), bottom: Math.round(box.bottom), left: Math.round(box.left),
    right: Math.round(box.right) });
  const seen = document.getElementById('stop').hidden ? 'again' : 'stop';
  return { row: rect(document.querySelector('.controls').getBoundingClientRect()),
    status: rect(document.querySelector('.status-frame').getBoundingClientRect()),
    text: rect(document.getElementById('status').getBoundingClientRect()),
    button: rect(document.getElementById(seen).getBoundingClientRect()), seen,
    gap: parseFloat(getComputedStyle(document.querySelector('.status-frame')).marginTop) };
});
for (const [language, width] of [['en-US', 320], ['cs-CZ', 320], ['en-US', 390], ['en-US', 768], ['cs-CZ', 1280],
  ['en-US', 1920]]) {
  test(`Stop and "Run again" stand beside the status or under it, with no band, ${language} at ${width} pixels`, limited, async () => {
    const page = await openPage({ language, width, height: 900 });
    const running = await controlsLayout(page);
    await press(page, '3 4\n\n');
    await waitForExit(page);
    const ended = await controlsLayout(page);
    assert.deepEqual([running.seen, ended.seen], ['stop', 'again']);
    for (const at of [running, ended]) {
      const beside = at.button.top < at.status.bottom && at.button.left >= at.status.right;
      const under = at.button.top >= at.status.bottom;
      assert.ok(beside || under, `the button is neither beside the status nor under it: ${JSON.stringify(at)}`);
      assert.ok(Math.abs(at.status.bottom - at.text.bottom) <= 1, `the status is not at its room's foot: ${JSON.stringify(at)}`);
      const held = beside ? Math.max(at.status.bottom, at.button.bottom) - Math.min(at.status.top, at.button.top)
        : at.button.bottom - at.status.top;
      assert.ok(at.row.bottom - at.row.top <= held + at.gap + 1, `the row is taller than what it holds: ${JSON.stringify(at)}`);
      if (beside) assert.deepEqual(ended.button, running.button, 'the button beside the status moved');
    }
    await page.close();
  });
}

// Words that must stay whole on the narrowest screen: the equation and the example, and the
// footer's version.  The licence wraps as text, its lines joined into paragraphs.
test('at 320 pixels the equation, the example and the version are each on one line, the licence wraps cleanly', limited, async () => {
  for (const language of ['en-US', 'cs-CZ']) {
    const page = await openPage({ language, width: 320, height: 700 });
    const seen = await page.evaluate(() => {
      document.querySelector('details').open = true;
      const lines = (element) => new Set([...element.getClientRects()].map((box) => Math.round(box.top))).size;
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('source'));
      return {
        equation: lines(document.querySelector('main .nowrap')),
        example: lines(document.querySelector('main kbd')),
        source: new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size,
        licence: [...document.querySelectorAll('.licence p')].map((paragraph) => paragraph.textContent),
        overflow: document.documentElement.scrollWidth - innerWidth,
      };
    });
    assert.deepEqual([seen.equation, seen.example, seen.source], [1, 1, 1], `${language}: ${JSON.stringify(seen)}`);
    assert.equal(seen.licence.length, 5, `the licence's paragraphs: ${JSON.stringify(seen.licence)}`);
    assert.ok(seen.licence.every((paragraph) => !paragraph.includes('\n')), 'a licence paragraph keeps its line ends');
    assert.ok(seen.overflow <= 0, `the page is ${seen.overflow} pixels wider than the screen`);
    await page.close();
  }
});

// A copy of what the screen shows holds just that: not the labels only a screen reader reads.
test('a copy of a failure holds what the screen shows', limited, async () => {
  const page = await openPage();
  await press(page, '1e400 2\n');
  assert.equal(await waitForExit(page), 1);
  await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById('log'));
    document.getSelection().removeAllRanges();
    document.getSelection().addRange(range);
  });
  const copied = await page.copied();
  assert.match(copied, /^Zadej a,b: 1e400 2\nException EOverflow in module rovnice\.wasm at [0-9A-F]{8}\.\nFloating point overflow\.\n*$/);
  await page.close();
});

test('the newest line can be selected with the pointer and copied', limited, async () => {
  const page = await openPage();
  await press(page, '3 4');
  await nextFrame(page);
  const at = await linePositions(page);
  const y = (at.prompt.top + at.prompt.bottom) / 2;
  // Nothing lies over the line, the cursor's cell included, at any point the pointer may take.
  const covered = await page.evaluate((from, to, middle) => {
    const over = [];
    for (let x = from; x <= to; x += 2) {
      const element = document.elementFromPoint(x, middle);
      if (element.closest('#log, #line') === null) over.push(`${x}: ${element.id || element.className}`);
    }
    return over;
  }, at.prompt.left + 1, at.cursor.right - 1, y);
  assert.deepEqual(covered, [], 'what lies over the line');
  await page.raw.mouse.move(at.prompt.left + 1, y);
  await page.raw.mouse.down();
  await page.raw.mouse.move(at.cursor.right - 1, y, { steps: 5 });
  await page.raw.mouse.up();
  // What a copy of the selection holds (the browser's own reading of a selection may break it where
  // the log's elements end).
  assert.equal(await page.copied(), 'Zadej a,b: 3 4');
  await page.close();
});

// Ctrl+A then Ctrl+C copies the page as it reads, the screen's text in its order, and nothing the
// eye does not see: no status laid out unseen, no label, no markup of <noscript>, no script, no
// program, no prompt but the one on the screen.
test('a copy of everything holds what the page shows, and nothing hidden', limited, async () => {
  const page = await openPage();
  await press(page, '3,4\n');
  await waitForScreen(page, `${PROMPT}3,4\n`);
  await page.evaluate(() => document.activeElement.blur());
  await page.press('a', { control: true });
  const copied = await page.copied();
  assert.match(copied, /Solves the linear equation/);
  assert.match(copied, /Zadej a,b: 3,4\n/);
  assert.equal(copied.split('Zadej a,b:').length - 1, 1, `the prompt, in ${JSON.stringify(copied)}`);
  const shown = await page.evaluate(() => document.getElementById('status').textContent);
  for (const hidden of ['AGFzbQ', 'Done.', 'Stopped.', 'Press Enter to finish', 'Error output', 'WebAssembly, which needs',
    'function', 'Permission is hereby granted']) {
    if (shown.includes(hidden)) continue;
    assert.ok(!copied.includes(hidden), `the copy holds ${JSON.stringify(hidden)}: ${JSON.stringify(copied)}`);
  }
  assert.ok(copied.length < 1000, `the copy is ${copied.length} characters long`);
  await page.close();
});

// The contrast of two CSS colours (rgb or rgba, opaque), as WCAG defines it.
function contrast(first, second) {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((part) => Number(part) / 255)
      .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// The colours of what is drawn by colour alone: the page, the terminal's edge, its screen, the
// cursor, the focus ring around the terminal and the one around the button.
async function drawnColours(page) {
  const typing = await page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    return {
      page: style('body').backgroundColor,
      edge: style('.terminal').borderTopColor,
      edgeWidth: style('.terminal').borderTopWidth,
      screen: style('.screen').backgroundColor === 'rgba(0, 0, 0, 0)' ? style('.terminal').backgroundColor : style('.screen').backgroundColor,
      cursor: style('.cursor').backgroundColor,
      ring: style('.terminal').outlineColor,
      ringStyle: style('.terminal').outlineStyle,
      stderrWeight: null,
    };
  });
  await press(page, '1e400 2\n');
  await waitForExit(page);
  const ended = await page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    return { button: style('#again').backgroundColor, buttonText: style('#again').color,
      buttonRing: style('#again').outlineColor, buttonRingStyle: style('#again').outlineStyle,
      stderrWeight: style('.stderr').fontWeight };
  });
  // An earlier run, dimmed, and the cursor once the screen itself has the focus (by Tab).
  await page.press('Enter');
  await waitForPrompt(page);
  const later = await page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    document.getElementById('screen').focus();
    return { past: style('.run.past').color, scrollbars: style('.screen').colorScheme,
      screenCursor: style('.cursor').backgroundColor };
  });
  return { ...typing, ...ended, ...later };
}

for (const scheme of ['light', 'dark']) {
  test(`the edge, the cursor and the focus rings stand out, ${scheme}`, limited, async () => {
    const page = await openPage({ scheme });
    const colours = await drawnColours(page);
    const pairs = {
      'the terminal\'s edge against the page': [colours.edge, colours.page, 3],
      'the cursor against the screen': [colours.cursor, colours.screen, 3],
      'the terminal\'s focus ring against the page': [colours.ring, colours.page, 3],
      'the button\'s text against the button': [colours.buttonText, colours.button, 4.5],
      'the button\'s focus ring against the page': [colours.buttonRing, colours.page, 3],
      'an earlier run\'s text against the screen': [colours.past, colours.screen, 4.5],
      'the cursor, the screen having the focus, against the screen': [colours.screenCursor, colours.screen, 3],
    };
    for (const [what, [first, second, least]] of Object.entries(pairs)) {
      assert.ok(contrast(first, second) >= least, `${what}: ${first} on ${second}, ${contrast(first, second).toFixed(2)}:1`);
    }
    assert.notEqual(colours.ringStyle, 'none');
    assert.notEqual(colours.buttonRingStyle, 'none');
    // The screen is dark in either scheme: its scroll bar is drawn dark too.
    assert.equal(colours.scrollbars, 'dark');
    await page.close();
  });
}

if (chromium) {
  test('in high contrast the cursor, the terminal\'s edge and the focus stay, in the system\'s colours', limited, async () => {
    const page = await openPage();
    const devtools = await forceColours(page);
    const colours = await drawnColours(page);
    assert.ok(contrast(colours.cursor, colours.screen) >= 3, `the cursor: ${colours.cursor} on ${colours.screen}`);
    assert.ok(contrast(colours.edge, colours.page) >= 3 && parseFloat(colours.edgeWidth) >= 1,
      `the edge: ${colours.edgeWidth} ${colours.edge} on ${colours.page}`);
    assert.ok(contrast(colours.ring, colours.page) >= 3 && colours.ringStyle !== 'none', `the focus ring: ${colours.ring}`);
    assert.ok(Number(colours.stderrWeight) >= 700, 'standard error is bold');
    await devtools.detach();
    await page.close();
  });

  test('printed, the dialogue is dark on white, whole', limited, async () => {
    const page = await openPage({ scheme: 'dark' });
    await paste(page, `3 4\n${'1 2\n'.repeat(31)}`);
    await waitForExit(page);
    await page.raw.emulateMediaType('print');
    const printed = await page.evaluate(() => {
      const style = (element) => getComputedStyle(element);
      const screen = document.getElementById('screen');
      return {
        paper: [style(document.body).backgroundColor, style(document.querySelector('.terminal')).backgroundColor],
        ink: [...screen.querySelectorAll('[data-kind]')].map((span) => style(span).color),
        whole: screen.scrollHeight <= screen.clientHeight,
        rings: [style(document.querySelector('.terminal')).outlineStyle, style(document.activeElement).outlineStyle],
      };
    });
    for (const paper of printed.paper) assert.match(paper, /^rgb\(255, 255, 255\)$/);
    assert.deepEqual(printed.rings, ['none', 'none'], 'a focus ring is printed');
    for (const ink of printed.ink) assert.ok(contrast(ink, 'rgb(255, 255, 255)') >= 7, `text ${ink} on white`);
    assert.ok(printed.whole, 'the screen is cut on paper');
    await page.close();
  });

  // On paper, to hand in: the page's name and the equation, the dialogue, a line for the pupil's
  // name with the day it was printed, and the page's address where a web host served it (from the
  // disk it would be a folder of the computer's); not the instruction to type, the buttons, the
  // footer or its closed licence, which are there to use the page, nor anything unseen.
  for (const where of ['served', 'from the disk']) {
    test(`printed, ${where}, the page is its name and equation, the dialogue, a line for a name and the date`, limited, async () => {
      const page = await openPage(where === 'served' ? {} : { url: pathToFileURL(resolve(options.page)).href });
      await press(page, '3 4\n\n');
      await waitForExit(page);
      await page.raw.pdf({ timeout: 30_000 });  // printing tells the page first
      await page.raw.emulateMediaType('print');
      const printed = await page.evaluate(() => {
        const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
        return {
          shown: Object.fromEntries(Object.entries({ heading: 'h1', introduction: '[data-text=intro]', terminal: '#terminal',
            status: '#status', again: '#again', save: '#save', footer: 'footer', handIn: '#hand-in', address: '#address' })
            .map(([name, selector]) => [name, shown(document.querySelector(selector))])),
          heading: document.querySelector('h1').innerText,
          handIn: document.getElementById('hand-in').innerText,
          day: document.getElementById('printed').dateTime,
          address: document.getElementById('address').textContent,
          screen: document.getElementById('screen').innerText,
          // Every text that prints, and none the eye does not see on the screen.
          unseen: [...document.querySelectorAll('.status-room, .label, #live-output, #text-box-name')]
            .filter((element) => shown(element) && element.innerText.trim() !== '').map((element) => element.className || element.id),
        };
      });
      assert.deepEqual(printed.shown, { heading: true, introduction: false, terminal: true, status: false, again: false,
        save: false, footer: false, handIn: true, address: where === 'served' });
      assert.match(printed.heading, /^rovnice\s+a·x \+ b = 0$/);
      const today = new Date().toISOString().slice(0, 10);
      assert.equal(printed.day, today, 'the day printed');
      assert.match(printed.handIn, /^Name:\s+Printed:\s+\S.*\d{4}/, `the line to hand in: ${JSON.stringify(printed.handIn)}`);
      assert.equal(printed.address, where === 'served' ? pageUrl : '');
      assert.match(printed.screen, /^Zadej a,b: 3 4\nx = {2}-1\.33/);
      assert.deepEqual(printed.unseen, [], 'what the screen does not show is printed');
      await page.close();
    });
  }

  test('printed, the line being typed is whole, the character under the cursor too', limited, async () => {
    const page = await openPage({});
    await press(page, '34');
    await page.press('ArrowLeft');  // the cursor stands on the 4
    await nextFrame(page);
    await page.raw.emulateMediaType('print');
    const printed = await page.evaluate(() => {
      const line = document.getElementById('line');
      const cursor = line.querySelector('.cursor');
      return { text: line.innerText, cursor: cursor.textContent, colour: getComputedStyle(cursor).color,
        background: getComputedStyle(cursor).backgroundColor };
    });
    assert.equal(printed.cursor, '4');
    assert.equal(printed.text, '34', 'the line as printed');
    assert.ok(contrast(printed.colour, 'rgb(255, 255, 255)') >= 7, `the character under the cursor is ${printed.colour}`);
    assert.match(printed.background, /^rgba\(0, 0, 0, 0\)$|^transparent$/, 'the cursor is drawn on paper');
    await page.close();
  });
}
