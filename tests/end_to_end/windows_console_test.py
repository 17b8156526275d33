#!/usr/bin/python3
"""rovnice.exe in a Windows console, as a person at a terminal sees it under wine.

wine gives a program started on a Unix terminal a console of its own and draws it on the terminal
with escape sequences, so its bytes are not the program's; what the screen shows is compared
instead, through a terminal emulator (pyte).  Each dialogue types its keys a step at a time and
waits, after each step, for the screen it must show while the program still runs: the prompt
before anything is typed, the answer before the last Enter.  Then the exit code.  With standard
error on a pipe, the report comes there, byte for byte, and not on the screen.

Every run has RUN_LIMIT seconds; one that outlives it is killed with all it started on the
terminal, and the failure shows the screen and the bytes the terminal got.

    windows_console_test.py WINE_RUN PROGRAM.exe
"""

import os
import pty
import re
import select
import signal
import sys
import termios
import time
import unittest

try:
    import pyte
except ImportError:
    print("skipped: python3-pyte is missing (tools/check-toolchain --cross installs it)")
    sys.exit(77)

WINE_RUN, PROGRAM = sys.argv[1], sys.argv[2]
RUN_LIMIT = 60  # seconds for one run: wine's console takes a few to start on a busy machine
STEP_LIMIT = 20  # seconds for the screen to show what a step must show
MODULE = os.path.basename(PROGRAM)
# wine's console host looks for a desktop window, which there is none of without a display, and
# says so on the terminal at every run: those two channels are kept off the screen.
QUIET = "-all,err+all,err-winediag,err-systray"


def report_lines(kind, message):
    """The report's two lines as the screen shows them (the address is the build's own)."""
    return [re.escape(f"Exception {kind} in module {MODULE} at ") + "[0-9A-F]{8}" + re.escape("."),
            re.escape(message + ".")]


