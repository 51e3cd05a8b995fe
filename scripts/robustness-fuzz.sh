#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build in parallel for SECONDS each, starting from a
# copy of its seed corpus, and prints each one's executions and findings. Crashing inputs are
# kept in LOG_DIR/<target>/ (crash-*, leak-*, oom-*, timeout-*).
# Usage: robustness-fuzz.sh [BUILD_DIR] [SECONDS] [LOG_DIR] [TARGET...]
#   defaults: build-fuzz 600 $(mktemp -d), every fuzz_* target of the build
# Build first: CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPENNUZZO_FUZZ=ON -DPENNUZZO_BENCH=OFF
#              cmake --build build-fuzz --target <fuzz_* targets>
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build-fuzz}" && pwd)
seconds=${2:-600}
log_dir=${3:-$(mktemp -d)}
mkdir -p "$log_dir"
shift $(($# < 3 ? $# : 3))
only=" $* "

pids=()
names=()
for target in "$build_dir"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || continue
  work="$log_dir/$name"
  mkdir -p "$work/corpus"
  cp -r "$root/tests/fuzz/corpus/${name#fuzz_}"/. "$work/corpus"/ 2>/dev/null || true
  (cd "$work" && ALSOFT_DRIVERS=null "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" corpus >"$work/log" 2>&1) &
  pids+=($!)
  names+=("$name")
done
[ ${#pids[@]} -gt 0 ] || { echo "robustness-fuzz: no fuzz target in $build_dir/tests/fuzz" >&2; exit 1; }
echo "fuzzing ${names[*]} for ${seconds}s each, logs in $log_dir"

failed=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}"
  status=$?
  name=${names[$i]}
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log_dir/$name/log" | awk '{print $2}')
  corpus=$(ls "$log_dir/$name/corpus" | wc -l)
  findings=$(ls "$log_dir/$name" | grep -cE '^(crash|leak|oom|timeout|slow-unit)-' || true)
  echo "$name: status $status, executions ${execs:-?}, corpus $corpus files, findings $findings"
  [ "$status" -eq 0 ] && [ "$findings" -eq 0 ] || failed=1
done
exit $failed
