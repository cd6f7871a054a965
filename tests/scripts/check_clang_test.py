#!/usr/bin/env python3
"""scripts/check-clang on a small tree of its own: it refuses a source that
clang reads otherwise than GCC (a vector sized by a cast call, which clang
takes for a function declaration), names it, passes the others and leaves
the tests out."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-clang")

TREE = {
    "chart/Good.h": "int Count();\n",
    "chart/Good.cpp": "#include \"chart/Good.h\"\n#include <vector>\nvoid f() { std::vector<int> v(static_cast<unsigned>(Count())); }\n",
    "chart/Parsed.cpp": "#include <cstddef>\n#include <vector>\nstruct D { static int count(); };\n"
                        "void f() { std::vector<int> v(std::size_t(D::count())); (void)v; }\n",
    "tests/Broken.cpp": "this is no C++\n",
}


class CheckClang(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        os.makedirs(os.path.join(self.root, "scripts"))
        shutil.copy(SCRIPT, os.path.join(self.root, "scripts", "check-clang"))
        build = os.path.join(self.root, "build")
        os.makedirs(build)
        entries = []
        for rel, text in TREE.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
            if not rel.endswith(".cpp"):
                continue
            entries.append({"directory": build, "file": path,
                            "command": f"/usr/bin/c++ -std=c++20 -I{self.root} -Wall -MD -MT x.o -MF x.o.d -o x.o -c {path}"})
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(entries, f)
        with open(os.path.join(build, "compile_commands.json")) as f:
            self.assertEqual(len(json.load(f)), 3)

    def run_check(self, *files):
        return subprocess.run([sys.executable, os.path.join(self.root, "scripts", "check-clang"),
                               "--build", os.path.join(self.root, "build"), "--jobs", "2", *files],
                              capture_output=True, text=True)

    def test_refuses_what_clang_reads_otherwise(self):
        r = self.run_check()
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("chart/Parsed.cpp: clang refuses it", r.stderr)
        self.assertIn("parameter declarator cannot be qualified", r.stderr)
        self.assertNotIn("Good.cpp", r.stderr)
        self.assertNotIn("Broken.cpp", r.stderr)
        self.assertIn("2 sources, 1 refused", r.stdout)
        # GCC takes the same source.
        gcc = subprocess.run(["c++", "-std=c++20", "-fsyntax-only", os.path.join(self.root, "chart/Parsed.cpp")],
                             capture_output=True, text=True)
        self.assertEqual(gcc.returncode, 0, gcc.stderr)

    def test_passes_sources_clang_takes(self):
        r = self.run_check(os.path.join(self.root, "chart/Good.cpp"))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("1 sources, 0 refused", r.stdout)

    def test_reads_a_source_without_gccs_precompiled_header(self):
        # The libraries' build puts GCC's precompiled header first; clang
        # cannot read it, and checks the source with its own includes alone.
        build = os.path.join(self.root, "build")
        header = os.path.join(build, "cmake_pch.hxx")
        with open(header, "w") as f:
            f.write("#include <vector>\n")
        gch = subprocess.run(["c++", "-std=c++20", "-x", "c++-header", header, "-o", header + ".gch"],
                             capture_output=True, text=True)
        self.assertEqual(gch.returncode, 0, gch.stderr)
        path = os.path.join(self.root, "chart/Good.cpp")
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump([{"directory": build, "file": path,
                        "command": f"/usr/bin/c++ -std=c++20 -I{self.root} -Winvalid-pch -include {header} "
                                   f"-o x.o -c {path}"}], f)
        r = self.run_check()
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("1 sources, 0 refused", r.stdout)

    def test_checks_only_what_changed_since_the_last_whole_check(self):
        good = os.path.join(self.root, "chart/Good.cpp")
        listed = os.path.join(self.root, "scripts/clang-checked")
        r = self.run_check("--since", listed, "--record", listed, good)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("0 of 1 sources unchanged", r.stdout)
        self.assertIn("chart/Good.cpp", open(listed).read())
        r = self.run_check("--since", listed, good)
        self.assertIn("1 of 1 sources unchanged", r.stdout)
        self.assertIn("0 sources, 0 refused", r.stdout)
        # A header it includes changes: the source is checked again.
        with open(os.path.join(self.root, "chart/Good.h"), "a") as f:
            f.write("int Other();\n")
        r = self.run_check("--since", listed, good)
        self.assertIn("0 of 1 sources unchanged", r.stdout)
        self.assertIn("1 sources, 0 refused", r.stdout)
        # A refused source is never recorded, and what was recorded stays.
        before = open(listed).read()
        r = self.run_check("--since", listed, "--record", listed)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(open(listed).read(), before)

    def test_without_a_build_says_so(self):
        r = subprocess.run([sys.executable, os.path.join(self.root, "scripts", "check-clang"), "--build",
                            os.path.join(self.root, "none")], capture_output=True, text=True)
        self.assertEqual(r.returncode, 2)
        self.assertIn("no compile_commands.json", r.stderr)


if __name__ == "__main__":
    unittest.main()
