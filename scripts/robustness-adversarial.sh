#!/usr/bin/env bash
# The adversarial cases against the calendar file, odd runtime files, hostile settings and
# signals, each run on the real program in a temporary folder holding every runtime file.
# Prints one table row per case: what was done, what is expected, what was seen, and whether
# it held; the exit status is the number of cases that did not hold.
# Usage: robustness-adversarial.sh [PENNUZZO_BINARY] [ASSET_DIR] [WRITE_DATABASE_HELPER]
#   defaults: build/pennuzzo build/assets build/tests/robustness/robustness_write_database
# Needs an X display; without DISPLAY it runs itself under scripts/with-xvfb.sh. Needs
# xdotool, ImageMagick (import, convert), and for the read-only folder either a normal user
# or root with setpriv (the program then runs as nobody).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/with-xvfb.sh" bash "$0" "$@"; fi
binary=$(realpath "${1:-$root/build/pennuzzo}")
assets=$(realpath "${2:-$root/build/assets}")
write_database=$(realpath "${3:-$root/build/tests/robustness/robustness_write_database}")
# Desktop notifications have tests of their own on a private bus; here an event made by the
# clicks falls due at once, and a missing bus would add its line to every count.
export ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 PENNUZZO_REPORT_FIRST_FRAME=1 PENNUZZO_NOTIFICATIONS=0
run_seconds=${ROBUSTNESS_RUN_SECONDS:-3}
record=572

failures=0
work=""
seen=""
ok=yes
pid=""

