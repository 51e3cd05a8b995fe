#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each, from a copy of its seed corpus.
# Fails when a target finds a crash (its status is non-zero). Usage: run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build_dir=$(cd "$1" && pwd)
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
found=0
for target in "$build_dir"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  corpus_src="$root/tests/fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  cp -r "$corpus_src"/. "$work/corpus/" 2>/dev/null || mkdir -p "$work/corpus"
  echo "fuzzing $name for ${seconds}s"
  status=0
  (cd "$work" && ALSOFT_DRIVERS=null "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -print_final_stats=1 corpus >"$work/log" 2>&1) || status=$?
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY' "$work/log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/log" >&2
    echo "fuzz target $name failed (status $status); its work folder is kept: $work" >&2
    exit 1
  fi
  rm -rf "$work"
done
[ "$found" -eq 1 ] || { echo "run-fuzzers: no fuzz targets in $build_dir/tests/fuzz" >&2; exit 1; }
