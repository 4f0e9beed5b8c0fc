# Shared by the install checks: a work folder that goes away, the expected
# file list and the checks of the desktop entry and metadata.

work=$(mktemp -d)
cleanup_steps=()
cleanup() {
  local step
  for step in "${cleanup_steps[@]}"; do eval "$step" || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files an install puts under its prefix, relative to it, sorted.
expected_files() {
  local id=$1 size
  {
    echo bin/quorlane
    echo "share/applications/$id.desktop"
    echo share/doc/quorlane/changelog.gz
    echo share/doc/quorlane/copyright
    for size in 16 24 32 48 64 128 256 512; do
      echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    echo "share/icons/hicolor/symbolic/apps/$id-symbolic.svg"
    echo "share/icons/hicolor/symbolic/apps/$id-paused-symbolic.svg"
    echo share/man/man1/quorlane.1.gz
    echo "share/metainfo/$id.metainfo.xml"
  } | LC_ALL=C sort
}

# One key of the [Desktop Entry] group.
desktop_value() {
  sed -n "/^\[Desktop Entry\]/,/^\[/s/^$2=//p" "$1" | head -n1
}

# The desktop entry and the metadata under an installed share folder's
# prefix: both validate, the metadata launches this entry, the entry names an
# installed icon, and every place that carries the version names this one.
check_desktop_data() {
  local prefix=$1 id=$2 version=$3
  local entry=$prefix/share/applications/$id.desktop
  local metainfo=$prefix/share/metainfo/$id.metainfo.xml
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log"
    fail "appstreamcli rejects $metainfo"
  }
  [ "$(desktop_value "$entry" Icon)" = "$id" ] || fail "the entry's Icon is not $id"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$(desktop_value "$entry" Icon).svg" ] \
    || fail "the entry's icon is not installed"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the metadata does not launch $id.desktop"
  grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
  # Exec takes no file or address: the app opens none.
  case "$(desktop_value "$entry" Exec)" in *%*) fail "Exec carries a field code" ;; esac

  local newest
  newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n1)
  [ "$newest" = "$version" ] || fail "the metadata's newest release is $newest, the build is $version"
  newest=$(gzip -dc "$prefix/share/doc/quorlane/changelog.gz" | sed -n '1s/^quorlane (\([^)]*\)).*/\1/p')
  [ "$newest" = "$version" ] || fail "the changelog's newest entry is $newest, the build is $version"
}

# Xvfb on a free display, ended on exit; sets DISPLAY.
start_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  local xvfb=$!
  exec 3>&-
  cleanup_steps+=("kill $xvfb; wait $xvfb 2>/dev/null")
  local _
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
  export DISPLAY=:$(head -n1 "$work/display")
}
