#!/usr/bin/env bash
# Checks that includes run one way: a file under src/ may include only files of
# its own layer or of a lower one, so no folder reaches up and no two folders
# include each other. The layers are the folders that src/CMakeLists.txt lists,
# lowest first: core/<CORE_LAYERS>, then platform/ (its folders side by side),
# then ui/<UI_LAYERS>, then the process entries (main.cpp, gallery/, icons/).
#
# Usage: scripts/check-layers.sh [src folder]. Prints each upward include and
# each file outside the listed folders, and exits 1 when there is any.
set -euo pipefail

src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}

# The words of one set(NAME ...) in src/CMakeLists.txt.
listed() {
  sed -n "s/^set($1 \(.*\))\$/\1/p" "$src/CMakeLists.txt"
}
core=$(listed CORE_LAYERS)
platform=$(listed PLATFORM_LAYERS)
ui=$(listed UI_LAYERS)
if [ -z "$core" ] || [ -z "$platform" ] || [ -z "$ui" ]; then
  echo "src/CMakeLists.txt lists no CORE_LAYERS, PLATFORM_LAYERS or UI_LAYERS" >&2
  exit 1
fi

# One line a layer, lowest first; folders on one line share a layer.
layers=()
for l in $core; do layers+=("core/$l"); done
layers+=("$(for l in $platform; do printf 'platform/%s ' "$l"; done)")
for l in $ui; do layers+=("ui/$l"); done
layers+=("main.cpp gallery icons")

# One pass: grep lists every project include, awk places both ends in their
# layers (the entry with the longest matching prefix) and reports upward ones.
cd "$src"
list="${TMPDIR:-/tmp}/quorlane-files.$$"
find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort >"$list"
trap 'rm -f "$list"' EXIT
status=0
awk -v layerlist="$(printf '%s\n' "${layers[@]}")" -v filelist="$list" '
  function layer_of(path,   i, j, n, parts, best, bestlen, p) {
    best = -1; bestlen = 0
    for (i = 0; i < nlayers; i++) {
      n = split(layer[i], parts, " ")
      for (j = 1; j <= n; j++) {
        p = parts[j]
        if ((path == p || index(path, p "/") == 1) && length(p) > bestlen) { best = i; bestlen = length(p) }
      }
    }
    return best
  }
  BEGIN {
    nlayers = split(layerlist, tmp, "\n")
    for (i = 1; i <= nlayers; i++) layer[i - 1] = tmp[i]
    while ((getline f < filelist) > 0) {
      exists[f] = 1
      if (layer_of(f) < 0) { print f ": not in any layer (list its folder in src/CMakeLists.txt)"; bad = 1 }
    }
  }
  {
    file = FILENAME
    if (match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/)) {
      inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
      if (index(inc, "/") == 0 || !(inc in exists)) next
      own = layer_of(file); theirs = layer_of(inc)
      if (own >= 0 && theirs > own) {
        split(layer[theirs], a, " "); split(layer[own], b, " ")
        print file " includes " inc ": " a[1] " is above " b[1]; bad = 1
      }
    }
  }
  END { exit bad }
' $(cat "$list") || status=1

if ((status == 0)); then
  echo "layers: every include runs downward or within its layer"
fi
exit $status
