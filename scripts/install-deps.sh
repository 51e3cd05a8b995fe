#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Pennuzzo Assistant needs.
# Idempotent and quiet when everything is present; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev clang-format clang-tidy python3
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev libxtst-dev libxi-dev
  libopenal-dev libopenal1 libsndfile1-dev libnotify-dev libnotify4
  librsvg2-dev libcairo2-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev libbenchmark-dev
  xvfb x11-utils xdotool imagemagick faketime xdg-utils valgrind desktop-file-utils
  dbus dbus-x11 dunst openbox oneko x11-apps
  libical-dev radicale python3-tz vdirsyncer khal calcurse
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq >/dev/null
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
