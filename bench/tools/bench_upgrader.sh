#!/usr/bin/env bash
# The upgrade program (cubebrowser-upgrader) putting a set in place, beside
# its floor: sha256sum reading every byte the upgrade program reads (each
# download and each old file, once). Each run starts from a fresh copy of
# the set, made outside the timing. Two sets: a program's (a 40 MiB program
# and 11 files of 2 MiB, each over an old one) and 4097 small files (one in
# 64 over an old one). Prints wall seconds as min / median / max of RUNS
# runs (default 9) and the load.
#   bench_upgrader [RUNS]
set -euo pipefail
upgrader=${CB_UPGRADER:-@CB_BIN_DIR@/cubebrowser-upgrader}
runs=${1:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_program_set() {
  local dir=$1
  mkdir -p "$dir"
  head -c $((40 << 20)) /dev/urandom >"$dir/cubebrowser.uTMP"
  head -c $((40 << 20)) /dev/urandom >"$dir/cubebrowser"
  for i in $(seq 1 11); do
    head -c $((2 << 20)) /dev/urandom >"$dir/file$i.dat.uTMP"
    head -c $((2 << 20)) /dev/urandom >"$dir/file$i.dat"
  done
}

make_small_set() {
  local dir=$1
  mkdir -p "$dir"
  (cd "$dir" && for i in $(seq 0 4096); do
    printf 'new %d' "$i" >"f$i.uTMP"
    if ((i % 64 == 0)); then printf 'old %d' "$i" >"f$i"; fi
  done)
}

now() { date +%s.%N; }

# min / median / max of the numbers on standard input
spread() { sort -g | awk '{a[NR]=$1} END {printf "%.3f / %.3f / %.3f s", a[1], a[int((NR+1)/2)], a[NR]}'; }

measure() {
  local name=$1 template=$2 upgrader_times floor_times
  upgrader_times=$(mktemp) floor_times=$(mktemp)
  for _ in $(seq "$runs"); do
    rm -rf "$work/run" && cp -a "$template" "$work/run"
    local t0 t1
    t0=$(now)
    "$upgrader" "$work/run/cubebrowser" "+ 0" 2>/dev/null
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }' >>"$upgrader_times"
    rm -rf "$work/run" && cp -a "$template" "$work/run"
    t0=$(now)
    (cd "$work/run" && find . -type f -print0 | xargs -0 sha256sum >/dev/null)
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }' >>"$floor_times"
  done
  printf '%-34s upgrade %s   floor (sha256sum) %s\n' "$name" "$(spread <"$upgrader_times")" "$(spread <"$floor_times")"
  rm -f "$upgrader_times" "$floor_times"
}

make_program_set "$work/program"
make_small_set "$work/small"
echo "bench_upgrader: $runs runs each, load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
measure "program set (12 files, 62 MiB)" "$work/program"
measure "4097 small files" "$work/small"
