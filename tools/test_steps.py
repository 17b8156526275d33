#!/usr/bin/env python3
"""The steps of the test command, run side by side on the cores the machine gives it.

Each preset is a build step and a test step; beside them the benchmarks' build, the release built
twice and compared, and the Debian package.  A step starts once the steps it needs have passed and
the machine has a core for it, the longest chains of work first.  The cores are shared as GNU make
shares them among its jobs: a pool of tokens (make's jobserver), one a core, which every make the
steps start draws from, so that builds side by side never run more compilers at once than there
are cores; a step that runs jobs of its own (CTest's tests, the Debian package's build) holds a
token for each of them.  The suite whose tests keep time (browsers loading pages, a screen reader
speaking, each wait with a limit) holds none: everything else runs at a lower priority, so that it
has the processor when it needs it and the rest of the work takes what it leaves while it waits.
Its screen reader tests are a step of their own, which runs alone, once every other step has
ended: what Orca says is timed, and beside the builds, even at their lower priority, Chromium drew
the page's first frame late enough to change what Orca said at load.
Each step's output goes to a log of its own; a failed step's log is shown whole as soon as it
fails, and at the end one line a step says how it went and how long it took.

  tools/test_steps.py [--jobs N] [--only STEP,...] [--logs DIR]

The cores are those this process may run on (taskset, a container's limit), or ROVNICE_JOBS, or
--jobs.  ROVNICE_FUZZ_SECONDS sets each fuzzer's time (60 s by default).  Run from the checkout's
root by tools/test-all, after tools/check-toolchain has installed what the steps need.
"""

import argparse
import os
import shlex
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# How long a step with jobs of its own waits for cores to come free before it starts with those it
# has, a second for each it wants (on a machine of a few cores it waits for none: there is always
# other work for them); and how often tokens are handed out.
GATHER_SECONDS_A_JOB = 1.0
GATHER_SECONDS_MOST = 6.0
ROUND_SECONDS = 0.02

# The presets, each built and tested; and the seconds each step took on a two-core machine, which
# order the work: the step that heads the longest chain of work starts first.
PRESETS = {
    # preset: (build seconds, test seconds, whether its tests mostly wait rather than compute)
    'wasm32-wasi': (90, 120, True),
    'fuzz': (40, 185, False),
    'windows-x64': (80, 40, False),
    'default': (40, 25, False),
    'sanitize': (45, 30, False),
    'soft-extended': (35, 25, False),
    'i686-linux': (45, 25, False),
    'aarch64-linux': (45, 25, False),
    'armhf-linux': (45, 20, False),
    'ppc64el-linux': (45, 20, False),
    'riscv64-linux': (40, 20, False),
    's390x-linux': (45, 20, False),
    'armel-linux': (45, 25, False),
    'mipsel-linux': (45, 20, False),
    'mips64el-linux': (45, 20, False),
}
# The WebAssembly suite's tests that a screen reader hears (their CTest label): a step of their own.
SCREEN_READER = 'screen-reader'
SCREEN_READER_SECONDS = 310


@dataclass
class Step:
    name: str
    command: list            # argv; '{jobs}' in it stands for the jobs the step runs at once
    needs: list = field(default_factory=list)
    seconds: float = 30      # what it takes, roughly: the longest chains start first
    jobs: int = 1            # at most this many jobs of its own, a token each (0: it holds none)
    waiting: int = 0         # jobs it runs beside those, which wait rather than compute
    jobserver: bool = True   # whether the makes it starts draw from the pool
    nice: int = 10           # how far it yields the processor to the steps that wait on the clock
    builds: bool = False     # whether it is a build, of which few run at once
    alone: bool = False      # whether it waits until every other step has ended
    env: dict = field(default_factory=dict)
    skip: str = ''           # why it is skipped, when it is
    # Tokens it has been given while it waits to start, and since when.
    gathered: int = 0
    gathering_since: float = 0.0
    # What becomes of it.
    state: str = 'waiting'   # waiting, running, passed, failed, skipped
    started: float = 0.0
    ended: float = 0.0
    cpu: float = 0.0
    note: str = ''


