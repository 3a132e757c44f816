#!/usr/bin/env bash
# Fails when a tracked C/C++ source differs from what the repository's .clang-format makes
# of it, and names the lines. Mend a file with `clang-format-14 -i FILE`. The version is
# pinned: another clang-format may lay the same style out differently.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
format=clang-format-14
if ! command -v "$format" >/dev/null; then
    echo "check-format: $format not found (scripts/setup.sh installs it)" >&2
    exit 1
fi
patterns=('*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Tracked files deleted in the working tree (a change not yet committed) are skipped.
    git ls-files -z -- "${patterns[@]}" |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        xargs -0 -r "$format" --dry-run -Werror
else
    # An unpacked copy without git: every source outside the build trees.
    find . -path './build*' -prune -o -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' \
        -o -name '*.h' -o -name '*.hpp' \) -print0 | xargs -0 -r "$format" --dry-run -Werror
fi
echo "check-format: every source is formatted"