new_folder() {
  work=$(mktemp -d /tmp/pennuzzo-adversarial-XXXXXX)
  chmod 755 "$work"
  for f in "$assets"/*; do ln -s "$f" "$work/$(basename "$f")"; done
}
replace_asset() { rm -f "$work/$1"; }  # the folder's link goes; the case puts its own file there
note() { seen="${seen:+$seen; }$*"; }
miss() { ok=no; note "NOT: $*"; }

# Starts the program in $work (extra words: a wrapper such as "setpriv ..."); waits for its
# first frame (first_frame_s, or "none" when it ended or took over 30 s).
start_program() {
  local started now
  started=$(date +%s.%N)
  (cd "$work" && exec "$@" "$binary") 2>"$work/stderr.log" >/dev/null &
  pid=$!
  first_frame_s=none
  for _ in $(seq 1 600); do
    if grep -q 'first frame presented' "$work/stderr.log" 2>/dev/null; then
      now=$(date +%s.%N)
      first_frame_s=$(awk -v a="$started" -v b="$now" 'BEGIN { printf "%.2f", b - a }')
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
}
# Waits up to $1 seconds for the program to end by itself; sets status ("running" if not).
wait_end() {
  status=running
  for _ in $(seq 1 $(($1 * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; return; fi
    sleep 0.05
  done
}
stop_with() {  # signal; sets status
  kill -"$1" "$pid" 2>/dev/null
  wait_end 10
  [ "$status" = running ] && { kill -KILL "$pid"; wait "$pid"; status=killed; }
}
lines() { grep -v 'first frame presented' "$work/stderr.log" | grep -c . || true; }
said() { grep -q -- "$1" "$work/stderr.log"; }
peak_rss_kib() { awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null; }
cpu_percent_over() {  # seconds
  local a b
  a=$(cpu_ticks); sleep "$1"; b=$(cpu_ticks)
  echo $(((b - a) * 100 / $(getconf CLK_TCK) / $1))
}
window_id() { xdotool search --name "Pennuzzo Assistant" 2>/dev/null | head -1; }
# A click at a point of the 512-unit screen space, as a user's: motion there, then the button.
click_at() {  # sx sy
  local win; win=$(window_id)
  xdotool mousemove --window "$win" $(($1 * 300 / 512)) $(((512 - $2) * 300 / 512)); sleep 0.3
  xdotool click 1; sleep 0.5
}
# One save as a user makes it: the calendar, add, confirm, back to the owl.
save_by_clicks() {
  click_at 44 465   # "pianifica un nuovo evento"
  click_at 447 436  # add: a new event in the editor
  click_at 476 436  # confirm: saves
  click_at 485 486  # close the list
}
# Strongly red pixels where the save notice is drawn (above the clock line, bottom right).
notice_pixels() {
  local sw sh x y
  read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
  x=$(((sw - 300) / 2)); y=$(((sh - 300) / 2))
  import -window root -crop "140x16+$((x + 154))+$((y + 266))" "$work/notice.png" 2>/dev/null
  convert "$work/notice.png" -fx 'r > 0.7 && g < 0.35 && b < 0.35 ? 1 : 0' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
runs_and_ends_cleanly() {  # expected diagnostic lines
  [ "$first_frame_s" = none ] && miss "no first frame"
  sleep "$run_seconds"
  kill -0 "$pid" 2>/dev/null || miss "ended by itself"
  local n; n=$(lines)
  stop_with TERM
  [ "$status" = 0 ] || miss "SIGTERM gave status $status"
  [ "$n" -eq "$1" ] || miss "$n diagnostic lines, expected $1"
}

echo "| Case | Expected | Seen | Held |"
echo "|---|---|---|---|"
row() {  # case, expected
  local first_line
  first_line=$(grep -v 'first frame presented' "$work/stderr.log" 2>/dev/null | head -1 | sed 's/|/\\|/g' | cut -c1-150)
  [ -n "$first_line" ] && note "stderr: \`$first_line\`"
  echo "| $1 | $2 | $seen | $ok |"
  [ "$ok" = yes ] || failures=$((failures + 1))
  rm -rf "$work"
  seen=""; ok=yes
}

# ---- Odd files in place of runtime files
for item in "database.bin" "tree" "sleep.vfx"; do
  new_folder; replace_asset "$item"; mkfifo "$work/$item"
  start_program
  note "first frame after ${first_frame_s} s"
  said "FIFO" || miss "no line naming the FIFO"
  runs_and_ends_cleanly 1
  row "\`$item\` is a FIFO" "first frame at once, one line, runs, SIGTERM 0"
done

new_folder; (cd "$work" && "$write_database" due); replace_asset notify.wav; mkfifo "$work/notify.wav"
start_program; wait_end 10
note "status $status"
[ "$status" = 1 ] || miss "status $status, expected 1"
row "\`notify.wav\` is a FIFO, an appointment due now" "ends at once with status 1, one line"

# ---- Bounds
new_folder
printf '\xff\xff\xff\x7f' >"$work/database.bin"; truncate -s 2G "$work/database.bin"
start_program
note "first frame after ${first_frame_s} s, peak RSS $(peak_rss_kib) KiB"
said "more than 100000 records" || miss "no line about the bound"
said "loaded 100000 events" || miss "not 100000 events"
runs_and_ends_cleanly 1
row "sparse 2 GiB \`database.bin\`, count 2^31-1" "at most 100000 events, one line"

new_folder; replace_asset font
printf '\x00\x00\x01\x00\x00\x10\x00\x00' >"$work/font"; truncate -s $((8 + 65536 * 4096 * 4)) "$work/font"
start_program
note "first frame after ${first_frame_s} s, peak RSS $(peak_rss_kib) KiB"
said "exceeds the graphics limit" || miss "no line about the limit"
runs_and_ends_cleanly 1
row "\`font\` header 65536 x 4096 over 1 GiB (sparse)" "refused before its body is read, one line"

new_folder; replace_asset smoke.vfx
sed 's/particles_limit:.*/particles_limit: 1000000000/' "$assets/smoke.vfx" >"$work/smoke.vfx"
start_program
said "particles_limit" || miss "no line naming particles_limit"
runs_and_ends_cleanly 1
row "\`smoke.vfx\` asking for 10^9 particles" "kept within its bounds with one line, runs"

# ---- Settings
new_folder; start_program; sleep 1
baseline_cpu=$(cpu_percent_over 3)
baseline_notice=$(notice_pixels)
note "first frame after ${first_frame_s} s, peak RSS $(peak_rss_kib) KiB, CPU ${baseline_cpu} %, notice pixels ${baseline_notice}"
runs_and_ends_cleanly 0
row "baseline: every file whole, no settings" "no line"

for setting in "PENNUZZO_FPS=abc" "PENNUZZO_FPS=" "PENNUZZO_FPS=-5" "PENNUZZO_FPS=nan" "PENNUZZO_FPS=1e-12" \
  "PENNUZZO_FPS=0.001" "PENNUZZO_FPS=100000" "PENNUZZO_CALM_FPS=nan" "PENNUZZO_CALM_FPS=500 PENNUZZO_FPS=20"; do
  new_folder
  # shellcheck disable=SC2086  # a case may set two variables
  start_program env $setting
  sleep 1
  cpu=$(cpu_percent_over 3)
  note "CPU ${cpu} % (baseline ${baseline_cpu} %)"
  said "${setting%%=*}" || miss "no line naming ${setting%%=*}"
  [ "$cpu" -le $((baseline_cpu * 3 + 10)) ] || miss "CPU ${cpu} % against ${baseline_cpu} %"
  runs_and_ends_cleanly 1
  row "\`$setting\`" "one line naming it, paced"
done

# ---- Signals and the window
new_folder; replace_asset tree
mkfifo "$work/pipe"; exec 4<>"$work/pipe"   # a reader for the moment the program opens it
(cd "$work" && exec "$binary" 2>"$work/pipe" 4<&- >/dev/null) &
pid=$!
exec 4<&-                                   # and then none: every diagnostic meets EPIPE
sleep "$run_seconds"
if kill -0 "$pid" 2>/dev/null; then note "running after ${run_seconds} s"; else miss "gone"; fi
stop_with TERM
note "SIGTERM: status $status"
[ "$status" = 0 ] || miss "status $status"
touch "$work/stderr.log"
row "stderr a closed pipe, \`tree\` missing (a line at start)" "keeps running (SIGPIPE ignored)"

new_folder; (cd "$work" && "$write_database" future 3)
before=$(sha256sum <"$work/database.bin")
start_program bash -c 'ulimit -f 1; exec "$0"'
save_by_clicks
said "not saved" || miss "no failed-save line"
[ "$(sha256sum <"$work/database.bin")" = "$before" ] || miss "database.bin changed"
pixels=$(notice_pixels); note "notice pixels ${pixels} (baseline ${baseline_notice})"
[ "$pixels" -gt $((baseline_notice + 50)) ] || miss "no notice on screen"
runs_and_ends_cleanly 1
row "file-size limit 1 KiB, then a save" "save fails (SIGXFSZ ignored), old file kept, notice shown"

new_folder; start_program; sleep 1
stop_with HUP
note "status $status"
[ "$status" = 0 ] || miss "status $status"
row "SIGHUP" "ends with status 0"

for how in "windowclose XDestroyWindow" "windowkill XKillClient"; do
  set -- $how
  new_folder; start_program; sleep 1
  xdotool "$1" "$(window_id)"
  wait_end 5
  note "status $status"
  [ "$status" = 0 ] || miss "status $status"
  row "\`xdotool $1\` ($2 from another client)" "ends with status 0"
done

# ---- The calendar file across the first save (made by clicks: add an event, confirm)
new_folder; (cd "$work" && "$write_database" future 3)
printf '\x00\x00\x00\x00' | dd of="$work/database.bin" bs=1 count=4 conv=notrunc status=none
before=$(sha256sum <"$work/database.bin")
start_program; save_by_clicks
kept=$(ls "$work" | grep '^database.bin.damaged-' | head -1)
note "kept as ${kept:-nothing}"
[ -n "$kept" ] && [ "$(sha256sum <"$work/$kept")" = "$before" ] || miss "old bytes not kept"
[ "$(stat -c %s "$work/database.bin")" = $((4 + 4 * record)) ] || miss "new file does not hold the 3 events and the new one"
runs_and_ends_cleanly 2
row "count 0 over 3 records, then a save" "3 events listed; old bytes under the dated name; the new file holds 4"

new_folder; mkdir "$work/synced"; (cd "$work/synced" && "$write_database" future 1)
chmod 600 "$work/synced/database.bin"; ln -s synced/database.bin "$work/database.bin"
before=$(sha256sum <"$work/synced/database.bin")
start_program; save_by_clicks
[ -L "$work/database.bin" ] || miss "the link was replaced"
[ "$(stat -c %a "$work/synced/database.bin")" = 600 ] || miss "mode $(stat -c %a "$work/synced/database.bin")"
note "link kept: $([ -L "$work/database.bin" ] && echo yes || echo no), target mode $(stat -c %a "$work/synced/database.bin")"
[ "$(sha256sum <"$work/synced/database.bin")" != "$before" ] || miss "the target was not saved"
runs_and_ends_cleanly 0
row "symlinked \`database.bin\`, target mode 0600, then a save" "link kept, target replaced, mode 0600"

new_folder; (cd "$work" && "$write_database" future 1); ln "$work/database.bin" "$work/backup.bin"
before=$(sha256sum <"$work/backup.bin")
start_program; save_by_clicks
[ "$(sha256sum <"$work/backup.bin")" = "$before" ] || miss "the other name changed"
[ "$(stat -c %h "$work/database.bin")" = 1 ] || miss "still hard-linked"
note "other name keeps the old bytes; database.bin has $(stat -c %h "$work/database.bin") link"
runs_and_ends_cleanly 0
row "hard-linked \`database.bin\`, then a save" "replaced as a new file; the other name keeps the old bytes"

new_folder; (cd "$work" && "$write_database" future 1)
before=$(sha256sum <"$work/database.bin")
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$work"; chmod 555 "$work"
  start_program setpriv --reuid=65534 --regid=65534 --clear-groups
else
  chmod 555 "$work"; start_program
fi
save_by_clicks
said "not saved" || miss "no failed-save line"
pixels=$(notice_pixels); note "notice pixels ${pixels} (baseline ${baseline_notice})"
[ "$pixels" -gt $((baseline_notice + 50)) ] || miss "no notice on screen"
[ "$(sha256sum <"$work/database.bin")" = "$before" ] || miss "database.bin changed"
said "cannot open pennuzzo.lock" || miss "no line about the lock"
runs_and_ends_cleanly 2  # the lock beside the calendar cannot be made either
chmod 755 "$work"
row "read-only folder, then a save" "save fails, notice \"calendario non salvato\" shown"

echo
echo "cases that did not hold: $failures"
exit "$failures"
