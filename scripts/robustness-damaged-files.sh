#!/usr/bin/env bash
# Starts the real program in a temporary folder holding every runtime file, with one of them
# damaged or missing, and checks what it does against the intended behaviour:
#   texture  -> placeholder, one stderr line, keeps running
#   effect   -> empty effect, one stderr line, keeps running
#   sound    -> when it is played, the process ends with status 1..11 and one stderr line
#               (a damaged sound that is never played changes nothing)
#   database -> loads what is whole, one stderr line, keeps running, the file is left as it was
#               (a record cut short is kept, fresh-event values in its missing bytes)
#   no database -> empty list, no line
# Usage: robustness-damaged-files.sh [PENNUZZO_BINARY] [ASSET_DIR] [WRITE_DATABASE_HELPER]
#   defaults: build/pennuzzo build/assets build/tests/robustness/robustness_write_database
# Needs an X display; without DISPLAY it runs itself under scripts/with-xvfb.sh.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/with-xvfb.sh" bash "$0" "$@"; fi
binary=$(realpath "${1:-$root/build/pennuzzo}")
assets=$(realpath "${2:-$root/build/assets}")
write_database=$(realpath "${3:-$root/build/tests/robustness/robustness_write_database}")
export ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 PENNUZZO_REPORT_FIRST_FRAME=1
run_seconds=${ROBUSTNESS_RUN_SECONDS:-3}

failures=0
work=""
fail() { echo "  FAIL: $*"; failures=$((failures + 1)); }

