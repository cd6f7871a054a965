#!/bin/sh
# Fuzzes the targets fuzz/build.sh built, each for SECONDS (default 600), at
# most JOBS (default 3) at a time, each on a corpus of its own that starts
# from its seeds:
#   fuzz/run.sh [-t SECONDS] [-b BUILDDIR] [NAME...]    every target without names
# NAME is a target without "fuzz_" (mdx, gif, ...); fuzz/NAME.dict, when
# there is one, is its dictionary. Per target, in BUILDDIR
# (default build-fuzz): corpus/NAME/ the corpus, findings/NAME/ what it found
# (crash-*, leak-*, timeout-*, oom-*), logs/NAME.log the run. A finding goes
# into fuzz/seeds/NAME/ as a regression case once it is mended.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=600
out=$src/build-fuzz
while getopts t:b: o; do
  case $o in
    t) seconds=$OPTARG ;;
    b) out=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -eq 0 ]; then
  set -- $(cd "$src/fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
fi
mkdir -p "$out/corpus" "$out/findings" "$out/logs"
for name in "$@"; do
  [ -x "$out/fuzz/fuzz_$name" ] || { echo "no $out/fuzz/fuzz_$name: run fuzz/build.sh" >&2; exit 2; }
  mkdir -p "$out/corpus/$name" "$out/findings/$name"
done
export out src seconds
printf '%s\n' "$@" | xargs -P "${JOBS:-3}" -I{} sh -c '
  name={}
  dict=
  if [ -f "$src/fuzz/$name.dict" ]; then dict="-dict=$src/fuzz/$name.dict"; fi
  if "$out/fuzz/fuzz_$name" "$out/corpus/$name" "$src/fuzz/seeds/$name" $dict -max_total_time="$seconds" \
       -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$out/findings/$name/" \
       >"$out/logs/$name.log" 2>&1; then
    echo "$name: nothing found ($(grep -m1 -o "stat::number_of_executed_units: *[0-9]*" "$out/logs/$name.log" | grep -o "[0-9]*$") runs)"
  else
    echo "$name: FOUND something, see $out/logs/$name.log and $out/findings/$name/"
  fi'
