#!/usr/bin/env bash
# Checks that every C++ file in the repository is in the style of .clang-format.
# Prints the files that are not and exits 1 when there is any; fix them with
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
unformatted=$(git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "Not in the project's clang-format style:"
  echo "$unformatted"
  exit 1
fi
