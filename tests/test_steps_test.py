#!/usr/bin/env python3
"""The test command's step runner (tools/test_steps.py) on steps of the test's own, run by GNU make
as the test command runs its own: how each way a step can end is told and counted, a suite's share
of the jobserver's cores, a stop that ends every step whole, and the source tarball, where the
release check has no commit to release and the command still passes.  Each run has a limit of its
own."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RUNNER = ROOT / 'tools' / 'test_steps.py'
RUN_LIMIT = 60


def makefile(folder, text):
    """A makefile of steps for the runner: `text` is its rules, STEP the runner's step command."""
    path = Path(folder) / 'steps.mk'
    path.write_text(f'STEP := python3 {RUNNER} step --logs $(LOGS)\n' + textwrap.dedent(text))
    return path


def run_command(folder, steps, *arguments, jobs=2):
    """The test command on `steps`; its exit code and what it printed.  One that has not ended
    within the limit is stopped as a person stops it (every step ends with it) and fails the test,
    with what it had printed."""
    command = subprocess.Popen([sys.executable, str(RUNNER), '--makefile', str(steps), '--jobs', str(jobs),
                                '--logs', str(Path(folder) / 'logs'), *arguments],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, cwd=ROOT,
                               start_new_session=True)
    try:
        output, _ = command.communicate(timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        command.send_signal(signal.SIGTERM)
        try:
            output, _ = command.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(command.pid, signal.SIGKILL)
            output, _ = command.communicate()
        raise AssertionError(f'the test command did not end within {RUN_LIMIT} s; it printed:\n{output}')
    return command.returncode, output


def scratch(test, prefix='rovnice-steps-'):
    """A folder of the test's own, gone when it ends."""
    folder = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    return folder


def step_line(output, name):
    return next((line.strip() for line in output.splitlines() if line.strip().startswith(f'{name} ')), None)


OUTCOMES = """
    all: good skipper after-skipper bad after-bad
    good:
    \t+@$(STEP) 'good' -- true
    skipper:
    \t+@$(STEP) 'skipper' -- sh -c 'echo "skipped: no display here"; exit 77'
    after-skipper: skipper
    \t+@$(STEP) 'after skipper' --needs 'skipper' -- true
    bad:
    \t+@$(STEP) 'bad' -- sh -c 'echo "the third thing broke"; exit 3'
    after-bad: bad
    \t+@$(STEP) 'after bad' --needs 'bad' -- true
    steps:
    \t@printf 'good\\tgood\\nskipper\\tskipper\\nafter skipper\\tafter-skipper\\nbad\\tbad\\nafter bad\\tafter-bad\\n'
    .PHONY: all steps good skipper after-skipper bad after-bad
"""


class Outcomes(unittest.TestCase):
    """Every way a step ends, as the summary tells it, and whether the command fails for it."""

    def setUp(self):
        self.folder = scratch(self)
        self.steps = makefile(self.folder, OUTCOMES)

    def test_each_outcome_is_told(self):
        code, output = run_command(self.folder, self.steps)
        cases = [
            ('good', r'^good +passed '),
            ('skipper', r'^skipper +skipped: no display here$'),
            ('after skipper', r'^after skipper +skipped: what it needs was skipped: skipper$'),
            ('bad', r'^bad +failed .*exit code 3'),
            ('after bad', r'^after bad +not run: what it needs did not pass: bad$'),
        ]
        for name, expected in cases:
            with self.subTest(step=name):
                self.assertRegex(step_line(output, name) or '', expected, output)
        self.assertIn('the third thing broke', output, 'the failed step\'s output is not shown')
        self.assertRegex(output, r'2 did not pass: bad, after bad', output)
        self.assertEqual(code, 1, output)

    def test_a_skip_for_a_reason_of_its_own_fails_nothing(self):
        code, output = run_command(self.folder, self.steps, '--only', 'good,after skipper')
        self.assertEqual(code, 0, output)
        self.assertRegex(output, r'every step passed', output)
        self.assertIsNone(step_line(output, 'bad'), output)

    def test_an_unknown_step_is_refused(self):
        code, output = run_command(self.folder, self.steps, '--only', 'no such step')
        self.assertEqual(code, 2, output)
        self.assertIn('no such step: no such step', output)


class Cores(unittest.TestCase):
    """A suite takes the cores the jobserver has free as it starts, and gives them back."""

    def test_a_suite_takes_the_free_cores(self):
        folder = scratch(self)
        seen = Path(folder) / 'jobs'
        steps = makefile(folder, f"""
            all: suite after
            suite:
            \t+@$(STEP) 'suite' --cores -- sh -c 'echo {{jobs}} >>{seen}'
            after: suite
            \t+@$(STEP) 'after' --needs 'suite' --cores -- sh -c 'echo {{jobs}} >>{seen}'
            steps:
            \t@printf 'suite\\tsuite\\nafter\\tafter\\n'
            .PHONY: all steps suite after
        """)
        code, output = run_command(folder, steps, jobs=4)
        self.assertEqual(code, 0, output)
        # All four the first time; the second finds the first's given back.
        self.assertEqual(seen.read_text().split(), ['4', '4'], output)


class Waiting(unittest.TestCase):
    """A step whose jobs mostly wait lends its slot: on two cores, two such steps leave room for a
    third, which they wait for."""

    def test_a_waiting_step_lends_its_slot(self):
        folder = scratch(self)
        made = Path(folder) / 'made'
        wait = f"sh -c 'until [ -e {made} ]; do sleep 0.1; done'"
        steps = makefile(folder, f"""
            all: first second maker
            first:
            \t+@$(STEP) 'first' --waits 1 -- {wait}
            second:
            \t+@$(STEP) 'second' --waits 1 -- {wait}
            maker:
            \t+@$(STEP) 'maker' -- sh -c 'sleep 0.5; touch {made}'
            steps:
            \t@printf 'first\\tfirst\\nsecond\\tsecond\\nmaker\\tmaker\\n'
            .PHONY: all steps first second maker
        """)
        code, output = run_command(folder, steps, jobs=2)
        self.assertEqual(code, 0, output)


class Stop(unittest.TestCase):
    """A signal to the test command ends every step whole, whatever it started."""

    def test_a_stop_ends_every_step(self):
        folder = scratch(self)
        marker = f'{folder}/still-running'
        steps = makefile(folder, f"""
            all: long other
            long:
            \t+@$(STEP) 'long' -- {sys.executable} -c 'import time; time.sleep(300)' {marker}-a
            other:
            \t+@$(STEP) 'other' -- sh -c '({sys.executable} -c "import time; time.sleep(300)" {marker}-b) & wait'
            steps:
            \t@printf 'long\\tlong\\nother\\tother\\n'
            .PHONY: all steps long other
        """)
        command = subprocess.Popen([sys.executable, str(RUNNER), '--makefile', str(steps), '--jobs', '2',
                                    '--logs', f'{folder}/logs'], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True, cwd=ROOT)
        try:
            running = lambda: subprocess.run(['pgrep', '-f', marker], capture_output=True,
                                             text=True).stdout.split()
            limit = time.monotonic() + RUN_LIMIT
            while len(running()) < 2:
                self.assertLess(time.monotonic(), limit, 'the steps did not start')
                time.sleep(0.1)
            command.send_signal(signal.SIGTERM)
            output, _ = command.communicate(timeout=RUN_LIMIT)
            self.assertEqual(command.returncode, 128 + signal.SIGTERM, output)
            limit = time.monotonic() + 10
            while running() and time.monotonic() < limit:
                time.sleep(0.1)
            self.assertEqual(running(), [], f'left running after the stop; the command said: {output}')
        finally:
            command.kill()
            subprocess.run(['pkill', '-KILL', '-f', marker])


class SourceTarball(unittest.TestCase):
    """From the sources as the release packs them, with no git commit to release, the release
    check is skipped with its reason, and the command passes."""

    def test_the_release_check_is_skipped_there(self):
        if subprocess.run(['git', '-C', str(ROOT), 'rev-parse', '--verify', '--quiet', 'HEAD'],
                          capture_output=True).returncode != 0:
            self.skipTest('this is no git checkout, so no source tarball can be made here')
        folder = Path(scratch(self, 'rovnice-tarball-'))
        archive = subprocess.run(['git', '-C', str(ROOT), 'archive', '--format=tar', '--prefix=rovnice/', 'HEAD'],
                                 capture_output=True, timeout=RUN_LIMIT, check=True).stdout
        subprocess.run(['tar', '-x', '-C', str(folder)], input=archive, timeout=RUN_LIMIT, check=True)
        unpacked = folder / 'rovnice'
        done = subprocess.run([sys.executable, str(unpacked / 'tools' / 'test_steps.py'), '--only', 'release check',
                               '--jobs', '2', '--logs', str(folder / 'logs')],
                              capture_output=True, text=True, timeout=RUN_LIMIT, cwd=unpacked)
        output = done.stdout + done.stderr
        self.assertRegex(step_line(output, 'release check') or '',
                         r"skipped: the release is made from a git checkout's commit, and this is none$", output)
        self.assertEqual(done.returncode, 0, output)


if __name__ == '__main__':
    unittest.main(verbosity=2)
