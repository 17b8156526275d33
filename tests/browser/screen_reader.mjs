// Orca, heard and read in braille: a screen reader as a blind user runs it, for hearing the page.
// Debian's Orca with its default settings, in a display of its own (Xvfb) and a D-Bus session of
// its own with the accessibility bus turned on, speaking through a speech-dispatcher of its own
// whose one voice writes down each utterance, with when it started and ended, and takes as long as
// espeak-ng would take to say it, so that Orca's timing is as with sound.  A key press cancels what
// Orca has queued: an utterance was heard only if it started before the next key.  Orca's braille
// goes to a display of 40 cells through BRLTTY, as to any display: BRLTTY's virtual driver hands
// what it shows to this process, which writes down each line with its time.  Keys reach the
// browser's window as real key events (xdotool), through the same path as a keyboard's.  Every wait
// has a limit.
import { spawn, spawnSync } from 'node:child_process';
import { connect } from 'node:net';
import {
  appendFileSync, chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const PROGRAMS = ['/usr/bin/Xvfb', '/usr/bin/dbus-daemon', '/usr/bin/dbus-send', '/usr/libexec/at-spi-bus-launcher',
  '/usr/bin/speech-dispatcher', '/usr/bin/orca', '/usr/bin/espeak-ng', '/usr/bin/soxi', '/usr/bin/xdotool',
  '/usr/sbin/brltty'];
// How Orca names the browser's address bar, in speech and in braille: Firefox's, then Chromium's.
export const ADDRESS_BAR = /^(Search or enter address|Search with \w+ or enter address|Address and search bar)\b/;
// The cells of the braille display, and where BrlAPI's servers keep their sockets, one a number.
const BRAILLE_CELLS = 40;
const BRLAPI_SOCKETS = '/var/lib/BrlAPI';

// How long starting one part may take, one call of a tool, and ending it all.
const START_LIMIT_MS = 30_000;
const CALL_LIMIT_MS = 20_000;
const STOP_LIMIT_MS = 10_000;

// The Orcas of this user that run, by their process IDs: Orca starts only where there is none (it
// looks for them with pgrep, as here).
function otherOrcas() {
  const found = spawnSync('pgrep', ['-u', String(process.getuid()), '-x', 'orca'], { encoding: 'utf8', timeout: CALL_LIMIT_MS });
  return found.stdout.split('\n').filter((pid) => pid !== '');
}

// How Orca is started apart from every other Orca of this user, where the system allows it: in a
// PID namespace of its own, with /proc as that namespace sees it, where Orca finds no other Orca
// (as root; else in a user namespace too, where the system allows those).  Null where it does not:
// then one session at a time (the tests say so to CTest, tests/CMakeLists.txt).
let isolation;
export function orcaIsolation() {
  if (isolation !== undefined) return isolation;
  isolation = null;
  for (const prefix of [['unshare', '--pid', '--fork', '--mount-proc', '--kill-child'],
    ['unshare', '--user', '--map-root-user', '--pid', '--fork', '--mount-proc', '--kill-child']]) {
    if (spawnSync(prefix[0], [...prefix.slice(1), 'true'], { timeout: CALL_LIMIT_MS }).status === 0) {
      isolation = prefix;
      break;
    }
  }
  return isolation;
}

// Why Orca cannot be heard here, or null when it can: a program missing, or, where Orca cannot be
// started apart, an Orca of this user running (the user's own screen reader, or one a test left),
// which keeps another from starting.
export async function missingScreenReader() {
  for (const path of PROGRAMS) {
    if (!existsSync(path)) return `${path} is missing (tools/check-toolchain --browser installs it)`;
  }
  if (orcaIsolation() !== null) return null;
  try {
    await waitFor('no other Orca to run', () => otherOrcas().length === 0, STOP_LIMIT_MS);
  } catch {
    return `Orca already runs as this user (process ${otherOrcas().join(', ')}), and starts only once for a user`;
  }
  return null;
}

// The voice: each utterance noted, with the voice's process ID, as "START seconds PID language
// text" as it begins, "LENGTH PID seconds" once espeak-ng has said how long it would take to speak
// it, and "END PID seconds" after that long, one a line.  An utterance cut short (a key press
// cancels Orca's speech: speech-dispatcher ends the voice) has no END, or no LENGTH.
const SAY = `#!/bin/sh
log="$1"; language="$2"; text="$3"
printf 'START %s %s %s %s\\n' "$(date +%s.%N)" "$$" "$language" "$(printf %s "$text" | tr '\\n' ' ')" >>"$log"
wave="$log.$$.wav"
seconds=0.3
if printf %s "$text" | espeak-ng -v "\${language:-en}" --stdin -w "$wave" 2>/dev/null; then
  seconds=$(soxi -D "$wave" 2>/dev/null || echo 0.3)
fi
rm -f "$wave"
printf 'LENGTH %s %s\\n' "$$" "$seconds" >>"$log"
sleep "$seconds"
printf 'END %s %s\\n' "$$" "$(date +%s.%N)" >>"$log"
`;

// The watchdog: while the process $1 runs, nothing; then every process group listed in the
// session's folder $2 ends, and whatever else runs from that folder, and the folder goes.
const WATCHDOG = `while kill -0 "$1" 2>/dev/null; do sleep 1; done
for group in $(cat "$2/groups" 2>/dev/null); do kill -KILL "-$group" 2>/dev/null; done
rm -rf "$2"
pkill -KILL -f "$2"
`;

// A number BrlAPI's servers here do not have (its socket, and its lock, are not in their folder),
// claimed for this session by a file of its own made only where none is (sessions side by side
// would otherwise take the same): returns the number and the claim, which the session removes.  A
// claim whose session has gone is taken over.
function claimBrlapiNumber() {
  for (let number = 40; number < 100; number++) {
    if (existsSync(join(BRLAPI_SOCKETS, String(number))) || existsSync(join(BRLAPI_SOCKETS, `.${number}`))) continue;
    const claim = join(tmpdir(), `rovnice-brlapi-${number}.claim`);
    try {
      writeFileSync(claim, `${process.pid}\n`, { flag: 'wx' });
      return { number, claim };
    } catch (error) {
      if (error.code !== 'EEXIST') throw error;
      const owner = Number(readFileSync(claim, 'utf8'));
      if (!existsSync(`/proc/${owner}`)) {
        rmSync(claim, { force: true });
        number--;  // this one again, unclaimed
      }
    }
  }
  throw new Error(`no free BrlAPI number in ${BRLAPI_SOCKETS}`);
}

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
// start and end in seconds since Orca was started), braille() (each line the display showed), now()
// on the same clock, quiet(), hear() and see(), which wait for silence, for an utterance and for a
// braille line, focusWindow(), keys(...), and stop().
export async function startScreenReader() {
  const folder = mkdtempSync(join(tmpdir(), 'rovnice-orca-'));
  // Each part in a process group of its own, ended whole: the accessibility bus's launcher starts a
  // bus of its own, which would outlive it.
  const children = [];
  const groups = join(folder, 'groups');
  writeFileSync(groups, '');
  const run = (program, args, options = {}) => {
    const child = spawn(program, args, { stdio: 'ignore', detached: true, ...options });
    children.push(child);
    appendFileSync(groups, `${child.pid}\n`);
    return child;
  };
  // A watchdog that ends the session if this process ends first without ending it (a test stopped
  // by its limit, or killed): an Orca left running would keep the next from starting.
  spawn('/bin/sh', ['-c', WATCHDOG, 'watchdog', String(process.pid), folder],
    { stdio: 'ignore', detached: true }).unref();
  // Ends them all, and resolves once each has ended (or after a limit): Orca will not start while
  // another Orca of the same user runs, and the next session starts one.
  const closers = [];
  const leftovers = [];  // files the session's servers leave outside its folder when they are killed
  const stop = async () => {
    for (const close of closers) close();
    const ended = children.map((child) => (child.exitCode !== null || child.signalCode !== null
      ? Promise.resolve() : new Promise((resolve) => child.once('exit', resolve))));
    for (const child of children.reverse()) {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // gone already
      }
    }
    // And what those started in groups of their own (speech-dispatcher's voice, an utterance being
    // said, Orca under `script`): everything that runs from the session's folder.
    spawnSync('pkill', ['-KILL', '-f', folder], { timeout: CALL_LIMIT_MS });
    await Promise.race([Promise.all(ended), sleep(STOP_LIMIT_MS)]);
    // An Orca that is not apart from the others must be gone before the next session starts one.
    if (orcaIsolation() === null) {
      await waitFor('the session\'s Orca to end', () => otherOrcas().length === 0, STOP_LIMIT_MS).catch(() => {});
    }
    for (const path of leftovers) rmSync(path, { force: true });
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
    // The same without holding up this process, which meanwhile writes down what the braille display
    // is sent, as it comes.
    const callAside = (program, args) => new Promise((resolve) => {
      const child = spawn(program, args, { env: environment, stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      child.stderr.on('data', (data) => (stderr += data));
      const limit = setTimeout(() => child.kill('SIGKILL'), CALL_LIMIT_MS);
      child.on('error', (error) => resolve({ status: null, error, stderr }));
      child.on('close', (status) => {
        clearTimeout(limit);
        resolve({ status, stderr });
      });
    });

    run('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], { env: environment });
    await waitFor('the accessibility bus', () => /boolean true/.test(call('/usr/bin/dbus-send', ['--session',
      '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner',
      'string:org.a11y.Bus']).stdout));
    for (const property of ['IsEnabled', 'ScreenReaderEnabled']) {
      const set = call('/usr/bin/dbus-send', ['--session', '--dest=org.a11y.Bus', '/org/a11y/bus',
        'org.freedesktop.DBus.Properties.Set', 'string:org.a11y.Status', `string:${property}`, 'variant:boolean:true']);
      if (set.status !== 0) throw new Error(`cannot turn the accessibility bus's ${property} on: ${set.stderr}`);
    }

    // The braille display: BRLTTY with its virtual driver, which waits on a socket for the display
    // to connect and then sends it each line it shows ('Visual "..."'), and serves BrlAPI, through
    // which Orca writes to it, on a number no other server here has.
    const displaySocket = join(folder, 'braille.sock');
    const { number: brlapi, claim } = claimBrlapiNumber();
    leftovers.push(join(BRLAPI_SOCKETS, String(brlapi)), join(BRLAPI_SOCKETS, `.${brlapi}`), claim);
    run('/usr/sbin/brltty', ['-n', '-e', '-q', '-b', 'vr', '-d', `server:${displaySocket}`, '-x', 'no',
      '-A', `host=:${brlapi},auth=none`, '-P', join(folder, 'brltty.pid'), '-W', folder, '-U', folder,
      '-F', join(folder, 'brltty.prefs'), '-f', '/dev/null'], { env: environment });
    await waitFor('BRLTTY\'s display socket', () => existsSync(displaySocket));
    const brailleLines = [];
    const brailleDisplay = connect(displaySocket);
    let pending = '';
    brailleDisplay.on('data', (data) => {
      pending += data;
      for (let end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const line = /^Visual "(.*)"$/.exec(pending.slice(0, end));
        pending = pending.slice(end + 1);
        if (line !== null) brailleLines.push({ at: Date.now() / 1000, text: line[1].replace(/\\(.)/g, '$1').trimEnd() });
      }
    });
    brailleDisplay.on('error', () => {});
    brailleDisplay.write(`cells ${BRAILLE_CELLS}\n`);
    closers.push(() => brailleDisplay.destroy());
    await waitFor('BrlAPI\'s socket', () => existsSync(join(BRLAPI_SOCKETS, String(brlapi))));
    Object.assign(environment, { BRLAPI_HOST: `:${brlapi}`, BRLAPI_AUTH: 'none' });

    run('/usr/bin/speech-dispatcher', ['-s', '-t', '0', '-C', config], { env: environment });
    await waitFor('speech-dispatcher\'s socket', () => existsSync(join(runtime, 'speech-dispatcher', 'speechd.sock')));
    const started = Date.now() / 1000;
    // Orca's own record of what it did, to a file named by ROVNICE_ORCA_DEBUG, written a line at a
    // time (through a terminal: Orca ignores the signal that stops it, and a file it writes to
    // directly loses its buffered tail when it is killed).
    const debugFile = process.env.ROVNICE_ORCA_DEBUG;
    const orca = [...(orcaIsolation() ?? []), '/usr/bin/orca', '-u', join(folder, 'orca')];
    if (debugFile) {
      run('/usr/bin/script', ['-qfc', `${orca.join(' ')} --debug-file /dev/stdout`, debugFile], { env: environment });
    } else {
      run(orca[0], orca.slice(1), { env: environment });
    }

    // What was said: each utterance with its start and end, in seconds since Orca was started.
    const speech = () => {
      const said = [];
      const byVoice = new Map();  // the last utterance of each voice's process ID
      for (const line of readFileSync(speechLog, 'utf8').split('\n')) {
        const start = /^START (\S+) (\d+) (\S*) (.*)$/.exec(line);
        if (start !== null) {
          const utterance = { start: Number(start[1]) - started, voice: start[2], end: null, language: start[3],
            text: start[4], length: null };
          said.push(utterance);
          byVoice.set(utterance.voice, utterance);
        }
        const length = /^LENGTH (\d+) (\S+)$/.exec(line);
        if (length !== null && byVoice.has(length[1])) byVoice.get(length[1]).length = Number(length[2]);
        const end = /^END (\d+) (\S+)$/.exec(line);
        if (end !== null && byVoice.has(end[1])) byVoice.get(end[1]).end = Number(end[2]) - started;
      }
      // One cut short ended when the next began, or by its length; one whose voice was ended before
      // it had measured it, when it began; one still being measured goes on.
      said.forEach((utterance, index) => {
        const ended = utterance.length === null && utterance.end === null && !existsSync(`/proc/${utterance.voice}`);
        const byLength = utterance.length !== null ? utterance.start + utterance.length
          : ended ? utterance.start : Infinity;
        if (utterance.end === null && index + 1 < said.length) utterance.end = Math.min(byLength, said[index + 1].start);
        utterance.until = utterance.end ?? byLength;
      });
      return said;
    };
    await waitFor('Orca to speak', () => speech().length > 0);

    // The time now, in seconds since Orca was started, as speech() gives it.
    const now = () => Date.now() / 1000 - started;

    // Gives the window of the browser whose process is `pid` the keyboard, once, as a person who
    // opened it has it: with no window manager to activate it, it is raised and given the focus.
    // Taking the focus away and back later would tell Orca the window was left and entered again.
    const focusWindow = (pid) => {
      const window = call('/usr/bin/xdotool', ['search', '--onlyvisible', '--pid', String(pid)]).stdout.split('\n')[0];
      if (!window) throw new Error(`no window of the process ${pid} to type into`);
      call('/usr/bin/xdotool', ['windowraise', window]);
      const focused = call('/usr/bin/xdotool', ['windowfocus', '--sync', window]);
      if (focused.status !== 0) throw new Error(`xdotool: ${focused.error?.message ?? focused.stderr}`);
    };

    // Keys to the window that has the keyboard, as a keyboard sends them: { text } typed a key at a
    // time (`delay` ms apart, 150 by default), or { key } by its name (Return, Up, ctrl+d).  Resolves
    // with the time the last was sent.
    const keys = async (...strokes) => {
      let sent = now();
      for (const stroke of strokes) {
        sent = now();
        const done = stroke.text !== undefined
          ? await callAside('/usr/bin/xdotool', ['type', '--delay', String(stroke.delay ?? 150), stroke.text])
          : await callAside('/usr/bin/xdotool', ['key', stroke.key]);
        if (done.status !== 0) throw new Error(`xdotool: ${done.error?.message ?? done.stderr}`);
        await sleep(100);
      }
      return sent;
    };
    // Resolves once Orca has said nothing for `still` seconds, the last utterance ended; fails if it
    // does not within `limit` seconds.
    const quiet = async ({ still = 1.2, limit = 30 } = {}) => {
      const until = now() + limit;
      for (;;) {
        await sleep(100);
        const said = speech();
        const last = said[said.length - 1];
        const at = now();
        if (at - (last === undefined ? 0 : last.end ?? last.until) >= still) return;
        if (at > until) throw new Error(`Orca did not fall silent within ${limit} s`);
      }
    };

    // What the braille display showed: each line, in seconds since Orca was started, in order.
    const braille = () => brailleLines.map(({ at, text }) => ({ at: at - started, text }));
    // Resolves with the first of `seen()` (each with its time, `at`) at `from` or later that `holds`
    // is true for; fails, as `missed` says, if there is none within `limit` seconds.
    const first = async (seen, holds, { from, limit }, missed) => {
      const until = now() + limit;
      for (;;) {
        const found = seen().find((item) => item.at >= from && holds(item));
        if (found !== undefined) return found;
        if (now() > until) throw new Error(`${missed} within ${limit} s`);
        await sleep(100);
      }
    };
    // The first utterance that started at `from` or later that `heard` holds for, and the first
    // braille line shown then or later whose text `shown` holds for, each within `limit` seconds.
    const hear = (what, heard, { from, limit = 20 }) => first(
      () => speech().map((utterance) => ({ ...utterance, at: utterance.start })), heard, { from, limit },
      `Orca did not say ${what}`);
    const see = (what, shown, { from, limit = 20 }) => first(braille, (line) => shown(line.text), { from, limit },
      `the braille display did not show ${what}`);
    return { environment, speech, braille, now, quiet, hear, see, focusWindow, keys, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

// What was said, one utterance a line with its times, for a failure's message.
export const spoken = (said) => said.map(({ start, end, language, text }) =>
  `  ${start.toFixed(2)}–${end === null ? '…' : end.toFixed(2)} s [${language}] ${JSON.stringify(text)}`).join('\n');
