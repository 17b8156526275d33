// Orca, heard: a screen reader as a blind user runs it, for hearing the page.  Debian's Orca with
// its default settings, in a display of its own (Xvfb) and a D-Bus session of its own with the
// accessibility bus turned on, speaking through a speech-dispatcher of its own whose one voice
// writes down each utterance, with when it started and ended, and takes as long as espeak-ng would
// take to say it, so that Orca's timing is as with sound.  A key press cancels what Orca has queued:
// an utterance was heard only if it started before the next key.  Keys reach the browser's window as
// real key events (xdotool), through the same path as a keyboard's.  Every wait has a limit.
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const PROGRAMS = ['/usr/bin/Xvfb', '/usr/bin/dbus-daemon', '/usr/bin/dbus-send', '/usr/libexec/at-spi-bus-launcher',
  '/usr/bin/speech-dispatcher', '/usr/bin/orca', '/usr/bin/espeak-ng', '/usr/bin/soxi', '/usr/bin/xdotool'];

// How long starting one part may take, and one call of a tool.
const START_LIMIT_MS = 30_000;
const CALL_LIMIT_MS = 20_000;

// Why Orca cannot be heard here, or null when it can.
export function missingScreenReader() {
  for (const path of PROGRAMS) {
    if (!existsSync(path)) return `${path} is missing (tools/check-toolchain --browser installs it)`;
  }
  return null;
}

// The voice: each utterance noted as "START seconds language text", then "END seconds", one a line,
// after as long as espeak-ng would speak it.
const SAY = `#!/bin/sh
log="$1"; language="$2"; text="$3"
printf 'START %s %s %s\\n' "$(date +%s.%N)" "$language" "$(printf %s "$text" | tr '\\n' ' ')" >>"$log"
wave="$log.$$.wav"
seconds=0.3
if printf %s "$text" | espeak-ng -v "\${language:-en}" --stdin -w "$wave" 2>/dev/null; then
  seconds=$(soxi -D "$wave" 2>/dev/null || echo 0.3)
fi
rm -f "$wave"
sleep "$seconds"
printf 'END %s\\n' "$(date +%s.%N)" >>"$log"
`;

function waitFor(what, check, limit = START_LIMIT_MS) {
  const end = Date.now() + limit;
  return (async () => {
    for (;;) {
      const value = await check();
      if (value) return value;
      if (Date.now() > end) throw new Error(`${what} did not come within ${limit} ms`);
      await sleep(50);
    }
  })();
}

