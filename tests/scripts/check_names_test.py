#!/usr/bin/env python3
"""scripts/check-names on a small tree and build of its own: it finds the
names that differ from .clang-tidy, keeps what it found for each translation
unit in the build folder, and checks a unit again only when a file the unit
read has changed."""
import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes_test import REPO, build, load, write  # noqa: E402

NAMES = load("check-names")

FILES = {
    "olap/engine/Limits.h": "#pragma once\nconstexpr int MaxDepth = 3;\n",
    "olap/engine/Cube.cpp": '#include "olap/engine/Limits.h"\nint CubeDepth(int Depth) { return Depth; }\n',
    "olap/mdx/Query.cpp": "int QuerySize(int size) { return size; }\n",
}
TARGETS = {"cb_olap": ("olap", ["olap/engine/Cube.cpp", "olap/mdx/Query.cpp"], [])}
CONSTANT = "olap/engine/Limits.h:2:15: warning: invalid case style for constexpr variable 'MaxDepth'"
PARAMETER = "olap/engine/Cube.cpp:2:19: warning: invalid case style for parameter 'Depth'"


class NamesOfASmallBuild(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        write(self.root, FILES)
        shutil.copy(os.path.join(REPO, ".clang-tidy"), self.root)
        self.out = self.make()
        os.environ["JOBS"] = "2"

    def make(self):
        out = build(self.root, TARGETS)
        with open(os.path.join(out, "compile_commands.json"), "w") as fh:
            subprocess.run(["ninja", "-C", out, "-t", "compdb", "cxx"], stdout=fh, check=True)
        return out

    def check(self, checked):
        """(exit code, what it printed to stderr); checked: how many units it should check again."""
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(out):
            code = NAMES.main(["check-names", self.out, self.root])
        self.assertIn(f"check-names: {checked} of 2 translation units checked", out.getvalue())
        return code, err.getvalue()

    def test_names_are_found_then_kept_until_a_file_changes(self):
        code, err = self.check(2)
        self.assertEqual(code, 1, err)
        self.assertIn(CONSTANT, err)
        self.assertIn(PARAMETER, err)
        # Kept: nothing is checked again, the same names are refused.
        self.assertEqual(self.check(0), (1, err))
        self.assertEqual(len(os.listdir(os.path.join(self.out, "check-names"))), 2)
        # A header fixed but not built yet: the unit that reads it is checked, and not kept.
        write(self.root, {"olap/engine/Limits.h": "#pragma once\nconstexpr int kMaxDepth = 3;\n"})
        for _ in range(2):
            code, err = self.check(1)
            self.assertEqual(code, 1, err)
            self.assertNotIn(CONSTANT, err)
            self.assertIn(PARAMETER, err)
        # Built: kept under its new key, and the entry of the old key goes.
        self.make()
        self.assertEqual(self.check(1)[0], 1)
        self.assertEqual(self.check(0)[0], 1)
        write(self.root, {"olap/engine/Cube.cpp": FILES["olap/engine/Cube.cpp"].replace("(int Depth) { return Depth",
                                                                                      "(int depth) { return depth")})
        self.make()
        self.assertEqual(self.check(1), (0, ""))
        self.assertEqual(len(os.listdir(os.path.join(self.out, "check-names"))), 2)


if __name__ == "__main__":
    unittest.main()
