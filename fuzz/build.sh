#!/bin/sh
# Builds every fuzz target (fuzz/fuzz_*.cpp, see fuzz/CMakeLists.txt) as a
# libFuzzer program: clang, AddressSanitizer and UBSan, the project's
# libraries built for coverage, through CMake.
#   fuzz/build.sh [builddir]     default build-fuzz; JOBS jobs (default 3)
# The programs land in BUILDDIR/fuzz/; fuzz/run.sh runs them. By hand:
#   build-fuzz/fuzz/fuzz_mdx corpus_mdx fuzz/seeds/mdx -max_total_time=600 -rss_limit_mb=2048 -timeout=5
# The test build (scripts/test) builds the same targets with GCC and replays
# their seeds as tests (label fuzz), so a target that no longer builds or
# whose seeds crash is noticed there.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build-fuzz}
cmake -S "$src" -B "$out" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g" \
  -DCB_SANITIZE=ON -DCB_BUILD_TESTS=OFF -DCB_BUILD_FUZZ=ON -DCB_FUZZ_ENGINE=libfuzzer >/dev/null
cmake --build "$out" --target cb_fuzz -j"${JOBS:-3}"
find "$out/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort
