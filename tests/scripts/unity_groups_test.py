#!/usr/bin/env python3
"""scripts/unity-groups: sources whose file-local names would meet in one
unit are put in different units."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GROUPS = os.path.join(REPO, "scripts", "unity-groups")


class UnitsKeepFileLocalNamesApart(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)

    def groups(self, files):
        paths = []
        for name, text in files.items():
            path = os.path.join(self.root, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            paths.append(path)
        out = subprocess.run([sys.executable, GROUPS, "8", *paths], check=True, capture_output=True, text=True).stdout
        return {os.path.basename(line.split("\t")[1]): line.split("\t")[0] for line in out.splitlines()}

    def test_sources_without_a_shared_name_share_a_unit(self):
        got = self.groups({"a.cpp": "namespace { int One() { return 1; } }\n",
                           "b.cpp": "namespace { int Two() { return 2; } }\n"})
        self.assertEqual(got["a.cpp"], got["b.cpp"])
        self.assertNotEqual(got["a.cpp"], "-")

    def test_an_enumerator_of_one_source_keeps_apart_a_source_of_that_name(self):
        cases = {
            "enumerators": "namespace { enum TSide { sdLeft, sdBottom }; }\n",
            "enumerator and function": "namespace { int sdBottom() { return 0; } }\n",
            "enumerator and unnamed enum": "namespace { enum : int { sdTop, sdBottom = 4 }; }\n",
        }
        for what, other in cases.items():
            with self.subTest(what):
                got = self.groups({"a.cpp": "namespace {\nenum TAxisSide {\n    sdBottom,  // below\n    sdRight\n};\n}\n",
                                   "b.cpp": other})
                self.assertTrue(got["a.cpp"] == "-" or got["a.cpp"] != got["b.cpp"], got)


if __name__ == "__main__":
    unittest.main()
