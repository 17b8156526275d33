#!/usr/bin/env python3
"""The test command's steps, run by GNU make side by side on the cores the machine gives it.

tools/test_steps.mk holds the steps as make targets and says how they share the cores; this runs
make on it, then says how each step went, a line a step.  It is also what each of the makefile's
recipes runs its step through (`step`), for what make does not do itself:

- each step's output goes to a log of its own, printed whole the moment the step fails;
- a step whose needs did not pass runs nothing, and counts as not passed; a step that says it
  cannot run here (exit code 77, as CTest's tests say it, its reason the last line it wrote: no git
  commit to release from, in the source tarball) is skipped with that reason, as are the steps that
  need it, and does not fail the command; no step fails the make, so that every other step still
  runs;
- a suite takes, beside the slot make gave it, as many of the jobserver's tokens as are free when it
  starts, and runs that many tests at once, for CTest before 3.29 takes no part in a jobserver.
  CTest 3.29 and later does, a token a test: there the suite keeps the jobserver and CTest takes its
  own tokens, and holds none here, so that nothing counts twice;
- a step whose jobs mostly wait (browsers loading pages, a screen reader speaking) lends the slot
  make gave it back to the pool while it runs, and takes one back before it ends, for make knows no
  job that needs no core;
- a step runs in a process group of its own, which ends whole with the test command.

  tools/test_steps.py [--jobs N] [--only STEP,...] [--logs DIR]
  tools/test_steps.py step NAME [--needs STEP] [--nice N] [--jobserver] [--cores [N] | --waits N]
                           [--env NAME=VALUE] [--logs DIR] -- COMMAND...

The cores are those this process may run on (taskset, a container's limit), or ROVNICE_JOBS, or
--jobs.  ROVNICE_FUZZ_SECONDS sets each fuzzer's time (60 s by default).  Run from the checkout's
root by tools/test-all, after tools/check-toolchain has installed what the steps need.  In a
command, {jobs} stands for the number of jobs the step runs at once.
"""

import argparse
import json
import os
import re
import signal
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MAKEFILE = 'tools/test_steps.mk'
SKIPPED_CODE = 77
# The first CTest that takes tokens from a make's jobserver itself.
CTEST_WITH_JOBSERVER = (3, 29)


def status_file(logs, name):
    return Path(logs) / 'status' / (name.replace(' ', '-') + '.json')


def log_file(logs, name):
    return Path(logs) / (name.replace(' ', '-') + '.log')


def read_status(logs, name):
    try:
        return json.loads(status_file(logs, name).read_text())
    except (OSError, ValueError):
        return None


class Jobserver:
    """The tokens of the make jobserver that MAKEFLAGS names: taken without waiting, given back."""

    def __init__(self, makeflags):
        found = re.search(r'--jobserver-(?:auth|fds)=(\S+)', makeflags or '')
        self.fds = ()
        self.fifo = None
        self.taken = b''
        if found is None:
            return
        auth = found.group(1)
        if auth.startswith('fifo:'):
            self.fifo = auth[len('fifo:'):]
        else:
            self.fds = tuple(int(fd) for fd in auth.split(','))

    @property
    def reader_path(self):
        """Where an opening of the jobserver's own to read its tokens through is made."""
        return self.fifo if self.fifo is not None else f'/proc/self/fd/{self.fds[0]}'

    @property
    def present(self):
        return self.fifo is not None or (len(self.fds) == 2 and all(is_open(fd) for fd in self.fds))

    def take_free(self, most):
        """Up to `most` tokens, those free now.  Read through an opening of its own, which does not
        wait: whether a read waits belongs to an opening of the pipe, which the makes share."""
        if most <= 0 or not self.present:
            return 0
        reader = os.open(self.reader_path, os.O_RDONLY | os.O_NONBLOCK)
        try:
            self.taken += os.read(reader, most)
        except BlockingIOError:
            pass
        finally:
            os.close(reader)
        return len(self.taken)

    def lend_slot(self):
        """The slot make gave this step, lent to the pool as a token of its own: a step whose jobs
        mostly wait needs no core.  Taken back, waiting for a token, with take_slot_back()."""
        if not self.present:
            return False
        self.write(b'+')
        return True

    def take_slot_back(self):
        reader = os.open(self.reader_path, os.O_RDONLY)
        try:
            while not os.read(reader, 1):
                time.sleep(0.1)
        finally:
            os.close(reader)

    def write(self, tokens):
        if self.fifo is not None:
            writer = os.open(self.fifo, os.O_WRONLY)
            try:
                os.write(writer, tokens)
            finally:
                os.close(writer)
        else:
            os.write(self.fds[1], tokens)

    def give_back(self):
        if not self.taken:
            return
        self.write(self.taken)
        self.taken = b''


