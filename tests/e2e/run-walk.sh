#!/usr/bin/env bash
# Starts the app on a seeded private home under its own Xvfb (with openbox),
# a private session bus and the accessibility bus, then runs the walk:
#
#   run-walk.sh <quorlane> <SeedHome> <walk.py> screen-reader|keyboard
#
# Everything it starts ends with it.
set -euo pipefail

app=$1 seed=$2 walk=$3 mode=$4
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$seed" "$HOME" >/dev/null

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY

# A private session bus; the accessibility bus is started on it by
# activation (at-spi-bus-launcher), as on a desktop.
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | {
  read -r address
  read -r pid
  echo "export DBUS_SESSION_BUS_ADDRESS='$address'; bus_pid=$pid"
})"
pids+=("$bus_pid")
unset DBUS_SYSTEM_BUS_ADDRESS

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
"$app" --appearance light >"$work/app.log" 2>&1 &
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