new_folder() {
  work=$(mktemp -d /tmp/pennuzzo-damaged-XXXXXX)
  for f in "$assets"/*; do ln -s "$f" "$work/$(basename "$f")"; done
}

# Replaces a linked runtime file by a real file of the given bytes (stdin).
damage() { rm -f "$work/$1"; cat >"$work/$1"; }

# Runs the program in $work; sets status (exit status, or "running" when it was still up
# after run_seconds and ended by SIGTERM with status term_status), lines (its diagnostics).
run_program() {
  (cd "$work" && exec "$binary") 2>"$work/stderr.log" >/dev/null &
  local pid=$! waited=0
  status=""
  while [ $waited -lt $((run_seconds * 10)) ]; do
    if ! kill -0 $pid 2>/dev/null; then wait $pid; status=$?; break; fi
    sleep 0.1
    waited=$((waited + 1))
  done
  if [ -z "$status" ]; then
    grep -q 'first frame presented' "$work/stderr.log" || fail "no frame was presented"
    screenshot_magenta=$(magenta_pixels)
    kill -TERM $pid
    wait $pid
    term_status=$?
    status=running
  fi
  diagnostics=$(grep -v 'first frame presented' "$work/stderr.log" | grep -c . || true)
}

# Strongly magenta pixels in the centred 300 x 300 window (the placeholder's colour).
magenta_pixels() {
  local sw sh
  read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
  import -window root -crop "300x300+$(((sw - 300) / 2))+$(((sh - 300) / 2))" "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -fx 'r > 0.6 && g < 0.25 && b > 0.6 ? 1 : 0' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

show() {
  echo "  status: $status${term_status:+ (after SIGTERM: $term_status)}; diagnostic lines: $diagnostics"
  grep -v 'first frame presented' "$work/stderr.log" | sed 's/^/  stderr: /'
}

expect_runs() {  # expected diagnostic lines
  [ "$status" = running ] || fail "the program ended by itself with status $status"
  [ "${term_status:-}" = 0 ] || fail "SIGTERM ended it with status ${term_status:-?}, not 0"
  [ "$diagnostics" -eq "$1" ] || fail "$diagnostics diagnostic lines, expected $1"
}

expect_sound_exit() {  # file named in the line
  case "$status" in
    [1-9] | 10 | 11) ;;
    *) fail "status $status, expected an exit status from 1 to 11" ;;
  esac
  [ "$diagnostics" -eq 1 ] || fail "$diagnostics diagnostic lines, expected 1"
  grep -q "$1" "$work/stderr.log" || fail "the line does not name $1"
}

begin_case() {
  echo "case: $1"
  new_folder
  term_status=""
  screenshot_magenta=0
}
end_case() { show; rm -rf "$work"; }

begin_case "all runtime files whole (baseline)"
run_program; expect_runs 0
baseline_magenta=$screenshot_magenta
echo "  magenta pixels: $baseline_magenta"
end_case

begin_case "texture 'background' cut to 6 bytes"
head -c 6 "$assets/background" | damage background
run_program; expect_runs 1
grep -q 'background' "$work/stderr.log" || fail "the line does not name the texture"
echo "  magenta pixels: $screenshot_magenta (baseline $baseline_magenta)"
[ "${screenshot_magenta:-0}" -gt $((baseline_magenta + 1000)) ] || fail "no placeholder colour on screen"
end_case

begin_case "texture 'tree' missing"
rm "$work/tree"
run_program; expect_runs 1
grep -q 'tree' "$work/stderr.log" || fail "the line does not name the texture"
end_case

begin_case "texture 'font' with a header claiming 65536 x 65536 pixels"
{ printf '\x00\x00\x01\x00\x00\x00\x01\x00'; head -c 4096 /dev/zero; } | damage font
run_program; expect_runs 1
end_case

begin_case "effect 'sleep.vfx' replaced by text of another kind"
printf 'not an effect\n%.0s' {1..50} | damage sleep.vfx
run_program; expect_runs 1
grep -q 'sleep.vfx' "$work/stderr.log" || fail "the line does not name the effect"
end_case

begin_case "effect 'smoke.vfx' cut in the middle of its first texture"
head -c 600 "$assets/smoke.vfx" | damage smoke.vfx
run_program; expect_runs 1
grep -q 'smoke.vfx' "$work/stderr.log" || fail "the line does not name the effect"
end_case

begin_case "effect 'smoke.vfx' missing"
rm "$work/smoke.vfx"
run_program; expect_runs 1
end_case

begin_case "sound 'notify.wav' cut to its first 30 bytes, an appointment due now"
head -c 30 "$assets/notify.wav" | damage notify.wav
(cd "$work" && "$write_database" due)
run_program; expect_sound_exit notify.wav
end_case

begin_case "sound 'notify.wav' of random bytes, an appointment due now"
head -c 20000 /dev/urandom | damage notify.wav
(cd "$work" && "$write_database" due)
run_program; expect_sound_exit notify.wav
end_case

begin_case "sound 'notify.wav' missing, an appointment due now"
rm "$work/notify.wav"
(cd "$work" && "$write_database" due)
run_program; expect_sound_exit notify.wav
end_case

begin_case "sound 'laugh.wav' damaged but never played"
head -c 30 "$assets/laugh.wav" | damage laugh.wav
run_program; expect_runs 0
end_case

begin_case "database.bin: 5 events, the last one cut in half"
(cd "$work" && "$write_database" future 5)
truncate -s $((4 + 572 * 4 + 286)) "$work/database.bin"
before=$(sha256sum <"$work/database.bin")
run_program; expect_runs 1
grep -q 'loaded 5 events' "$work/stderr.log" || fail "did not load the 4 whole events and the cut one"
[ "$(sha256sum <"$work/database.bin")" = "$before" ] || fail "database.bin changed"
end_case

begin_case "database.bin: a count of 1000000 over 3 records"
(cd "$work" && "$write_database" future 3)
printf '\x40\x42\x0f\x00' | dd of="$work/database.bin" bs=1 seek=0 count=4 conv=notrunc status=none
before=$(sha256sum <"$work/database.bin")
run_program; expect_runs 1
grep -q 'loaded 3 events' "$work/stderr.log" || fail "did not load the 3 whole events"
[ "$(sha256sum <"$work/database.bin")" = "$before" ] || fail "database.bin changed"
end_case

begin_case "database.bin: a negative count"
(cd "$work" && "$write_database" future 2)
printf '\xff\xff\xff\xff' | dd of="$work/database.bin" bs=1 seek=0 count=4 conv=notrunc status=none
run_program; expect_runs 1
end_case

begin_case "database.bin: 3 bytes"
printf 'abc' >"$work/database.bin"
run_program; expect_runs 1
end_case

begin_case "database.bin is a folder"
mkdir "$work/database.bin"
run_program; expect_runs 1
end_case

begin_case "database.bin missing"
run_program; expect_runs 0
[ -e "$work/database.bin" ] && fail "a database.bin appeared without a save"
end_case

if [ $failures -eq 0 ]; then echo "damaged files: every case as intended"; else echo "damaged files: $failures failures"; fi
[ $failures -eq 0 ]
