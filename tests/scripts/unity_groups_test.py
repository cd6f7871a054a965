#!/usr/bin/env python3
"""scripts/unity-groups: sources whose file-local names would meet in one
unit are put in different units."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GROUPS = os.path.join(REPO, "scripts", "unity-groups")


class SourcesInAFolder(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)

    def run_groups(self, files, *options):
        """The script's lines for the sources files names (name: text), written into a folder of their own."""
        paths = []
        for name, text in files.items():
            path = os.path.join(self.root, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            paths.append(path)
        return subprocess.run([sys.executable, GROUPS, *options, "8", *paths], check=True, capture_output=True,
                              text=True).stdout


class UnitsKeepFileLocalNamesApart(SourcesInAFolder):
    def groups(self, files):
        out = self.run_groups(files)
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


class WrittenUnitsKeepEachTestSourceInItsOwnNamespace(SourcesInAFolder):
    def units(self, files):
        out = self.run_groups(files, "--out", self.root, "--name", "test_x")
        return {os.path.basename(line.split("\t")[1]): line.split("\t") for line in out.splitlines()}

    def test_test_sources_with_one_helper_name_share_a_written_unit_that_compiles(self):
        helper = '#include "Shared.h"\nnamespace {\nint Helper() { return %d; }\n}\nusing namespace shared;\nint Use%s() { return Helper() + Value(); }\n'
        with open(os.path.join(self.root, "Shared.h"), "w", encoding="utf-8") as f:
            f.write("#pragma once\nnamespace shared {\ninline int Value() { return 3; }\n}\n")
        got = self.units({"ATest.cpp": helper % (1, "A"), "BTest.cpp": helper % (2, "B")})
        self.assertEqual(got["ATest.cpp"][0], "=")
        self.assertEqual(got["ATest.cpp"][2], got["BTest.cpp"][2])
        compiler = shutil.which("c++") or shutil.which("g++")
        if compiler:
            run = subprocess.run([compiler, "-fsyntax-only", "-Werror", got["ATest.cpp"][2]], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)

    def test_sources_that_must_stay_where_they_are_keep_the_plain_units(self):
        cases = {
            "a moc class": "#include <QObject>\nclass TQ : public QObject { Q_OBJECT };\n",
            "a named namespace reopened": "namespace cb::chart { int PrintTo(int) { return 0; } }\n",
            "an include under a condition": "#ifdef X\n#include <vector>\n#endif\nint F() { return 0; }\n",
            "its own name named from the global namespace": "namespace { int Own() { return 0; } }\n"
                                                            "int F() { return ::Own(); }\n",
            "not a test source": "int G() { return 0; }\n",
        }
        for what, text in cases.items():
            with self.subTest(what):
                name = "Support.cpp" if what == "not a test source" else "CTest.cpp"
                got = self.units({name: text, "DTest.cpp": "int D() { return 0; }\n"})
                self.assertNotEqual(got[name][0], "=", got)
                for unit in glob.glob(os.path.join(self.root, "*.cxx")):
                    os.remove(unit)


if __name__ == "__main__":
    unittest.main()
