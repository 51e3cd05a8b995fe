#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each, from a copy of its seed corpus.
# Usage: run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build_dir=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
for target in "$build_dir"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus_src="$root/tests/fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  cp -r "$corpus_src"/. "$work"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  (cd "$work" && ALSOFT_DRIVERS=null "$OLDPWD/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -print_final_stats=1 "$work" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY' || true)
  status=${PIPESTATUS[0]}
  rm -rf "$work"
  [ "$status" -eq 0 ] || { echo "fuzz target $name failed" >&2; exit 1; }
done
