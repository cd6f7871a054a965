#!/usr/bin/env python3
"""The grid's row store built as the fuzz build builds it (clang with the
address checker) tells the checker about its blocks as the GCC build does:
a row freed inside a block that still lives reads as freed, so a fuzzer
sees a use after free of a grid row."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

PROGRAM = r"""
#include "grid/util/RowAllocator.h"
#include <sanitizer/asan_interface.h>
#include <cstdio>
int main() {
    using namespace cb::grid;
    TRowBulkScope bulk;
    void* freed = rowstore::Allocate(64, 8);
    void* kept = rowstore::Allocate(64, 8);  // keeps the block alive
    if (rowstore::BlockCount() == 0) { std::puts("no block"); return 2; }
    const bool handedOut = __asan_address_is_poisoned(kept);
    rowstore::Deallocate(freed, 64, 8);
    const bool checked = __asan_address_is_poisoned(freed);
    rowstore::Deallocate(kept, 64, 8);
    std::printf("%s %s\n", handedOut ? "poisoned" : "open", checked ? "poisoned" : "open");
    return 0;
}
"""


@unittest.skipUnless(shutil.which("clang++"), "no clang++")
class ClangAddressChecks(unittest.TestCase):
    def test_a_freed_row_in_a_living_block_reads_as_freed(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "rows.cpp")
            with open(src, "w") as f:
                f.write(PROGRAM)
            exe = os.path.join(tmp, "rows")
            subprocess.run(["clang++", "-std=c++20", "-O1", "-fsanitize=address", "-I", ROOT, src,
                            os.path.join(ROOT, "grid/util/RowAllocator.cpp"), "-o", exe],
                           check=True, capture_output=True, text=True)
            env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
            r = subprocess.run([exe], capture_output=True, text=True, env=env)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertEqual(r.stdout.split(), ["open", "poisoned"])


if __name__ == "__main__":
    unittest.main()
