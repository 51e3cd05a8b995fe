#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user gets: the program, the
# launcher, the runtime files, the menu entry, the icon and the autostart entry; then starts
# the launcher as a user would, twice, and checks the per-user folder and that the calendar
# in it survives. Needs DISPLAY. Usage: check_install.sh BUILD_DIR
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
assets=$(find "$prefix/share/pennuzzo/assets" -type f | wc -l)
[ "$assets" -eq 44 ] || fail "expected 44 runtime files (35 pictures, 7 sounds, 2 effects), found $assets"
grep -qx "Exec=$prefix/bin/pennuzzo-assistant" "$prefix/share/applications/pennuzzo.desktop" \
  || fail "the menu entry does not start the installed launcher"
grep -qx "Icon=pennuzzo" "$prefix/share/applications/pennuzzo.desktop" || fail "no icon in the menu entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/pennuzzo.desktop" || fail "invalid desktop entry"
fi

"$prefix/bin/pennuzzo-assistant" --version | grep -q '^pennuzzo ' || fail "--version"
"$prefix/bin/pennuzzo-assistant" --help | grep -q 'Usage' || fail "--help"

export XDG_DATA_HOME="$work/data" ALSOFT_DRIVERS=null PENNUZZO_REPORT_FIRST_FRAME=1
start_and_stop() {
  "$prefix/bin/pennuzzo-assistant" 2>"$work/stderr" &
  local pid=$!
  for _ in $(seq 1 100); do
    grep -q "first frame presented" "$work/stderr" && break
    sleep 0.1
  done
  grep -q "first frame presented" "$work/stderr" || { kill "$pid"; fail "no first frame: $(cat "$work/stderr")"; }
  kill -TERM "$pid"
  wait "$pid" || fail "the program did not end cleanly"
}
start_and_stop
folder="$XDG_DATA_HOME/pennuzzo"
[ -L "$folder/stand_01" ] || fail "the runtime files are not linked into $folder"
[ "$(find "$folder" -maxdepth 1 -type l | wc -l)" -eq 44 ] || fail "not every runtime file is linked"
grep -q "texture" "$work/stderr" && fail "a picture failed to load: $(cat "$work/stderr")"

printf 'keep me' > "$folder/marker"
( cd "$folder" && "$build/tests/robustness/robustness_write_database" future 2 )
before=$(sha256sum "$folder/database.bin")
start_and_stop
[ "$(sha256sum "$folder/database.bin")" = "$before" ] || fail "the calendar changed on a start without changes"
[ -f "$folder/marker" ] || fail "the user's folder lost a file"
echo "check_install: installed program, launcher, menu entry, icon, autostart entry; per-user folder kept"
