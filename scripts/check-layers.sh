#!/usr/bin/env bash
# Checks that includes run one way: a file under src/ may include only files of
# its own layer or of a lower one, so no folder reaches up and no two folders
# include each other. The order, lowest first (a longer prefix wins):
#
#   Platform           the seams' interfaces, clock, settings, data folder
#   Platform/Linux     the real desktop (X11, D-Bus); Platform/Fake beside it
#   Json               the JSON reader, a leaf every reader shares
#   Interface          duration and date texts (core)
#   DayModel           categories, records, summaries, periods, ranges
#   Recording          the store (all SQL on it), the tracker, the importer
#   AIUsage            AI tools' histories, cache, store, statistics
#   Interface/Theme    view data without widgets: colours, brands, chart
#                      words, motion
#   Ask                answer texts and tools
#   MCP                the MCP server
#   App                the application model and its services
#   Interface/Widgets  the view kit
#   Card               the paper card, printer and share image
#   Ask/Widgets        the Ask panel and briefs
#   Screens            the six screens, onboarding, main window parts
#   App/Widgets        the shell: main window, tray
#   main.cpp, Gallery  the process entries (the app, the kit's gallery)
#
# Usage: scripts/check-layers.sh [src folder]. Prints each upward include and
# exits 1 when there is any.
set -euo pipefail

src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}

layers=(
  "Platform"
  "Platform/Linux Platform/Fake"
  "Json"
  "Interface"
  "DayModel"
  "Recording"
  "AIUsage"
  "Interface/Theme"
  "Ask"
  "MCP"
  "App"
  "Interface/Widgets"
  "Card"
  "Ask/Widgets"
  "Screens"
  "App/Widgets"
  "main.cpp Gallery"
)

# One pass: grep lists every project include, awk places both ends in their
# layers (the entry with the longest matching prefix) and reports upward ones.
cd "$src"
find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort >"${TMPDIR:-/tmp}/quorlane-files.$$"
trap 'rm -f "${TMPDIR:-/tmp}/quorlane-files.$$"' EXIT
status=0
awk -v layerlist="$(printf '%s\n' "${layers[@]}")" -v filelist="${TMPDIR:-/tmp}/quorlane-files.$$" '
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
      if (layer_of(f) < 0) { print f ": not in any layer (add its folder to scripts/check-layers.sh)"; bad = 1 }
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
' $(cat "${TMPDIR:-/tmp}/quorlane-files.$$") || status=1

if ((status == 0)); then
  echo "layers: every include runs downward or within its layer"
fi
exit $status