// Starts it all; resolves with the environment a browser must run in (its display, its D-Bus
// session, the accessibility flags), speech() (what was said so far: { start, end, language, text },
// start and end in seconds since the start), keys(...), and stop().
export async function startScreenReader() {
  const folder = mkdtempSync(join(tmpdir(), 'rovnice-orca-'));
  // Each part in a process group of its own, ended whole: the accessibility bus's launcher starts a
  // bus of its own, which would outlive it.
  const children = [];
  const run = (program, args, options = {}) => {
    const child = spawn(program, args, { stdio: 'ignore', detached: true, ...options });
    children.push(child);
    return child;
  };
  const stop = () => {
    for (const child of children.reverse()) {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // gone already
      }
    }
    // And what those started in groups of their own (speech-dispatcher's voice, an utterance being
    // said): everything that runs from the session's folder.
    spawnSync('pkill', ['-KILL', '-f', folder], { timeout: CALL_LIMIT_MS });
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    const runtime = join(folder, 'run');
    const home = join(folder, 'home');
    const config = join(folder, 'speech');
    for (const path of [runtime, home, join(config, 'modules'), join(folder, 'orca')]) mkdirSync(path, { recursive: true });
    chmodSync(runtime, 0o700);
    writeFileSync(join(home, '.libao'), 'default_driver=null\n');  // speech-dispatcher's audio: none
    const speechLog = join(folder, 'speech.log');
    writeFileSync(speechLog, '');
    const say = join(folder, 'say.sh');
    writeFileSync(say, SAY, { mode: 0o755 });
    writeFileSync(join(config, 'speechd.conf'),
      'AudioOutputMethod "libao"\nAddModule "capture" "sd_generic" "capture.conf"\nDefaultModule capture\n' +
      'DefaultLanguage "en"\n');
    writeFileSync(join(config, 'modules', 'capture.conf'),
      `Debug 0\nGenericExecuteSynth "${say} '${speechLog}' '$LANGUAGE' '$DATA'"\n` +
      'GenericLanguage "en" "en" "utf-8"\nGenericLanguage "cs" "cs" "utf-8"\n' +
      'AddVoice "en" "MALE1" "en"\nAddVoice "cs" "MALE1" "cs"\n');

    // A display, numbered by the server itself.
    const xvfb = run('/usr/bin/Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let displayText = '';
    xvfb.stdio[3].on('data', (data) => (displayText += data));
    const display = `:${(await waitFor('Xvfb\'s display', () => /\d+\n/.test(displayText) && displayText)).trim()}`;

    // A D-Bus session of its own.
    const bus = run('/usr/bin/dbus-daemon', ['--session', '--nofork', '--print-address'], { stdio: ['ignore', 'pipe', 'ignore'] });
    let address = '';
    bus.stdout.on('data', (data) => (address += data));
    address = (await waitFor('the D-Bus session', () => address.includes('\n') && address)).trim();

    const environment = { ...process.env, DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: address, HOME: home,
      XDG_RUNTIME_DIR: runtime, ACCESSIBILITY_ENABLED: '1', GNOME_ACCESSIBILITY: '1' };
    delete environment.GTK_A11Y;
    delete environment.NO_AT_BRIDGE;
    const call = (program, args) => spawnSync(program, args, { env: environment, encoding: 'utf8', timeout: CALL_LIMIT_MS });

    run('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], { env: environment });
    await waitFor('the accessibility bus', () => /boolean true/.test(call('/usr/bin/dbus-send', ['--session',
      '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner',
      'string:org.a11y.Bus']).stdout));
    for (const property of ['IsEnabled', 'ScreenReaderEnabled']) {
      const set = call('/usr/bin/dbus-send', ['--session', '--dest=org.a11y.Bus', '/org/a11y/bus',
        'org.freedesktop.DBus.Properties.Set', 'string:org.a11y.Status', `string:${property}`, 'variant:boolean:true']);
      if (set.status !== 0) throw new Error(`cannot turn the accessibility bus's ${property} on: ${set.stderr}`);
    }

    run('/usr/bin/speech-dispatcher', ['-s', '-t', '0', '-C', config], { env: environment });
    await waitFor('speech-dispatcher\'s socket', () => existsSync(join(runtime, 'speech-dispatcher', 'speechd.sock')));
    const started = Date.now() / 1000;
    run('/usr/bin/orca', ['-u', join(folder, 'orca'), '--debug-file', join(folder, 'orca-debug.log')], { env: environment });

    // What was said: each utterance with its start and end, in seconds since Orca was started.
    const speech = () => {
      const said = [];
      for (const line of readFileSync(speechLog, 'utf8').split('\n')) {
        const start = /^START (\S+) (\S*) (.*)$/.exec(line);
        if (start !== null) said.push({ start: Number(start[1]) - started, end: null, language: start[2], text: start[3] });
        const end = /^END (\S+)$/.exec(line);
        if (end !== null && said.length > 0) said[said.length - 1].end = Number(end[1]) - started;
      }
      return said;
    };
    await waitFor('Orca to speak', () => speech().length > 0);

    // Keys to the window of `windowClass` (firefox, chromium): text typed, or key names (Return).
    const keys = async (windowClass, ...strokes) => {
      const window = call('/usr/bin/xdotool', ['search', '--onlyvisible', '--class', windowClass]).stdout.split('\n')[0];
      if (!window) throw new Error(`no window of ${windowClass} to type into`);
      // There is no window manager to activate it: it is raised and given the focus.
      call('/usr/bin/xdotool', ['windowraise', window]);
      call('/usr/bin/xdotool', ['windowfocus', '--sync', window]);
      for (const stroke of strokes) {
        const done = stroke.text !== undefined
          ? call('/usr/bin/xdotool', ['type', '--delay', '150', stroke.text])
          : call('/usr/bin/xdotool', ['key', stroke.key]);
        if (done.status !== 0) throw new Error(`xdotool: ${done.error?.message ?? done.stderr}`);
        await sleep(100);
      }
    };
    return { environment, speech, keys, stop };
  } catch (error) {
    stop();
    throw error;
  }
}

// What was said, one utterance a line with its times, for a failure's message.
export const spoken = (said) => said.map(({ start, end, language, text }) =>
  `  ${start.toFixed(2)}–${end === null ? '…' : end.toFixed(2)} s [${language}] ${JSON.stringify(text)}`).join('\n');