class Jobserver:
    """GNU make's jobserver: a pipe holding a token for each core that no job uses.

    A make started with MAKEFLAGS naming the pipe takes a token for each job past its first, whose
    token its starter holds, and gives it back when the job ends.  Here the tokens are taken back
    without waiting (take_more) and handed out again.
    """

    def __init__(self, slots):
        self.read_fd, self.write_fd = os.pipe()
        os.set_inheritable(self.read_fd, True)
        os.set_inheritable(self.write_fd, True)
        os.write(self.write_fd, b'+' * slots)
        self.slots = slots
        # The same pipe opened once more, apart, for this process's own reads, which never wait:
        # whether a read waits belongs to an opening of the pipe, and the makes set their own, which
        # they share, as they need it.
        self.try_fd = os.open(f'/proc/self/fd/{self.read_fd}', os.O_RDONLY | os.O_NONBLOCK)

    def makeflags(self):
        return f'-j{self.slots} --jobserver-auth={self.read_fd},{self.write_fd}'

    def take_more(self, most):
        """As many tokens as are free now, up to `most`."""
        try:
            return len(os.read(self.try_fd, most)) if most > 0 else 0
        except BlockingIOError:
            return 0

    def give(self, count):
        if count > 0:
            os.write(self.write_fd, b'+' * count)


