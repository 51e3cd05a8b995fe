#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user gets: the program, the
# older launcher name, the runtime files, the menu entry, the icon and the autostart entry;
# then starts the installed program from / as a user would, twice, and checks that it found
# its files and keeps its calendar in the XDG data folder; that an earlier launcher's folder
# keeps its calendar; and that the uninstall target removes everything the install put in
# place and nothing of the user's. Needs DISPLAY. Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "check_install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/pennuzzo bin/pennuzzo-assistant share/applications/pennuzzo.desktop \
         share/icons/hicolor/256x256/apps/pennuzzo.png share/pennuzzo/pennuzzo-autostart.desktop; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
[ -x "$prefix/bin/pennuzzo-assistant" ] || fail "the launcher is not executable"
assets="$prefix/share/pennuzzo/assets"
count=$(find "$assets" -maxdepth 1 -type f | wc -l)
[ "$count" -eq 45 ] || fail "expected 45 runtime files (35 pictures, the icon, 7 sounds, 2 effects), found $count"
count=$(find "$assets/2x" -type f | wc -l)
[ "$count" -eq 35 ] || fail "expected 35 pictures at twice the size, found $count"
entry="$prefix/share/applications/pennuzzo.desktop"
for line in "Exec=$prefix/bin/pennuzzo" "TryExec=$prefix/bin/pennuzzo" "StartupWMClass=Pennuzzo" "Icon=pennuzzo"; do
  grep -qx "$line" "$entry" || fail "the menu entry lacks $line"
done
cmp -s "$entry" "$prefix/share/pennuzzo/pennuzzo-autostart.desktop" || fail "the autostart entry differs from the menu entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "invalid desktop entry"
fi

"$prefix/bin/pennuzzo" --version | grep -q '^pennuzzo ' || fail "--version"
"$prefix/bin/pennuzzo-assistant" --help | grep -q 'Usage' || fail "--help through the launcher"
set +e
"$prefix/bin/pennuzzo" --no-such-option >"$work/out" 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "an unknown option gave exit status $status, not 2"
grep -q 'Usage' "$work/out" || fail "an unknown option did not print the usage"

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=null PENNUZZO_REPORT_FIRST_FRAME=1
folder="$XDG_DATA_HOME/pennuzzo"
start_and_stop() {  # COMMAND: runs it from /, waits for the first frame, stops it
  ( cd / && exec "$@" ) 2>"$work/stderr" &
  local pid=$!
  for _ in $(seq 1 100); do
    grep -q "first frame presented" "$work/stderr" && break
    sleep 0.1
  done
  grep -q "first frame presented" "$work/stderr" || { kill "$pid"; fail "no first frame: $(cat "$work/stderr")"; }
  kill -TERM "$pid"
  wait "$pid" || fail "the program did not end cleanly"
}

start_and_stop "$prefix/bin/pennuzzo"
grep -q -e "texture" -e "sound" -e "effect" -e "runtime files" "$work/stderr" \
  && fail "run from /, a runtime file was not found: $(cat "$work/stderr")"
[ -e "$folder/pennuzzo.lock" ] || fail "the calendar's folder $folder was not used"
[ -e /database.bin ] && fail "a calendar was written in /"

# The calendar read is the one in the XDG folder: a damaged one there is reported by its path.
printf 'xx' > "$folder/database.bin"
start_and_stop "$prefix/bin/pennuzzo"
grep -q "$folder/database.bin" "$work/stderr" || fail "the XDG calendar was not read: $(cat "$work/stderr")"

# A user of the earlier launcher: links to the runtime files beside the calendar.
for file in "$assets"/*; do [ -f "$file" ] && ln -sfn "$file" "$folder/$(basename "$file")"; done
printf 'keep me' > "$folder/marker"
( cd "$folder" && "$build/tests/robustness/robustness_write_database" future 2 )
before=$(sha256sum "$folder/database.bin")
start_and_stop "$prefix/bin/pennuzzo-assistant"
[ "$(sha256sum "$folder/database.bin")" = "$before" ] || fail "the calendar changed on a start without changes"
[ -f "$folder/marker" ] || fail "the user's folder lost a file"
[ "$(find "$folder" -maxdepth 1 -type l | wc -l)" -eq 0 ] || fail "the earlier launcher's links were left"

cmake --build "$build" --target uninstall >/dev/null
left=$(find "$prefix" -type f -o -type l)
[ -z "$left" ] || fail "uninstall left: $left"
[ -e "$prefix/share/pennuzzo" ] && fail "uninstall left the folder share/pennuzzo"
[ "$(sha256sum "$folder/database.bin")" = "$before" ] || fail "uninstall touched the calendar"
echo "check_install: program, alias, menu and autostart entries, icon; runs from / with its files; calendar in the XDG folder; uninstall"
