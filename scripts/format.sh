#!/usr/bin/env bash
# Applies the project's format (.clang-format) to every C++ file under src/ tests/ tools/
# bench/. Hand-laid-out GL blocks (push/pop bodies indented by hand, glTexCoord + glVertex
# pairs on one line) are first wrapped in "// clang-format off" / "// clang-format on" by
# scripts/protect-gl-layout.py, so they stay as written; write new such blocks between the
# two markers yourself. Data tables in .inc files are not formatted.
# Usage: scripts/format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
  'bench/*.cpp' 'bench/*.h')
python3 scripts/protect-gl-layout.py "${files[@]}"
clang-format -i --style=file "${files[@]}"
