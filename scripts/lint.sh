#!/usr/bin/env bash
# Checks the C++ sources without changing them:
#   1. clang-format --dry-run -Werror over src/ tests/ tools/ bench/ (scripts/format.sh fixes it);
#   2. clang-tidy (.clang-tidy) over src/, with the build's compile_commands.json.
# Usage: scripts/lint.sh [BUILD_DIR=build]   (the build folder must be configured)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-$(nproc)}
status=0

mapfile -t formatted < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
  'bench/*.cpp' 'bench/*.h')
if ! clang-format --dry-run -Werror --style=file "${formatted[@]}" 2>/tmp/pennuzzo-lint-format.$$; then
  echo "lint: $(grep -c 'error:' /tmp/pennuzzo-lint-format.$$) places differ from .clang-format (scripts/format.sh applies it):"
  grep 'error:' /tmp/pennuzzo-lint-format.$$ | cut -d: -f1 | sort | uniq -c | sed 's/^/  /'
  status=1
fi
rm -f /tmp/pennuzzo-lint-format.$$

if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json is missing (configure the build first)" >&2
  exit 1
fi
mapfile -t sources < <(git ls-files -- 'src/*.cpp')
if ! printf '%s\n' "${sources[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null; then
  echo "lint: clang-tidy found problems (above)"
  status=1
fi
[ $status -eq 0 ] && echo "lint: clean"
exit $status