class Console:
    """rovnice.exe under wine on a pseudo-terminal of 80 x 24, its screen kept by pyte."""

    def __init__(self, error_pipe=None):
        self.deadline = time.monotonic() + RUN_LIMIT
        self.screen = pyte.Screen(80, 24)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.status = None
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:
            if error_pipe is not None:
                os.dup2(error_pipe, 2)
            os.environ["ROVNICE_WINEDEBUG"] = QUIET
            os.execv(WINE_RUN, [WINE_RUN, PROGRAM])

    def lines(self):
        """The screen's lines, without the blank ones at its end and the blanks ending each."""
        lines = [line.rstrip() for line in self.screen.display]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def what_it_saw(self):
        return (f"the screen showed:\n" + "\n".join(f"  |{line}" for line in self.lines()) +
                f"\nthe terminal got the bytes {self.raw!r}")

    def pump(self, seconds):
        """Takes what the program writes for up to `seconds`, within the run's limit."""
        end = min(time.monotonic() + seconds, self.deadline)
        while self.terminal is not None:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.terminal], [], [], min(left, 0.05))
            if ready:
                try:
                    data = os.read(self.terminal, 4096)
                except OSError:  # the terminal is gone: every program on it has ended
                    data = b""
                if not data:
                    os.close(self.terminal)
                    self.terminal = None
                    return
                self.raw += data
                self.stream.feed(data)

    def running(self):
        if self.status is None:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is None

    def type(self, keys):
        """Types `keys` once wine's console reads the terminal key by key.  It may draw the prompt
        before it takes the terminal out of its line mode: keys typed then would be echoed and
        edited by the terminal, and Enter reach the console as a line feed."""
        end = min(time.monotonic() + STEP_LIMIT, self.deadline)
        while self.terminal is not None and termios.tcgetattr(self.terminal)[3] & (termios.ICANON | termios.ECHO):
            if time.monotonic() >= end:
                raise AssertionError("the terminal stayed in line mode; " + self.what_it_saw())
            self.pump(0.01)
        os.write(self.terminal, keys)

    def wait_for_screen(self, patterns):
        """Waits until the screen's lines match `patterns`, one regular expression a line."""
        end = min(time.monotonic() + STEP_LIMIT, self.deadline)
        while time.monotonic() < end:
            lines = self.lines()
            if len(lines) == len(patterns) and all(
                    re.fullmatch(pattern, line) for pattern, line in zip(patterns, lines)):
                return True
            self.pump(0.05)
        return False

    def wait_for_exit(self):
        while self.running() and time.monotonic() < self.deadline:
            self.pump(0.05)
        self.pump(0.2)  # the console's last drawing
        return self.status

    def stop(self):
        """Kills what is still running on the terminal: the program, wine's console for it."""
        if self.running():
            os.killpg(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        if self.terminal is not None:
            os.close(self.terminal)
            self.terminal = None


def exact(*lines):
    return [re.escape(line) for line in lines]


# Each dialogue: the steps (keys typed, then what the screen must show while the program still
# runs, or None for the last step, after which it must exit), and its exit code.
DIALOGUES = [
    ("a solved run: the answer shows before the last Enter", [
        (b"3 4\r", exact("Zadej a,b: 3 4", "x =  -1.33")),
        (b"\r", None),
    ], 0),
    ("the numbers on two lines: it waits for the second", [
        (b"3\r", exact("Zadej a,b: 3")),
        (b"4 and more\r", exact("Zadej a,b: 3", "4 and more", "x =  -1.33")),
        (b"\r", None),
    ], 0),
    ("no solution", [
        (b"0 5\r", exact("Zadej a,b: 0 5", "Zadne reseni")),
        (b"\r", None),
    ], 0),
    ("a token that is not a number: reported after the second number's line", [
        (b"3,4\r", exact("Zadej a,b: 3,4")),
        (b"5\r", None),
    ], 1),
    ("a number too large: reported at once", [(b"1e400 2\r", None)], 1),
]


class WindowsConsole(unittest.TestCase):
    def run_console(self, error_pipe=None):
        console = Console(error_pipe)
        self.addCleanup(console.stop)
        return console

    def expect_screen(self, console, patterns, while_running=True):
        self.assertTrue(console.wait_for_screen(patterns),
                        f"expected the screen to show {patterns}; " + console.what_it_saw())
        if while_running:
            self.assertTrue(console.running(), "the program had ended; " + console.what_it_saw())

    def expect_exit(self, console, code):
        status = console.wait_for_exit()
        self.assertEqual(status, code, "its exit code; " + console.what_it_saw())

    def test_the_prompt_shows_before_anything_is_typed(self):
        console = self.run_console()
        self.expect_screen(console, exact("Zadej a,b:"))

    def test_dialogues(self):
        for name, steps, code in DIALOGUES:
            with self.subTest(name):
                console = self.run_console()
                self.expect_screen(console, exact("Zadej a,b:"))
                for keys, patterns in steps:
                    console.type(keys)
                    if patterns is not None:
                        self.expect_screen(console, patterns)
                self.expect_exit(console, code)

    def test_the_report_shows_on_the_console(self):
        console = self.run_console()
        self.expect_screen(console, exact("Zadej a,b:"))
        console.type(b"1e 2\r")
        self.expect_exit(console, 1)
        self.expect_screen(console, exact("Zadej a,b: 1e 2") + report_lines(
            "EInOutError", "Invalid numeric input"), while_running=False)

    def test_the_result_prefix_stands_before_the_report(self):
        console = self.run_console()
        self.expect_screen(console, exact("Zadej a,b:"))
        console.type(b"1e-310 1\r")
        self.expect_exit(console, 1)
        patterns = exact("Zadej a,b: 1e-310 1") + report_lines("EOverflow", "Floating point overflow")
        patterns[1] = re.escape("x = ") + patterns[1]
        self.expect_screen(console, patterns, while_running=False)

    def test_the_report_goes_to_standard_error(self):
        reader, writer = os.pipe()
        console = self.run_console(writer)
        os.close(writer)
        self.expect_screen(console, exact("Zadej a,b:"))
        console.type(b"1e 2\r")
        self.expect_exit(console, 1)
        error = b""
        while time.monotonic() < console.deadline:
            ready, _, _ = select.select([reader], [], [], 0.1)
            if ready:
                data = os.read(reader, 4096)
                if not data:
                    break
                error += data
        os.close(reader)
        pattern = (re.escape(f"Exception EInOutError in module {MODULE} at ".encode()) +
                   b"[0-9A-F]{8}" + re.escape(b".\r\nInvalid numeric input.\r\n\r\n"))
        self.assertRegex(error, pattern, "standard error; " + console.what_it_saw())
        self.expect_screen(console, exact("Zadej a,b: 1e 2"), while_running=False)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