def plan(cores, fuzz_seconds):
    """Every step of the test command, in no particular order."""
    steps = []
    for preset, (build_seconds, test_seconds, waits) in PRESETS.items():
        configure = ['cmake', '--preset', preset]
        if preset == 'fuzz':
            configure.append(f'-DROVNICE_FUZZ_SECONDS={fuzz_seconds}')
        steps.append(Step(f'build {preset}', ['sh', '-c', '"$@" >/dev/null && cmake --build --preset ' +
                                               shlex.quote(preset), 'configure', *configure],
                          seconds=build_seconds, builds=True))
        # A suite whose tests mostly wait (browsers loading, the screen reader speaking) holds no
        # core: it runs at the higher priority, and the rest of the work, at the lower, takes the
        # processor while it waits.  The others take a core a test, as many as shorten them.
        test = ['ctest', '--preset', preset, '--parallel', '{jobs}']
        if preset == 'wasm32-wasi':
            test += ['--label-exclude', SCREEN_READER]
        steps.append(Step(f'test {preset}', test,
                          needs=[f'build {preset}'], seconds=test_seconds,
                          jobs=0 if waits else min(cores, 8), waiting=max(2, min(5, cores // 2)) if waits else 0,
                          nice=0 if waits else 10))
    # What a screen reader hears of the page, with the machine to itself: it holds no core, and
    # nothing else runs beside it.
    steps.append(Step('test screen reader', ['ctest', '--preset', 'wasm32-wasi', '--label-regex', SCREEN_READER],
                      needs=['build wasm32-wasi'], seconds=SCREEN_READER_SECONDS, jobs=0, nice=0, alone=True))
    # The benchmarks are built, not run (bench/run runs them): a change that breaks them shows here.
    steps.append(Step('build bench', ['sh', '-c', 'cmake --preset bench >/dev/null && cmake --build --preset bench'],
                      seconds=25, builds=True))
    steps.append(Step('release check',
                      ['tools/release', '--check', '--targets', 'x86_64-linux,x86_64-windows,wasm32-wasi',
                       '--out', 'build/release-check'], seconds=150, builds=True))
    if subprocess.run(['git', 'rev-parse', '--git-dir'], cwd=ROOT, capture_output=True).returncode != 0:
        steps[-1].skip = 'the release is made from a git checkout\'s commit, and this is none'
    # Debian's build runs make with a -j of its own, and then mostly one thing at a time: a few
    # cores are as many as it uses.
    steps.append(Step('debian package', ['tools/check-debian-package'], seconds=60,
                      jobs=max(1, min(4, cores // 2)), jobserver=False, env={'ROVNICE_DEBIAN_JOBS': '{jobs}'}))
    return steps


def chain_seconds(steps):
    """For each step, the seconds of the longest chain of steps it heads."""
    after = {step.name: [] for step in steps}
    for step in steps:
        for need in step.needs:
            after[need].append(step)
    memo = {}

    def longest(step):
        if step.name not in memo:
            memo[step.name] = step.seconds + max((longest(next_step) for next_step in after[step.name]),
                                                 default=0)
        return memo[step.name]
    return {step.name: longest(step) for step in steps}


class Runner:
    """Starts each step when what it needs has passed and it has its tokens, the longest chains of
    work first.

    The tokens no step holds are the scheduler's to hand out: it takes back those the makes are
    not using, gives them to the steps waiting to start, in order, and puts the rest in the pool for
    the makes.  A step with jobs of its own waits a moment for as many tokens as it wants while the
    makes finish the jobs they are on, then starts with those it has; meanwhile the steps behind it
    wait.  Few builds run at once, so that each has cores for its make: the first build of the
    longest chain is done soonest.
    """

    def __init__(self, steps, cores, logs):
        self.steps = steps
        self.cores = cores
        self.logs = logs
        self.jobserver = Jobserver(cores)
        self.hand = 0  # tokens taken back from the pool, not yet handed out
        self.lock = threading.Lock()
        self.changed = threading.Condition(self.lock)
        self.began = time.monotonic()
        priority = chain_seconds(steps)
        self.order = sorted(steps, key=lambda step: -priority[step.name])
        self.builds_at_once = max(1, round(cores / 4))
        self.threads = []
        self.processes = set()  # the steps' processes that run, each its group's first

    def stop_all(self, signal_number, _frame):
        """The test command is stopped (Ctrl+C, or a signal): so is every step, whole."""
        for pid in list(self.processes):
            try:
                os.killpg(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        print(f'\nstopped by signal {signal_number}: every step that ran was ended', flush=True)
        os._exit(128 + signal_number)

    def say(self, text):
        print(f'[{time.monotonic() - self.began:7.1f} s] {text}', flush=True)

    def waiting(self):
        """The steps that may start, in order; a step whose needs failed is skipped, and one that
        runs alone waits until every other step has ended."""
        found = []
        for step in self.order:
            if step.state != 'waiting':
                continue
            needs = [other for other in self.steps if other.name in step.needs]
            if any(other.state in ('failed', 'skipped') for other in needs):
                step.state = 'skipped'
                step.note = 'what it needs did not pass: ' + ', '.join(
                    other.name for other in needs if other.state in ('failed', 'skipped'))
            elif step.skip:
                step.state = 'skipped'
                step.note = step.skip
            elif step.alone and any(other.state in ('waiting', 'running')
                                    for other in self.steps if not other.alone):
                continue  # until every other step has ended
            elif all(other.state == 'passed' for other in needs):
                found.append(step)
        return found

    def hand_out(self):
        """One round: tokens back from the pool, to the steps in order, the rest to the pool.

        While a step that may start waits for tokens, none go back to the pool: the makes would take
        each one back the moment it is free, and the step would wait for ever.
        """
        self.hand += self.jobserver.take_more(self.cores)
        builds = sum(1 for step in self.steps if step.state == 'running' and step.builds)
        waits = False
        for step in self.waiting():
            if step.builds and builds >= self.builds_at_once:
                continue
            if step.jobs == 0:  # it holds no token
                self.start(step)
                continue
            step.gathered += self.hand
            self.hand = 0
            if step.gathered > step.jobs:
                self.hand = step.gathered - step.jobs
                step.gathered = step.jobs
            if step.gathering_since == 0:
                step.gathering_since = time.monotonic()
            gather = 0 if self.cores < 4 else min(GATHER_SECONDS_MOST, GATHER_SECONDS_A_JOB * step.jobs)
            if step.gathered == 0 or (step.gathered < step.jobs and
                                      time.monotonic() - step.gathering_since < gather):
                waits = True
                break  # the steps behind it wait too
            self.start(step)
            builds += step.builds
        if not waits:
            self.jobserver.give(self.hand)
            self.hand = 0

    def start(self, step):
        step.state = 'running'
        held, step.gathered = step.gathered, 0
        thread = threading.Thread(target=self.run_step, args=(step, held))
        thread.start()
        self.threads.append(thread)

    def run(self):
        with self.lock:
            while any(step.state in ('waiting', 'running') for step in self.steps):
                self.hand_out()
                self.changed.wait(timeout=ROUND_SECONDS)
        for thread in self.threads:
            thread.join()

    def run_step(self, step, held):
        log = self.logs / (step.name.replace(' ', '-') + '.log')
        jobs = held + step.waiting
        fill = lambda text: text.replace('{jobs}', str(jobs))
        # Every step but the one whose tests keep time (a screen reader speaking, browsers loading,
        # each wait with a limit) runs at a lower priority, so that those have the processor when
        # they need it and the rest of the work takes what is left.
        command = (['nice', '-n', str(step.nice)] if step.nice else []) + [fill(word) for word in step.command]
        env = dict(os.environ)
        env.pop('CMAKE_BUILD_PARALLEL_LEVEL', None)  # a -j of cmake --build's own would leave the pool
        env.pop('MAKEFLAGS', None)
        env.pop('MFLAGS', None)
        if step.jobserver:
            env['MAKEFLAGS'] = self.jobserver.makeflags()
        env.update({name: fill(value) for name, value in step.env.items()})
        step.started = time.monotonic()
        many = step.jobs > 1 or step.waiting > 0
        step.note = f'{jobs} jobs at once' if many else ''
        self.say(f'{step.name}: started' + (f', {jobs} jobs at once on {held} core{"s" if held != 1 else ""}'
                                            if many else ''))
        with open(log, 'wb') as output:
            # In a process group of its own, which ends whole with the test command (stop_all).
            process = subprocess.Popen(command, cwd=ROOT, env=env, stdin=subprocess.DEVNULL, stdout=output,
                                       stderr=subprocess.STDOUT, start_new_session=True,
                                       pass_fds=(self.jobserver.read_fd, self.jobserver.write_fd))
            with self.lock:
                self.processes.add(process.pid)
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)
            with self.lock:
                self.processes.discard(process.pid)
        step.ended = time.monotonic()
        step.cpu = usage.ru_utime + usage.ru_stime
        with self.lock:
            self.jobserver.give(held)
            step.state = 'passed' if process.returncode == 0 else 'failed'
            if step.state == 'failed':
                step.note = f'exit code {process.returncode}; its output: {log.relative_to(ROOT)}'
                # Its output whole, at once, while the rest goes on.
                sys.stdout.write(f'\n===== {step.name} failed; its output ({log.relative_to(ROOT)}):\n')
                sys.stdout.write(log.read_text(errors='replace'))
                sys.stdout.write(f'===== end of {step.name}\n\n')
            self.say(f'{step.name}: {step.state} in {step.ended - step.started:.0f} s')
            self.changed.notify_all()

def summary(runner):
    width = max(len(step.name) for step in runner.steps)
    lines = ['', f'The test command, on {runner.cores} core{"s" if runner.cores > 1 else ""}:']
    for step in sorted(runner.steps, key=lambda step: (step.started == 0, step.started)):
        if step.state == 'skipped':
            lines.append(f'  {step.name:<{width}}  skipped: {step.note}')
            continue
        took = step.ended - step.started
        lines.append(f'  {step.name:<{width}}  {step.state:<6}  {took:6.0f} s  (cpu {step.cpu:6.0f} s)'
                     + (f'  {step.note}' if step.note else ''))
    total = time.monotonic() - runner.began
    failed = [step.name for step in runner.steps if step.state != 'passed']
    lines.append(f'  in all {total:.0f} s ({total / 60:.1f} min): ' +
                 ('every step passed' if not failed else f'{len(failed)} did not pass: {", ".join(failed)}'))
    print('\n'.join(lines), flush=True)
    return not failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--jobs', type=int, default=int(os.environ.get('ROVNICE_JOBS', '0')) or
                        len(os.sched_getaffinity(0)))
    parser.add_argument('--only', help='the steps to run (by name, comma-separated), and those they need')
    parser.add_argument('--logs', default=str(ROOT / 'build-logs'))
    options = parser.parse_args()
    cores = max(1, options.jobs)
    steps = plan(cores, os.environ.get('ROVNICE_FUZZ_SECONDS', '60'))
    if options.only:
        wanted = set(options.only.split(','))
        unknown = wanted - {step.name for step in steps}
        if unknown:
            parser.error(f'no such step: {", ".join(sorted(unknown))}')
        while True:
            more = {need for step in steps if step.name in wanted for need in step.needs} - wanted
            if not more:
                break
            wanted |= more
        steps = [step for step in steps if step.name in wanted]
    logs = Path(options.logs)
    logs.mkdir(parents=True, exist_ok=True)
    runner = Runner(steps, cores, logs)
    for stopping in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(stopping, runner.stop_all)
    runner.run()
    sys.exit(0 if summary(runner) else 1)


if __name__ == '__main__':
    main()
