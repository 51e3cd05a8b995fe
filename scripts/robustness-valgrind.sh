#!/usr/bin/env bash
# Runs the real program under valgrind's memcheck for SECONDS in a temporary folder holding
# every runtime file and a database.bin with events (one due now, so the watcher, its sound and
# the badge run), then ends it with SIGTERM. Reports from Mesa, X, GLUT and OpenAL internals
# are suppressed by tests/robustness/valgrind.supp, which names only their libraries; any
# error left is ours. Exit status 0 when memcheck reports no error and no definite leak.
# Usage: robustness-valgrind.sh [PENNUZZO_BINARY] [ASSET_DIR] [WRITE_DATABASE_HELPER] [SECONDS=40]
# Needs an X display; without DISPLAY it runs itself under scripts/with-xvfb.sh.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/with-xvfb.sh" bash "$0" "$@"; fi
binary=$(realpath "${1:-$root/build/pennuzzo}")
assets=$(realpath "${2:-$root/build/assets}")
write_database=$(realpath "${3:-$root/build/tests/robustness/robustness_write_database}")
seconds=${4:-40}
log=${ROBUSTNESS_VALGRIND_LOG:-$(mktemp /tmp/pennuzzo-valgrind-XXXXXX.log)}

work=$(mktemp -d /tmp/pennuzzo-valgrind-XXXXXX)
trap 'rm -rf "$work"' EXIT
for f in "$assets"/*; do ln -s "$f" "$work/$(basename "$f")"; done
(cd "$work" && "$write_database" future 4 && mv database.bin future.bin && "$write_database" due)

export ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 PENNUZZO_REPORT_FIRST_FRAME=1
(cd "$work" && exec valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite \
    --show-leak-kinds=definite --num-callers=40 --track-origins=yes --keep-debuginfo=yes \
    --suppressions="$root/tests/robustness/valgrind.supp" ${ROBUSTNESS_VALGRIND_FLAGS:-} \
    --log-file="$log" "$binary") 2>"$work/stderr.log" &
pid=$!
sleep "$seconds"
if ! kill -0 $pid 2>/dev/null; then
  wait $pid
  echo "valgrind: the program ended by itself with status $?" >&2
  cat "$work/stderr.log" >&2
  exit 1
fi
frames_seen=$(grep -c 'first frame presented' "$work/stderr.log")
kill -TERM $pid
wait $pid
status=$?

summary=$(grep 'ERROR SUMMARY' "$log" | tail -1)
definite=$(grep 'definitely lost:' "$log" | tail -1)
echo "valgrind: ran ${seconds}s, first frame presented: $([ "$frames_seen" -gt 0 ] && echo yes || echo no), exit status after SIGTERM $status"
echo "valgrind: ${summary#==*== }"
echo "valgrind: ${definite#==*== }"
echo "valgrind: full log $log"
errors=$(echo "$summary" | sed -E 's/.*ERROR SUMMARY: ([0-9]+) errors.*/\1/')
[ "$frames_seen" -gt 0 ] && [ "$status" -eq 0 ] && [ "${errors:-1}" -eq 0 ]
