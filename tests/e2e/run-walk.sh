#!/usr/bin/env bash
# Starts the app on a seeded private home under its own Xvfb (with openbox,
# or fluxbox where QUORLANE_WINDOW_MANAGER=fluxbox), a private session bus
# and the accessibility bus, then runs the walk:
#
#   run-walk.sh <quorlane> <SeedHome> <walk.py> screen-reader|keyboard|cycle|cycle-reduced
#
# cycle starts on the first run (the seeded days wait behind it) and
# cycle-reduced with Reduce Motion on. QUORLANE_WALK_APPEARANCE=dark starts
# the app dark; QUORLANE_WALK_PICTURES=<folder> keeps a picture of each stop
# the cycle reached there. The screen is 1600 x 1200 unless
# QUORLANE_WALK_SCREEN gives another (WxH, one that people have: the cycle
# then walks the window at the size it opened at), and QT_SCALE_FACTOR
# scales the app on it as a desktop does. QUORLANE_WALK_PANEL=top|bottom|
# left|right puts a tray (trayer) in a 36-pixel panel along that edge which
# keeps its strip from windows, as a desktop's own panel does.
#
# Everything it starts ends with it.
set -euo pipefail

app=$1 seed=$2 walk=$3 mode=$4
# The seeded days run from the morning on, so early in a day today holds
# next to nothing and the lists the walk goes through are short. The walk
# takes place at eight in the evening, local time, whatever the hour: the
# seeder and the app both read the zone. Etc/GMT zones count west as positive.
hour=$(date -u +%-H)
offset=$((20 - hour))
if [ "$offset" -gt 14 ]; then offset=$((offset - 24)); fi
if [ "$offset" -eq 0 ]; then
  export TZ=UTC
elif [ "$offset" -gt 0 ]; then
  export TZ="Etc/GMT-$offset"
else
  export TZ="Etc/GMT+$((-offset))"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/headless.sh"
headless_begin
headless_home
"$seed" "$HOME" >/dev/null
if [ "$mode" = erase-quit ]; then
  # Years of switches before the seeded week (QUORLANE_ERASE_YEARS, 3 unless
  # set): about 250 a day, as a busy person makes them.
  /usr/bin/python3 - "$XDG_DATA_HOME/Quorlane/quorlane.sqlite" "${QUORLANE_ERASE_YEARS:-3}" <<'PY'
import random, sqlite3, sys, time
path, years = sys.argv[1], int(sys.argv[2])
db = sqlite3.connect(path)
apps = [r[0] for r in db.execute("SELECT DISTINCT bundle_id FROM session")] or ["org.example.Editor"]
first = db.execute("SELECT MIN(start) FROM session").fetchone()[0] or time.time()
rng = random.Random(7)
rows = []
day = first - years * 365 * 86400
while day < first - 86400:
    t = day + 9 * 3600
    for _ in range(250):
        length = rng.uniform(5, 150)
        rows.append((rng.choice(apps), t, t + length))
        t += length
    day += 86400
db.executemany("INSERT INTO session (bundle_id, start, end) VALUES (?, ?, ?)", rows)
db.commit()
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()
PY
fi
case "$mode" in
  # The evening's print is not due at the walk's hour: no card comes down
  # over the controls but those the walk prints.
  cycle) change='{"onboarded": false, "onboardingStep": 0, "printMinutes": 1439}' ;;
  cycle-reduced) change='{"reduceMotion": true, "printMinutes": 1439}' ;;
  *) change='{}' ;;
esac
if [ "$mode" = cycle ]; then
  # A model server on the loopback interface that lists one model, so Ask
  # shows its question, suggestions and Send.
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/listing-model-server.py" \
    "$work/model-server.port" walk-model &
  pids+=($!)
  for _ in $(seq 50); do
    [ -s "$work/model-server.port" ] && break
    sleep 0.1
  done
  change=$(/usr/bin/python3 -c 'import json, sys; c = json.loads(sys.argv[1]); c["modelServer"] = "http://127.0.0.1:" + sys.argv[2]; print(json.dumps(c))' "$change" "$(cat "$work/model-server.port")")
fi
/usr/bin/python3 - "$XDG_CONFIG_HOME/Quorlane/settings.json" "$change" <<'PY'
import json, sys
path, change = sys.argv[1], json.loads(sys.argv[2])
with open(path) as f:
    settings = json.load(f)
settings.update(change)
with open(path, "w") as f:
    json.dump(settings, f)
PY
# Tall enough for a full day's card with the printer's controls under it,
# and for the window at its default and least sizes.
headless_display "${QUORLANE_WALK_SCREEN:-1600x1200}x24"
# A private session bus; the accessibility bus is started on it by
# activation (at-spi-bus-launcher), as on a desktop.
headless_bus
unset DBUS_SYSTEM_BUS_ADDRESS
headless_window_manager
if [ -n "${QUORLANE_WALK_PANEL:-}" ]; then
  before=$(xprop -root -notype _NET_WORKAREA 2>/dev/null || true)
  trayer --edge "$QUORLANE_WALK_PANEL" --align right --widthtype request --height 36 --transparent false \
    --SetDockType true --SetPartialStrut true >"$work/trayer.log" 2>&1 &
  pids+=($!)
  # The window manager takes the strip off the work area once the panel maps.
  for _ in $(seq 50); do
    now=$(xprop -root -notype _NET_WORKAREA 2>/dev/null || true)
    [ -n "$now" ] && [ "$now" != "$before" ] && break
    sleep 0.1
  done
fi

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
# The cycle waits out refreshes with a list row focused: every 5 s, not 30.
if [ "$mode" = cycle ]; then export QUORLANE_REFRESH_INTERVAL=5; fi
"$app" --appearance "${QUORLANE_WALK_APPEARANCE:-light}" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

status=0
# The system Python: pyatspi is a Debian package.
/usr/bin/python3 "$walk" "$mode" "$app_pid" "$XDG_DATA_HOME/Quorlane" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- the app's output" >&2
  sed 's/^/  | /' "$work/app.log" >&2
fi
exit "$status"
