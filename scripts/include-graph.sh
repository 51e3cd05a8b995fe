#!/usr/bin/env bash
# Prints, for each module under src/, the other modules its files include, and which files
# include them: "module -> other (file, file...)". An upward arrow is a layering fault.
set -euo pipefail
cd "$(dirname "$0")/../src"
for module in */; do
  module=${module%/}
  grep -ho '#include "[a-z_]*/' -r "$module" | sed 's/#include "//; s,/,,' | sort -u | while read -r other; do
    [ "$other" = "$module" ] && continue
    files=$(grep -l "#include \"$other/" -r "$module" | xargs -n1 basename | sort | paste -sd, -)
    echo "$module -> $other ($files)"
  done
done
