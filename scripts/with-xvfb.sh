#!/usr/bin/env bash
# Runs a command with DISPLAY set to an Xvfb server of its own, on the first free display
# number; the server ends with the command. Usage: with-xvfb.sh COMMAND...
set -euo pipefail

for n in $(seq 90 190); do
  [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
  Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp -noreset >"/tmp/pennuzzo-xvfb-${n}.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi   # lost the race for this number
    if DISPLAY=":${n}" xdpyinfo >/dev/null 2>&1; then
      trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true' EXIT
      export DISPLAY=":${n}"
      set +e
      "$@"
      status=$?
      exit "$status"
    fi
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null || true
done
echo "with-xvfb: no free display found" >&2
exit 1
