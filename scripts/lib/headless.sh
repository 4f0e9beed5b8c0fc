# The headless desktop that the scripts which start the app share: a
# scratch folder, a private home, Xvfb, a private session bus and a window
# manager (openbox, or fluxbox with QUORLANE_WINDOW_MANAGER=fluxbox).
# Source it from bash, then call headless_begin before the others:
#
#   headless_begin            $work (a scratch folder) and $pids (what ends
#                             at exit, the last started first)
#   headless_home             HOME, the XDG folders and a private runtime
#                             folder under $work; the caller seeds it
#   headless_display SIZE     Xvfb at SIZE (WxHxDEPTH) on a free display: DISPLAY
#   headless_bus              a private session bus: DBUS_SESSION_BUS_ADDRESS
#   headless_window_manager   the window manager, once it manages the screen
#
# A caller adds the processes it starts to $pids, so they end with it too.

headless_begin() {
  work=$(mktemp -d)
  pids=()
  trap headless_end EXIT
}

headless_end() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}

# A home of its own, so nothing of the user's is read or written.
headless_home() {
  export HOME=$work/home
  export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# Xvfb picks a free display number and writes it to fd 3.
headless_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || {
    echo "Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  }
  export DISPLAY=:$(head -n1 "$work/display")
  unset WAYLAND_DISPLAY
}

headless_bus() {
  local bus_pid
  eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | {
    read -r address
    read -r pid
    echo "export DBUS_SESSION_BUS_ADDRESS='$address'; bus_pid=$pid"
  })"
  pids+=("$bus_pid")
}

# Returns once the window manager manages the screen: a window mapped
# before then is framed later where it already stands, which no desktop
# does to a program. It takes its time to come up, seconds on a busy
# machine; only a window id in _NET_SUPPORTING_WM_CHECK counts. openbox
# answers a request for a window's frame before it maps; fluxbox offers
# the request but leaves it unanswered, tells the frame only once it has
# framed the window, and keeps a toolbar of its own (with a tray) along the
# foot of the screen.
headless_window_manager() {
  local manager=${QUORLANE_WINDOW_MANAGER:-openbox}
  case "$manager" in
    openbox | fluxbox) ;;
    *)
      echo "unknown window manager $manager (openbox or fluxbox)" >&2
      exit 1
      ;;
  esac
  "$manager" >"$work/$manager.log" 2>&1 &
  pids+=($!)
  local _
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.05
  done
  echo "$manager did not take the display" >&2
  cat "$work/$manager.log" >&2
  exit 1
}
