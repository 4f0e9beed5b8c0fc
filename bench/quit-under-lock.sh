#!/usr/bin/env bash
# Times a SIGTERM quit of the app while the sqlite3 shell holds the store
# (BEGIN EXCLUSIVE), on a private Xvfb desktop and home:
#
#   bench/quit-under-lock.sh build/src/quorlane
set -euo pipefail
app=$1
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/headless.sh"
headless_begin
headless_home
headless_display 1600x1200x24
headless_bus
headless_window_manager
mkdir -p "$XDG_CONFIG_HOME/Quorlane"
echo '{"onboarded": true, "printMinutes": 1439}' > "$XDG_CONFIG_HOME/Quorlane/settings.json"
QUORLANE_IDLE_THRESHOLD=600 "$app" > "$work/app.log" 2>&1 &
apppid=$!
pids+=($apppid)
store=$XDG_DATA_HOME/Quorlane/quorlane.sqlite
for _ in $(seq 100); do [ -s "$store" ] && break; sleep 0.1; done
sleep 6
mkfifo "$work/sql"
sqlite3 "$store" < "$work/sql" > "$work/sql.log" 2>&1 &
pids+=($!)
exec 4>"$work/sql"
echo "BEGIN EXCLUSIVE; SELECT 'locked';" >&4
for _ in $(seq 50); do grep -q locked "$work/sql.log" && break; sleep 0.1; done
# The open session's end is the write the store refuses at the quit.
sleep 8
start=$(date +%s.%N)
kill -TERM $apppid
wait $apppid || true
end=$(date +%s.%N)
echo "quit took $(echo "$end - $start" | bc) s"
grep -E "quits with|can't save|held" "$work/app.log" || true
echo "COMMIT;" >&4
exec 4>&-
