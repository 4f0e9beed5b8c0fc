#!/usr/bin/env bash
# The Debian package: CPack builds it from the install rules; lintian finds
# no error in it; apt can resolve what it depends on; it installs into a
# throwaway root (dpkg --root) with the expected files and is removed from
# there without a trace; and its installed binary starts from that root
# under Xvfb (the window carries the entry's class and an icon, the agents'
# launcher and the login entry name the installed binary) and serves MCP
# through the launcher; a later start from the build folder leaves the login
# to the installed copy and says so.
#
#   debian-package.sh <build folder> <application id> <version>
set -euo pipefail
build=$1 id=$2 version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"

# --- The package ------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$work/package/quorlane_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb") (cpack wrote: $(ls "$work/package"))"
[ "$(dpkg-deb -f "$deb" Package)" = quorlane ] || fail "the package is not named quorlane"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

# Runtime packages only, each one apt can bring.
depends=$(dpkg-deb -f "$deb" Depends)
case ", $depends," in *-dev[,\ ]*) fail "the package depends on a development package: $depends" ;; esac
apt-get -s install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the package"; }
grep -q "^Inst quorlane " "$work/apt.log" || { cat "$work/apt.log"; fail "apt would not install quorlane"; }

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian reports an error"; }

# --- Installed into a throwaway root, then removed -------------------------
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
# The root holds only this package, so its dependencies are the host's.
dpkg --root="$root" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
(cd "$root/usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
expected_files "$id" >"$work/expected"
diff -u "$work/expected" "$work/installed" || fail "the package's files differ from the expected ones"
check_desktop_data "$root/usr" "$id" "$version"

# --- Its binary, started from the root --------------------------------------
bin=$root/usr/bin/quorlane
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$work/runtime XDG_DATA_DIRS=$root/usr/share:/usr/share
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb
start_xvfb

# Start at login was switched on in a build-folder run.
autostart=$XDG_CONFIG_HOME/autostart/$id.desktop
mkdir -p "$(dirname "$autostart")"
printf '[Desktop Entry]\nType=Application\nName=Quorlane\nExec=%s\n' "$build/src/quorlane" >"$autostart"
autostart_exec() {
  sed -n 's/^Exec=//p' "$autostart"
}

# Starts a binary; sets app and window (its main window, whose role is
# "main"; the tray's and the printer's windows are others).
start_app() {
  "$1" >"$2" 2>&1 &
  app=$!
  cleanup_steps=("kill $app 2>/dev/null; wait $app 2>/dev/null" "${cleanup_steps[@]}")
  window=""
  local id
  for _ in $(seq 150); do
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
      xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q '"main"' && window=$id
    done
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || { cat "$2"; fail "$1 showed no window"; }
}
start_app "$bin" "$work/app.log"

# The desktop ties the window to the entry by its class.
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"/\1/p')
wanted=$(desktop_value "$root/usr/share/applications/$id.desktop" StartupWMClass)
[ "$wm_class" = "$wanted" ] || fail "the window's class is '$wm_class', the entry says '$wanted'"
# The icon is set just after the window's first frame, which on a busy
# machine can take many seconds.
icon_deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$icon_deadline" ]; do
  xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q "Icon (" && break
  sleep 0.1
done
xprop -id "$window" _NET_WM_ICON | grep -q "Icon (" || fail "the window has no icon"

# The agents' launcher names the binary that ran first.
launcher=$home/.quorlane/mcp
for _ in $(seq 50); do
  [ -x "$launcher" ] && break
  sleep 0.1
done
[ -x "$launcher" ] || fail "the app wrote no launcher"
sed -n 3p "$launcher" | grep -qF "\"$bin\"" || fail "the launcher does not name $bin first: $(sed -n 3p "$launcher")"
# The login entry moved from the build folder to the installed copy.
[ "$(autostart_exec)" = "$bin" ] || fail "the login entry names '$(autostart_exec)', not $bin"
# Once the package is removed, the desktop skips the entry.
grep -qxF "TryExec=$bin" "$autostart" || fail "the login entry has no TryExec for $bin: $(cat "$autostart")"
kill "$app"
wait "$app" || true

# MCP through the launcher: the installed binary answers, naming its version.
request='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"install-check","version":"1"}}}'
answer=$(printf '%s\n{"jsonrpc":"2.0","id":2,"method":"tools/list"}\n' "$request" | timeout 30 "$launcher" 2>"$work/mcp.log") \
  || { cat "$work/mcp.log"; fail "the launcher's server failed"; }
echo "$answer" | grep -q "\"version\":\"$version\"" || fail "initialize does not name version $version: $answer"
echo "$answer" | grep -q '"name":"screen_time"' || fail "tools/list lists no screen_time: $answer"

# A start from the build folder leaves the login to the installed copy and
# says which copy that is.
start_app "$build/src/quorlane" "$work/build-app.log"
for _ in $(seq 50); do
  grep -q "Start at login runs the installed copy" "$work/build-app.log" && break
  sleep 0.1
done
grep -qF "Start at login runs the installed copy $bin" "$work/build-app.log" \
  || { cat "$work/build-app.log"; fail "the build-folder run does not say which copy starts at login"; }
[ "$(autostart_exec)" = "$bin" ] || fail "the build-folder run took the login entry: $(autostart_exec)"
kill "$app"
wait "$app" || true

# --- Removed without a trace ------------------------------------------------
dpkg --root="$root" -r quorlane >"$work/dpkg-remove.log" 2>&1 || { cat "$work/dpkg-remove.log"; fail "dpkg -r failed"; }
left=$(cd "$root" && find . -path ./var -prune -o ! -type d -print)
[ -z "$left" ] || fail "files left after removal: $left"
[ -z "$(find "$root/usr" -mindepth 1 2>/dev/null)" ] || fail "folders left after removal: $(find "$root/usr" -mindepth 1)"
# The agents' launcher stays in the home folder; as the installed copy
# wrote it (the build-folder run named itself first since), with no copy
# left it says what is missing.
if [ ! -x /usr/bin/quorlane ] && [ ! -x /usr/local/bin/quorlane ] && [ ! -x "$HOME/.local/bin/quorlane" ]; then
  sed "3s|.*|  \"$bin\" \\\\|" "$launcher" >"$work/mcp-installed"
  if sh "$work/mcp-installed" </dev/null >/dev/null 2>"$work/gone.log"; then fail "the launcher ran with no copy installed"; fi
  grep -q "Quorlane is not installed" "$work/gone.log" || fail "the launcher says: $(cat "$work/gone.log")"
fi
echo "ok: $(basename "$deb") installs, starts, serves MCP and is removed cleanly"
