#!/usr/bin/env python3
"""scripts/leak-tracer-retry: a test program whose tests passed and whose only
fault was LeakSanitizer's tracer crashing at exit runs once more; a failed
test, a leak report, a sanitizer error or a crash of the program keeps its
failure and runs once. The program here is a small shell script that says
what a sanitized test program says and counts its runs."""
import os
import subprocess
import tempfile
import textwrap
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RETRY = os.path.join(REPO, "scripts", "leak-tracer-retry")

PASSED = "[==========] 3 tests from 1 test suite ran.\n[  PASSED  ] 3 tests.\n"
TRACER = ("Tracer caught signal 11: addr=0x52c8 pc=0x7f36e38e80f0 sp=0x7f36dc4edd10\n"
          "==905==LeakSanitizer has encountered a fatal error.\n"
          "==905==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)\n")
LEAK = ("==77==ERROR: LeakSanitizer: detected memory leaks\n"
        "Direct leak of 16 byte(s) in 1 object(s) allocated from:\n")
FAILED = "[  FAILED  ] Suite.Case\n"
SEGV = "==12==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000\n"


class LeakTracerRetry(unittest.TestCase):
    def run_fake(self, first, first_status, later="", later_status=0):
        """Runs the script over a program that prints first and exits with
        first_status on its first run, later and later_status after; answers
        the exit status, the output and the number of runs."""
        with tempfile.TemporaryDirectory() as tmp:
            count = os.path.join(tmp, "runs")
            program = os.path.join(tmp, "fake_test")
            outputs = [(first, first_status), (later, later_status)]
            for i, (text, _) in enumerate(outputs):
                with open(os.path.join(tmp, f"out{i}"), "w") as f:
                    f.write(text)
            with open(program, "w") as f:
                f.write(textwrap.dedent(f"""\
                    #!/bin/sh
                    n=$(cat {count} 2>/dev/null || echo 0)
                    echo $((n + 1)) > {count}
                    if [ "$n" = 0 ]; then cat {tmp}/out0; exit {first_status}; fi
                    cat {tmp}/out1; exit {later_status}
                    """))
            os.chmod(program, 0o755)
            r = subprocess.run([RETRY, program, "--gtest_filter=Suite.*"], capture_output=True, text=True)
            with open(count) as f:
                return r.returncode, r.stdout, int(f.read())

    def test_a_tracer_crash_after_passing_tests_runs_them_once_more(self):
        for later, status in [(PASSED, 0), (PASSED + TRACER, 1), (PASSED + LEAK, 1)]:
            code, out, runs = self.run_fake(PASSED + TRACER, 1, later, status)
            self.assertEqual(runs, 2, out)
            self.assertEqual(code, status, out)
            self.assertIn("running them once more", out)
            self.assertIn("[  PASSED  ] 3 tests.", out)

    def test_other_failures_run_once_and_keep_their_status(self):
        cases = {
            "a failed test beside the tracer crash": (FAILED + TRACER, 1),
            "a leak report": (PASSED + LEAK, 1),
            "a sanitizer error": (SEGV + TRACER, 1),
            "a crash of the program": ("Segmentation fault\n", 139),
            "a plain failure": (PASSED, 3),
        }
        for what, (text, status) in cases.items():
            code, out, runs = self.run_fake(text, status, PASSED, 0)
            self.assertEqual((code, runs), (status, 1), what + ":\n" + out)
            self.assertNotIn("once more", out, what)

    def test_a_passing_program_runs_once_with_its_arguments(self):
        code, out, runs = self.run_fake(PASSED, 0)
        self.assertEqual((code, runs), (0, 1))
        self.assertEqual(out, PASSED)


if __name__ == "__main__":
    unittest.main()