def is_open(fd):
    try:
        os.fstat(fd)
        return True
    except OSError:
        return False


def ctest_version():
    try:
        found = re.search(r'version (\d+)\.(\d+)', subprocess.run(
            ['ctest', '--version'], capture_output=True, text=True, timeout=60).stdout)
    except (OSError, subprocess.SubprocessError):
        return (0, 0)
    return (int(found.group(1)), int(found.group(2))) if found else (0, 0)


def progress(text):
    """A line that says what is happening, at once, past make's output sync (the test command's own
    standard output, which it hands the steps)."""
    began = float(os.environ.get('ROVNICE_STEPS_BEGAN', time.time()))
    line = f'[{time.time() - began:7.1f} s] {text}\n'.encode()
    fd = int(os.environ.get('ROVNICE_STEPS_PROGRESS', '2'))
    try:
        os.write(fd, line)
    except OSError:
        os.write(2, line)


def run_step(options):
    """One step, as a recipe of the makefile runs it: always exits 0 unless stopped by a signal."""
    name, logs = options.name, options.logs
    status_file(logs, name).parent.mkdir(parents=True, exist_ok=True)
    command = options.command

    def note(state, text='', **more):
        status = {'name': name, 'state': state, 'note': text, **more}
        status_file(logs, name).write_text(json.dumps(status))

    needs = {need: (read_status(logs, need) or {}).get('state') for need in options.needs}
    failed_needs = [need for need, state in needs.items() if state not in ('passed', 'skipped')]
    if failed_needs:
        note('not run', 'what it needs did not pass: ' + ', '.join(failed_needs))
        progress(f'{name}: not run: what it needs did not pass: {", ".join(failed_needs)}')
        return 0
    skipped_needs = [need for need, state in needs.items() if state == 'skipped']
    if skipped_needs:
        note('skipped', 'what it needs was skipped: ' + ', '.join(skipped_needs))
        progress(f'{name}: skipped: what it needs was skipped: {", ".join(skipped_needs)}')
        return 0

    jobserver = Jobserver(os.environ.get('MAKEFLAGS'))
    env = dict(os.environ)
    keep_jobserver = options.jobserver
    jobs = 1
    lent = False
    if options.waits is not None:
        jobs = options.waits
        lent = jobserver.lend_slot()
    elif options.cores is not None:
        most = options.cores if options.cores > 0 else int(os.environ.get('ROVNICE_STEPS_CORES', '1'))
        if command[:1] == ['ctest'] and ctest_version() >= CTEST_WITH_JOBSERVER and jobserver.present:
            # CTest takes a token a test itself: it is told no number of its own.
            keep_jobserver = True
            command = [word for index, word in enumerate(command)
                       if not (word == '{jobs}' and index > 0 and command[index - 1] == '--parallel')]
            jobs = most
        else:
            jobs = 1 + jobserver.take_free(most - 1)
    env = without_make(env, keep_jobserver=keep_jobserver)
    fill = lambda text: text.replace('{jobs}', str(jobs))
    for assignment in options.env:
        variable, _, value = assignment.partition('=')
        env[variable] = fill(value)
    command = (['nice', '-n', str(options.nice)] if options.nice else []) + [fill(word) for word in command]
    pass_fds = jobserver.fds if keep_jobserver and jobserver.present else ()

    log = log_file(logs, name)
    child = None
    stopping = []

    def stop(signal_number, _frame):
        stopping.append(signal_number)
        if child is not None:
            try:
                os.killpg(child.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
    for stopped_by in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(stopped_by, stop)

    started = time.time()
    many = f', {jobs} jobs at once' if jobs > 1 else ''
    progress(f'{name}: started{many}')
    with open(log, 'wb') as output:
        child = subprocess.Popen(command, cwd=ROOT, env=env, stdin=subprocess.DEVNULL, stdout=output,
                                 stderr=subprocess.STDOUT, start_new_session=True, pass_fds=pass_fds)
        if stopping:  # a signal came before the child could be named
            stop(stopping[0], None)
        while True:
            try:
                _, wait_status, usage = os.wait4(child.pid, 0)
                break
            except ChildProcessError:
                wait_status, usage = 0, None
                break
            except InterruptedError:
                continue
    code = os.waitstatus_to_exitcode(wait_status)
    ended = time.time()
    jobserver.give_back()
    if lent and not stopping:
        jobserver.take_slot_back()
    cpu = usage.ru_utime + usage.ru_stime if usage is not None else 0.0
    timing = {'started': started, 'ended': ended, 'cpu': cpu, 'jobs': jobs}
    if stopping:
        note('failed', f'stopped by signal {stopping[0]}', **timing)
        return 128 + stopping[0]
    if code == 0:
        note('passed', f'{jobs} jobs at once' if jobs > 1 else '', **timing)
        progress(f'{name}: passed in {ended - started:.0f} s')
    elif code == SKIPPED_CODE:
        lines = [line for line in log.read_text(errors='replace').splitlines() if line.strip()]
        reason = re.sub(r'^(skipped|\S+): ', '', lines[-1].strip()) if lines else 'it says it cannot run here'
        note('skipped', reason, **timing)
        progress(f'{name}: skipped: {reason}')
    else:
        note('failed', f'exit code {code}; its output: {log.relative_to(ROOT) if log.is_relative_to(ROOT) else log}',
             **timing)
        # Its output whole, at once (make's output sync keeps it in one piece), while the rest goes on.
        sys.stdout.write(f'\n===== {name} failed; its output ({log}):\n')
        sys.stdout.write(log.read_text(errors='replace'))
        sys.stdout.write(f'===== end of {name}\n\n')
        sys.stdout.flush()
        progress(f'{name}: failed in {ended - started:.0f} s')
    return 0


def steps_of_makefile(makefile):
    """Every step, as (name, target), in the makefile's order."""
    listed = subprocess.run(['make', '-s', '--no-print-directory', '-f', makefile, 'steps'], cwd=ROOT,
                            capture_output=True, text=True, env=without_make(os.environ), check=True)
    return [tuple(line.split('\t')) for line in listed.stdout.splitlines() if '\t' in line]


def without_make(environment, keep_jobserver=False):
    """The environment without a make's jobserver (unless kept), and without a -j of cmake --build's
    own, which would leave the pool."""
    env = dict(environment)
    for variable in (() if keep_jobserver else ('MAKEFLAGS', 'MFLAGS', 'MAKELEVEL')) + ('CMAKE_BUILD_PARALLEL_LEVEL',):
        env.pop(variable, None)
    return env


def summary(steps, logs, cores, began, wanted):
    """One line a step, and whether every step passed or was skipped for a reason of its own."""
    seen = []
    for name, _ in steps:
        status = read_status(logs, name)
        if status is None and name in wanted:
            status = {'name': name, 'state': 'not run', 'note': 'it never started'}
        if status is not None:
            seen.append(status)
    width = max((len(status['name']) for status in seen), default=10)
    lines = ['', f'The test command, on {cores} core{"s" if cores > 1 else ""}:']
    for status in sorted(seen, key=lambda status: (status.get('started') is None, status.get('started', 0))):
        if 'started' not in status or status['state'] in ('skipped', 'not run'):
            lines.append(f'  {status["name"]:<{width}}  {status["state"]}: {status["note"]}')
            continue
        took = status['ended'] - status['started']
        lines.append(f'  {status["name"]:<{width}}  {status["state"]:<6}  {took:6.0f} s  (cpu {status["cpu"]:6.0f} s)'
                     + (f'  {status["note"]}' if status['note'] else ''))
    total = time.time() - began
    failed = [status['name'] for status in seen if status['state'] not in ('passed', 'skipped')]
    lines.append(f'  in all {total:.0f} s ({total / 60:.1f} min): ' +
                 ('every step passed' if not failed else f'{len(failed)} did not pass: {", ".join(failed)}'))
    print('\n'.join(lines), flush=True)
    return not failed


def main():
    if sys.argv[1:2] == ['step']:
        parser = argparse.ArgumentParser(prog='test_steps.py step', description='Runs one step of the test command.')
        parser.add_argument('name')
        parser.add_argument('--logs', default=str(ROOT / 'build-logs'))
        parser.add_argument('--needs', action='append', default=[])
        parser.add_argument('--nice', type=int, default=0)
        parser.add_argument('--jobserver', action='store_true', help='its makes draw from the jobserver')
        parser.add_argument('--cores', type=int, nargs='?', const=0,
                            help='take as many free cores as it can (at most N), a job each')
        parser.add_argument('--waits', type=int, help='runs N jobs that mostly wait, its slot lent to the pool meanwhile')
        parser.add_argument('--env', action='append', default=[])
        arguments = sys.argv[2:]
        if '--' not in arguments:
            parser.error('the command comes after --')
        split = arguments.index('--')
        step_options = parser.parse_args(arguments[:split])
        step_options.command = arguments[split + 1:]
        sys.exit(run_step(step_options))

    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--jobs', type=int, default=int(os.environ.get('ROVNICE_JOBS', '0')) or
                        len(os.sched_getaffinity(0)))
    parser.add_argument('--only', help='the steps to run (by name, comma-separated), and those they need')
    parser.add_argument('--logs', default=str(ROOT / 'build-logs'))
    parser.add_argument('--makefile', default=MAKEFILE, help=argparse.SUPPRESS)  # the tests' own steps
    options = parser.parse_args()
    cores = max(1, options.jobs)
    steps = steps_of_makefile(options.makefile)
    targets = dict(steps)
    wanted = set(targets)
    goals = []
    if options.only:
        wanted = set(options.only.split(','))
        unknown = wanted - set(targets)
        if unknown:
            parser.error(f'no such step: {", ".join(sorted(unknown))}')
        goals = [targets[name] for name, _ in steps if name in wanted]
    logs = Path(options.logs).resolve()
    (logs / 'status').mkdir(parents=True, exist_ok=True)
    for old in (logs / 'status').glob('*.json'):
        old.unlink()
    began = time.time()
    env = without_make(os.environ)
    progress_fd = os.dup(1)
    env.update({'ROVNICE_STEPS_BEGAN': str(began), 'ROVNICE_STEPS_PROGRESS': str(progress_fd),
                'ROVNICE_STEPS_CORES': str(cores)})
    make = subprocess.Popen(['make', '-f', options.makefile, f'-j{cores}', '-Otarget', '--no-print-directory',
                             f'CORES={cores}', f'LOGS={logs}',
                             f'FUZZ_SECONDS={os.environ.get("ROVNICE_FUZZ_SECONDS", "60")}', *goals],
                            cwd=ROOT, env=env, stdin=subprocess.DEVNULL, pass_fds=(progress_fd,))
    stopped = []

    def stop(signal_number, _frame):
        # make ends its recipes, each of which ends its step's process group.
        stopped.append(signal_number)
        try:
            make.send_signal(signal_number)
        except ProcessLookupError:
            pass
    for stopping in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(stopping, stop)
    while True:
        try:
            code = make.wait()
            break
        except InterruptedError:
            continue
    if stopped:
        print(f'\nstopped by signal {stopped[0]}: every step that ran was ended', flush=True)
    elif code != 0:
        print(f'\nmake ended with exit code {code}', flush=True)
    passed = summary(steps, logs, cores, began, wanted)
    sys.exit(128 + stopped[0] if stopped else 0 if passed and code == 0 else 1)


if __name__ == '__main__':
    main()
