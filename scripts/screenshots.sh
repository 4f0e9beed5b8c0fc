#!/usr/bin/env bash
# Pictures of what a person sees, for checking the views by eye.
#
#   scripts/screenshots.sh [output folder]      (default: build/screenshots)
#
# QUORLANE_SHOTS=<section> takes one section's pictures only: kit, shell,
# printer, today, share, week, apps, ai, onboarding, gnome, sizes, reach,
# ask or fit. QUORLANE_SCREEN=<W>x<H>x<depth> sets the screen (1760 x 1760 by
# default) and QT_SCALE_FACTOR scales the app on it as a desktop does; the
# fit section is meant for the screens people have:
#
#   QUORLANE_SCREEN=1366x768x24 QUORLANE_SHOTS=fit scripts/screenshots.sh
#   QUORLANE_SCREEN=2560x1440x24 QT_SCALE_FACTOR=2 QUORLANE_SHOTS=fit scripts/screenshots.sh
#
# Builds the app, the kit gallery and the home seeder; seeds a private home
# with a realistic week (sessions with apps and web hosts up to now, a card
# for each earlier day, the AI tools' histories of the same week, onboarding
# done); starts Xvfb with openbox and a tray (trayer) and a private session
# bus; then photographs, through the X server, the window of every program
# in the shot list below. QUORLANE_WINDOW_MANAGER=fluxbox takes fluxbox
# instead, with the tray in its own toolbar:
#
#   gallery-light.png, gallery-dark.png   the interface kit in both appearances
#   icons-light.png, icons-dark.png       item icons and tooltips
#   charts-light.png, charts-dark.png     every chart and small figure on the
#                                         busiest finished day of the week
#   charts-pointing-light.png, -dark.png  the same, pointing at the dial, the
#                                         hourly chart and the strip (hover cards)
#   periods-light.png, periods-dark.png   the filter bar, the range picker open
#                                         on the week, the daily bars of the
#                                         week (pointing at its busiest day)
#                                         and of a year
#   app-<n>.png                           each window the app shows on start
#   cards-classic.png, cards-carbon.png   the paper card of an empty, a typical
#                                         and a very busy day (60 apps)
#   cards-share-classic.png, -carbon.png  the same cards as drawn for sharing
#   share-*.png, composer-*.png           the share images and the composer (at the end)
#
# The software-centre metadata (data/quorlane.metainfo.xml.in) shows
# main-light.png, main-dark.png, ai-week-light.png and cards-light.png,
# published under the homepage's /screenshots/.
#
# Later views add their shots to the list at the end of this file.
set -euo pipefail

only=${QUORLANE_SHOTS:-}
section() { [ -z "$only" ] || [ "$only" = "$1" ]; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/screenshots}
build=${QUORLANE_BUILD_DIR:-$root/build}
screen=${QUORLANE_SCREEN:-1760x1760x24}

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target quorlane quorlane_gallery SeedHome

mkdir -p "$out"
out=$(cd "$out" && pwd)
source "$root/scripts/lib/headless.sh"
headless_begin
headless_home
"$build/bench/SeedHome" "$HOME"
headless_display "$screen"
export QT_QPA_PLATFORM=xcb
# A private session bus (no desktop portal on it: the app goes by the palette).
headless_bus
headless_window_manager
# QUORLANE_TRAY_EDGE=bottom (or left, right) puts the tray in a 36-pixel
# panel along that edge that keeps its strip from windows, as the panels of
# many desktops do.
if [ "${QUORLANE_WINDOW_MANAGER:-openbox}" = fluxbox ]; then
  : # its toolbar holds the tray
elif [ "${QUORLANE_TRAY_EDGE:-top}" = top ]; then
  trayer --edge top --align right --widthtype request --height 22 --transparent false >"$work/trayer.log" 2>&1 &
else
  trayer --edge "$QUORLANE_TRAY_EDGE" --align right --widthtype request --height 36 --transparent false \
    --SetDockType true --SetPartialStrut true >"$work/trayer.log" 2>&1 &
fi
[ "${QUORLANE_WINDOW_MANAGER:-openbox}" = fluxbox ] || pids+=($!)
sleep 1

# The visible windows of a process, one id a line.
windows_of() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null || true
}

# Starts a program, waits for its first visible window, lets it paint and
# photographs each of its windows as <name>.png (or <name>-<n>.png when it
# shows several). A program that shows no window in time is reported.
shoot() {
  local name=$1
  shift
  "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local ids=""
  for _ in $(seq 100); do
    ids=$(windows_of "$pid")
    [ -n "$ids" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$ids" ]; then
    echo "$name: no window (the program $(kill -0 "$pid" 2>/dev/null && echo 'is running' || echo 'ended'))"
    sed 's/^/  | /' "$work/$name.log"
    kill "$pid" 2>/dev/null || true
    return 0
  fi
  sleep "${SETTLE:-1.5}" # the first paint (and any entrance), the portal's or palette's answer
  local n=0 id file
  for id in $(windows_of "$pid"); do
    n=$((n + 1))
    file=$out/$name.png
    [ "$(windows_of "$pid" | wc -l)" -gt 1 ] && file=$out/$name-$n.png
    import -window "$id" "$file"
    echo "wrote $file ($(xdotool getwindowname "$id" 2>/dev/null || echo untitled))"
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# --- The shot list ----------------------------------------------------------
if section kit; then
shoot gallery-light "$build/src/quorlane_gallery" --appearance light
shoot gallery-dark "$build/src/quorlane_gallery" --appearance dark
shoot icons-light "$build/src/quorlane_gallery" --page icons --appearance light
shoot ask-light "$build/src/quorlane_gallery" --page ask --appearance light
shoot ask-dark "$build/src/quorlane_gallery" --page ask --appearance dark
shoot icons-dark "$build/src/quorlane_gallery" --page icons --appearance dark
# The dial sweeps in and the hourly bars rise: let them finish.
SETTLE=3 shoot charts-light "$build/src/quorlane_gallery" --page charts --appearance light
SETTLE=3 shoot charts-dark "$build/src/quorlane_gallery" --page charts --appearance dark
SETTLE=3 shoot charts-pointing-light "$build/src/quorlane_gallery" --page charts --pointing --appearance light
SETTLE=3 shoot charts-pointing-dark "$build/src/quorlane_gallery" --page charts --pointing --appearance dark
SETTLE=3 shoot periods-light "$build/src/quorlane_gallery" --page periods --pointing --appearance light
SETTLE=3 shoot periods-dark "$build/src/quorlane_gallery" --page periods --pointing --appearance dark
shoot app "$build/src/quorlane"
for paper in classic carbon; do
  shoot "cards-$paper" "$build/src/quorlane_gallery" --page cards --paper "$paper" --appearance light
  shoot "cards-share-$paper" "$build/src/quorlane_gallery" --page cards --paper "$paper" --share --appearance dark
done
fi

# --- The app shell: the main window and the tray item ----------------------
#   main-light.png, main-dark.png                 the main window as it opens
#   settings-light.png, settings-dark.png         the Settings screen (Ctrl+6), the
#                                                 window made tall enough for all of it
#   cards-light.png, cards-dark.png               the printed cards (Ctrl+5); cards-older-*
#                                                 after one Left Arrow; cards-preview-* with
#                                                 today (no card yet) picked in the calendar
#   tray.png                                      the item in the (light) tray, 4 times up
#   tray-panel-light.png, tray-panel-dark.png     the panel a click on the tray item opens
#   tray-label-light.png, tray-label-dark.png     the label pictures, 4 times up
section shell && cmake --build "$build" -j4 --target TrayLabelViewsBench >/dev/null
# The app's main window: the one whose role is "main" (the other is the
# tray item's); nothing when none shows within 10 s.
main_window_of() {
  local main="" id
  for _ in $(seq 100); do
    for id in $(windows_of "$1"); do
      xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q '"main"' && main=$id
    done
    [ -n "$main" ] && break
    sleep 0.1
  done
  echo "$main"
}
# Starts the app in an appearance, its output in $work/<name>.log, and
# sets app_pid and app_main (empty, with the log printed, when no main
# window shows).
start_app() {
  local name=$1 appearance=$2
  "$build/src/quorlane" --appearance "$appearance" >"$work/$name.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  app_main=$(main_window_of "$app_pid")
  if [ -z "$app_main" ]; then
    echo "$name: no main window"
    sed 's/^/  | /' "$work/$name.log"
  fi
}
stop_app() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
}
# The main window into $out/<name>.png.
snap() {
  import -window "$app_main" "$out/$1.png"
  echo "wrote $out/$1.png"
}
# The main window at a size, turned to a screen by its shortcut.
show_screen() {
  local width=$1 height=$2 shortcut=$3
  xdotool windowactivate --sync "$app_main" 2>/dev/null || true
  xdotool windowsize --sync "$app_main" "$width" "$height" 2>/dev/null || xdotool windowsize "$app_main" "$width" "$height"
  xdotool key --window "$app_main" "$shortcut"
}
# A click on the app's tray item opens the panel at the item (role
# "trayPanel"): photographed as $out/<name>.png (with a third argument
# "screen", the whole screen), then closed.
shoot_tray_panel() {
  local name=$1 pid=$2 whole=${3:-} item="" panel="" id
  # The item is the small window without a role (the tray's slot).
  for id in $(windows_of "$pid"); do
    xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q '"' && continue
    xdotool getwindowgeometry "$id" | awk '/Geometry/ { split($2, g, "x"); exit !(g[1] <= 64) }' && item=$id
  done
  if [ -n "$item" ]; then
    xdotool mousemove --window "$item" 11 11 click 1
    for _ in $(seq 50); do
      for id in $(windows_of "$pid"); do
        xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q '"trayPanel"' && panel=$id
      done
      [ -n "$panel" ] && break
      sleep 0.1
    done
  fi
  if [ -n "$panel" ]; then
    sleep 0.5
    if [ "$whole" = screen ]; then
      import -window root "$out/$name.png"
    else
      import -window "$panel" "$out/$name.png"
    fi
    echo "wrote $out/$name.png (at $(xdotool getwindowgeometry "$panel" | awk '/Position/ { print $2 }'))"
    xdotool key --window "$panel" Escape 2>/dev/null || true
    sleep 0.3
  else
    echo "$name: the tray item's click opened no panel"
  fi
}
shoot_shell() {
  local appearance=$1
  start_app "main-$appearance" "$appearance"
  local pid=$app_pid main=$app_main
  if [ -n "$main" ]; then
    sleep 1.5
    import -window "$main" "$out/main-$appearance.png"
    echo "wrote $out/main-$appearance.png"
    local size
    size=$(xdotool getwindowgeometry "$main" | awk '/Geometry/ { print $2 }')
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool windowsize --sync "$main" 1220 1700 2>/dev/null || xdotool windowsize "$main" 1220 1700
    xdotool key --window "$main" ctrl+6
    sleep 1.5
    import -window "$main" "$out/settings-$appearance.png"
    echo "wrote $out/settings-$appearance.png"
    # The printed cards (Ctrl+5): the newest card in front, then one older,
    # with both neighbours, the month calendar and the day's detail.
    xdotool windowsize --sync "$main" 1400 1000 2>/dev/null || xdotool windowsize "$main" 1400 1000
    xdotool key --window "$main" ctrl+5
    sleep 1.5
    import -window "$main" "$out/cards-$appearance.png"
    echo "wrote $out/cards-$appearance.png"
    xdotool key --window "$main" Left
    sleep 1.5
    import -window "$main" "$out/cards-older-$appearance.png"
    echo "wrote $out/cards-older-$appearance.png"
    # Today has no card yet: its calendar cell opens an unprinted preview.
    # The calendar stands in the 340 pt side column at the window's right
    # edge, under the menu bar (18) and the 52 pt toolbar, weeks starting on
    # Monday.
    local first_weekday today_slot cell_x cell_y
    first_weekday=$(date -d "$(date +%Y-%m-01)" +%u)
    today_slot=$((first_weekday - 1 + $(date +%-d) - 1))
    cell_x=$((1400 - 340 + 24 + (today_slot % 7) * 42 + 19))
    cell_y=$((18 + 52 + 24 + 28 + 12 + 18 + 4 + (today_slot / 7) * 40 + 18))
    xdotool mousemove --window "$main" "$cell_x" "$cell_y" click 1
    sleep 1.5
    import -window "$main" "$out/cards-preview-$appearance.png"
    echo "wrote $out/cards-preview-$appearance.png"
    xdotool windowsize "$main" "${size%x*}" "${size#*x}" 2>/dev/null || true
    shoot_tray_panel "tray-panel-$appearance" "$pid"
    # The tray host is light whatever the app's appearance.
    if [ "$appearance" = light ]; then
      for id in $(windows_of "$pid"); do
        [ "$id" = "$main" ] && continue
        import -window "$id" "$work/tray.png"
        /usr/bin/convert "$work/tray.png" -scale 400% "$out/tray.png"
        echo "wrote $out/tray.png"
      done
    fi
  fi
  stop_app
}
if section shell; then
shoot_shell light
shoot_shell dark
"$build/bench/TrayLabelViewsBench" --pictures "$out"
fi

# --- The printer: the panel at the top centre of the screen --------------
#   printer-opening.png    the slot springing open out of the notch
#   printer-feeding.png    the card half fed, classic paper
#   printer-out.png        fully out with its controls, carbon paper
#   printer-tearing.png    torn off, falling away
# Each is a print held at one moment of a virtual clock; the picture is
# the screen under the panel (no compositing manager: the panel is cut to
# its shapes), on a grey ground so its edges show.
if section printer; then
  /usr/bin/convert -size 64x64 'xc:#8a8f98' "$work/ground.png"
  /usr/bin/display -window root "$work/ground.png" 2>/dev/null || true
fi
shoot_printer() {
  local name=$1
  shift
  "$build/src/quorlane_gallery" --page printer "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name '^Quorlane printer$' 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    echo "$name: no printer panel"
    sed 's/^/  | /' "$work/$name.log"
  else
    sleep 0.8
    eval "$(xdotool getwindowgeometry --shell "$id")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$name.png"
    echo "wrote $out/$name.png (${WIDTH}x${HEIGHT} at ${X},${Y})"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
if section printer; then
shoot_printer printer-opening --moment 0.15
shoot_printer printer-feeding --moment 1.2 --paper classic
shoot_printer printer-out --moment 4 --paper carbon
shoot_printer printer-tearing --moment 0.4 --tear-at 4 --paper classic
fi

# --- The Today screen: today, yesterday, 7 days and 30 days ----------------
#   today-<period>-light.png, today-<period>-dark.png
# The main window opens on Today; the filter bar's segments are clicked
# where they sit at the window's opening size.
shoot_today() {
  local appearance=$1
  start_app "today-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 2
    snap "today-today-$appearance"
    local shot x
    # Without the live card the header has room for the bar on its row.
    for shot in yesterday:425:149 week:974:99 month30:1040:99; do
      x=${shot#*:}
      xdotool mousemove --window "$app_main" "${x%:*}" "${x#*:}" click 1
      xdotool mousemove --window "$app_main" 5 400
      sleep 2
      snap "today-${shot%%:*}-$appearance"
    done
  fi
  stop_app
}
if section today; then
shoot_today light
shoot_today dark
fi

# --- Sharing: the share images and the composer ------------------------------
#   share-<backdrop>.png      the ordinary day's story on each of the six
#                             backdrops, 1080 x 1920 (the two papers in turn)
#   share-post.png            a post, 1080 x 1350, categories only
#   share-long-host.png       a story led by a long web host
#   share-empty-app.png       a day with nothing recorded on the app backdrop
#   composer-light.png, -dark.png   the composer window (always dark inside)
# The images are the files Copy, Save and Share hand on, written directly.
if section share; then
"$build/src/quorlane_gallery" --share-images "$out" --appearance light
shoot composer-light "$build/src/quorlane_gallery" --page composer --appearance light
shoot composer-dark "$build/src/quorlane_gallery" --page composer --appearance dark
fi

# --- The Week screen: this week and the week before ------------------------
#   week-this-light.png, week-this-dark.png     this week (Ctrl+2), the window tall
#                                               enough for every section
#   week-past-light.png, week-past-dark.png     the week before (Left Arrow)
#   week-pointing-light.png, -dark.png          the week before, pointing at its Thursday
#   week-year-this-*.png, week-year-past-*.png  the last two weeks of the generated year
#                                               (last week's ghosts beside every bar)
shoot_week() {
  local appearance=$1
  start_app "week-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 1.5
    show_screen 1300 1500 ctrl+2
    # The bars rise once.
    sleep 2.5
    xdotool mousemove --window "$app_main" 5 700
    snap "week-this-$appearance"
    xdotool key --window "$app_main" Left
    sleep 1.5
    snap "week-past-$appearance"
    # Pointing at the week's Thursday: its column shaded, its hover card.
    xdotool mousemove --window "$app_main" 770 600
    sleep 1
    snap "week-pointing-$appearance"
  fi
  stop_app
}
if section week; then
shoot_week light
shoot_week dark
cmake --build "$build" -j3 --target WeekViewsBench >/dev/null
"$build/bench/WeekViewsBench" --pictures "$out"
fi

# --- The Apps & Sites screen (Ctrl+3) ----------------------------------------
#   apps-week-light.png, -dark.png        This week: the treemap, the chips and the list
#   apps-all-light.png, -dark.png         All time, clicked on its segment
#   apps-inspector-light.png, -dark.png   the first list row clicked: its item panel
#   apps-empty-light.png, -dark.png       a store with nothing recorded (drawn offscreen:
#                                         the app records its own window at once)
# Clicks go where the header's segments and the first row sit in a
# 1400 × 1500 window.
shoot_apps() {
  local appearance=$1
  start_app "apps-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    show_screen 1400 1500 ctrl+3
    sleep 2
    xdotool mousemove --window "$app_main" "${APPS_WEEK_X:-1205}" "${APPS_WEEK_Y:-99}" click 1
    xdotool mousemove --window "$app_main" 5 700
    sleep 1.5
    snap "apps-week-$appearance"
    xdotool mousemove --window "$app_main" "${APPS_ALL_X:-1283}" "${APPS_ALL_Y:-99}" click 1
    xdotool mousemove --window "$app_main" 5 700
    sleep 1.5
    snap "apps-all-$appearance"
    xdotool mousemove --window "$app_main" "${APPS_ROW_X:-700}" "${APPS_ROW_Y:-526}" click 1
    sleep 1.5
    snap "apps-inspector-$appearance"
  fi
  stop_app
}
if section apps; then
shoot_apps light
shoot_apps dark
cmake --build "$build" -j3 --target AppsViewsBench >/dev/null
"$build/bench/AppsViewsBench" --pictures "$out"
fi

# --- The AI screen: a month of all five tools' histories ---------------------
#   ai-week-light.png, ai-week-dark.png     the screen as it opens (Ctrl+4), on
#                                           the week, after the first read
#   ai-pointing-light.png, -dark.png        pointing at a day of the tokens chart
#   ai-month-light.png, ai-month-dark.png   the same on 30 days
#   ai-yesterday-light.png, -dark.png       yesterday: the agents' day lanes
shoot_ai() {
  local appearance=$1
  start_app "ai-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    show_screen 1640 1740 ctrl+4
    # The first read of a month of histories, then the rings and bars.
    sleep 5
    xdotool mousemove --window "$app_main" 5 600
    snap "ai-week-$appearance"
    # Pointing at a day of the tokens chart: its hover card.
    xdotool mousemove --window "$app_main" ${AI_CHART_AT:-986 940}
    sleep 1
    snap "ai-pointing-$appearance"
    local shot x
    for shot in month:${AI_MONTH_AT:-1116:120} yesterday:${AI_YESTERDAY_AT:-979:120}; do
      x=${shot#*:}
      xdotool mousemove --window "$app_main" "${x%:*}" "${x#*:}" click 1
      xdotool mousemove --window "$app_main" 5 600
      sleep 2
      snap "ai-${shot%%:*}-$appearance"
    done
  fi
  stop_app
}
if section ai; then
shoot_ai light
shoot_ai dark
fi

# --- The first run: each page on a fresh home ------------------------------
#   onboarding-<page>-light.png, onboarding-<page>-dark.png
#     punch, privacy, websites, history, first: each page as it opens
#     history-imported: after a five-day history came in
#     history-access:   the history file there but unreadable (the guide)
#     punched:          Return pressed on the punch page, the stamp landed
#     websites-on:      website names already on (the sites in focus)
# The seeded home is past the first run: each shot gets a home of its own
# whose settings open the flow on its page (and, for the history states,
# a history file and the import due at once, as after "Quit & Reopen").
shoot_onboarding() {
  local page=$1 step=$2 history=${3:-} extra=${4:-} key=${5:-} appearance
  for appearance in light dark; do
    local fresh=$work/onboarding-$page-$appearance
    mkdir -p "$fresh/.config/Quorlane"
    local due=""
    [ -n "$history" ] && due=', "importAfterRelaunch": true'
    printf '{"onboardingStep": %s, "printSound": false%s%s}\n' "$step" "$due" "$extra" \
      >"$fresh/.config/Quorlane/settings.json"
    if [ -n "$history" ]; then
      local file=$fresh/Library/Application\ Support/Knowledge/knowledgeC.db
      mkdir -p "$(dirname "$file")"
      python3 - "$file" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE ZOBJECT (Z_PK INTEGER PRIMARY KEY, ZSTREAMNAME VARCHAR, ZVALUESTRING VARCHAR, ZSTARTDATE TIMESTAMP, ZENDDATE TIMESTAMP)")
now = time.time() - 978307200
for day in range(1, 27):
    if day % 7 in (3, 4):
        continue
    start = now - day * 86400
    db.execute("INSERT INTO ZOBJECT (ZSTREAMNAME, ZVALUESTRING, ZSTARTDATE, ZENDDATE) VALUES ('/app/usage', 'com.microsoft.VSCode', ?, ?)", (start, start + 1800 + 900 * (day % 9)))
db.commit()
PY
      # Root reads every file: a FIFO in its place cannot be copied either.
      if [ "$history" = unreadable ]; then
        if [ "$(id -u)" = 0 ]; then rm -f "$file" && mkfifo "$file"; else chmod 000 "$file"; fi
      fi
    fi
    HOME=$fresh XDG_DATA_HOME=$fresh/.local/share XDG_CONFIG_HOME=$fresh/.config XDG_CACHE_HOME=$fresh/.cache \
      start_app "onboarding-$page-$appearance" "$appearance"
    if [ -n "$app_main" ]; then
      sleep 3 # the entrance: the logo, the rows, the wave
      if [ -n "$key" ]; then
        xdotool windowactivate --sync "$app_main" 2>/dev/null || true
        xdotool key "$key"
        sleep 0.7
      fi
      if [ -n "${SIZES:-}" ]; then
        local size
        for size in $SIZES; do
          xdotool windowsize --sync "$app_main" "${size%x*}" "${size#*x}" 2>/dev/null \
            || xdotool windowsize "$app_main" "${size%x*}" "${size#*x}"
          sleep 1
          snap "onboarding-$page-$size-$appearance"
        done
      else
        snap "onboarding-$page-$appearance"
      fi
    fi
    stop_app
    chmod -R u+rwX "$fresh" 2>/dev/null || true
  done
}
if section onboarding; then
shoot_onboarding punch 0
shoot_onboarding punched 0 "" "" Return
shoot_onboarding privacy 1
shoot_onboarding websites 2
shoot_onboarding websites-on 2 "" ', "websiteNames": true'
shoot_onboarding history 3
shoot_onboarding history-imported 3 readable
shoot_onboarding history-access 3 unreadable
shoot_onboarding first 4
fi

# --- GNOME on Wayland before its extension is on ---------------------------
#   onboarding-window-light.png, -dark.png   the first run's extension page
#   gnome-blind-<w>x<h>-<appearance>.png     Today at the window's minimum and
#                                            default sizes, the sidebar footer
#                                            saying the front window is unseen
#   gnome-settings-<appearance>.png          Settings: the notice and the
#                                            extension row with its button
#   gnome-tray-<appearance>.png              the tray panel and its notice
# The app is told it runs on GNOME Wayland; the private bus has no Shell, so
# it sees no front window, as before the extension is loaded.
if section gnome; then
XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME shoot_onboarding window 5
fi
shoot_gnome_blind() {
  local appearance=$1 size
  XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME start_app "gnome-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    for size in 1100x720 1220x819; do
      show_screen "${size%x*}" "${size#*x}" ctrl+1
      sleep 1.5
      snap "gnome-blind-$size-$appearance"
    done
    show_screen 1220 819 ctrl+6
    sleep 1.5
    snap "gnome-settings-$appearance"
    shoot_tray_panel "gnome-tray-$appearance" "$app_pid"
  fi
  stop_app
}
if section gnome; then
shoot_gnome_blind light
shoot_gnome_blind dark
fi

# --- Every screen at the window's smallest and default sizes ---------------
#   sizes-<n>-<w>x<h>-<appearance>.png     the six screens (Ctrl+1 to Ctrl+6)
#                                          at 1100 x 720 and 1220 x 819
#   sizes-tray-panel-<appearance>.png      the tray panel
#   sizes-<n>-1100x720-sidebar-260-<appearance>.png   the six screens at the
#                                          smallest size beside the widest sidebar
#   onboarding-<page>-<w>x<h>-<appearance>.png   the first run's pages at
#                                          the same two sizes
shoot_sizes() {
  local appearance=$1 size n
  start_app "sizes-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 1.5
    for size in 1100x720 1220x819; do
      for n in 1 2 3 4 5 6; do
        show_screen "${size%x*}" "${size#*x}" "ctrl+$n"
        xdotool mousemove --window "$app_main" 5 300
        # The dial sweeps in, the bars rise, the AI tools' histories load.
        sleep 3
        snap "sizes-$n-$size-$appearance"
      done
    done
    shoot_tray_panel "sizes-tray-panel-$appearance" "$app_pid"
  fi
  stop_app
  # The sidebar dragged to its widest leaves the screens the least room.
  local settings=$XDG_CONFIG_HOME/Quorlane/settings.json
  cp "$settings" "$work/settings.json"
  python3 - "$settings" <<'PY'
import json, sys
with open(sys.argv[1]) as f:
    values = json.load(f)
values["sidebarWidth"] = 260
with open(sys.argv[1], "w") as f:
    json.dump(values, f)
PY
  start_app "sizes-sidebar-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 1.5
    for n in 1 2 3 4 5 6; do
      show_screen 1100 720 "ctrl+$n"
      xdotool mousemove --window "$app_main" 5 300
      sleep 3
      snap "sizes-$n-1100x720-sidebar-260-$appearance"
    done
  fi
  stop_app
  cp "$work/settings.json" "$settings"
}
if section sizes; then
  shoot_sizes light
  shoot_sizes dark
  for page in punch:0 privacy:1 websites:2 history:3 first:4; do
    SIZES="1100x720 1220x819" shoot_onboarding "${page%:*}" "${page#*:}"
  done
fi

# --- What the keyboard reaches, at the window's smallest and default sizes --
#   reach-apps-<w>x<h>-<appearance>.png      Apps & Sites with the item panel
#                                            open beside the list (a row
#                                            clicked)
#   reach-cards-<w>x<h>-<appearance>.png     the printed cards after three Tabs:
#                                            the ring on the calendar's
#                                            Previous month
#   reach-composer-<appearance>.png          the share composer after Tab
#                                            twice: the ring on an option
#   onboarding-websites-keys-<w>x<h>-<appearance>.png   Shift+Tab on the first
#                                            run: the ring on Skip
# The row's place: APPS_ROW_X and APPS_ROW_Y, in the window.
shoot_reach() {
  local appearance=$1 size
  start_app "reach-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 1.5
    for size in 1100x720 1220x819; do
      show_screen "${size%x*}" "${size#*x}" ctrl+3
      sleep 2
      xdotool mousemove --window "$app_main" "${APPS_ROW_X:-500}" "${APPS_ROW_Y:-520}" click 1
      sleep 1.5
      xdotool mousemove --window "$app_main" 5 300
      snap "reach-apps-$size-$appearance"
      xdotool key --window "$app_main" Escape
      show_screen "${size%x*}" "${size#*x}" ctrl+5
      sleep 2
      xdotool key --window "$app_main" Tab Tab Tab
      sleep 0.7
      snap "reach-cards-$size-$appearance"
    done
  fi
  stop_app
  "$build/src/quorlane_gallery" --page composer --appearance "$appearance" >"$work/reach-composer.log" 2>&1 &
  local pid=$! id=""
  pids+=("$pid")
  for _ in $(seq 100); do
    id=$(windows_of "$pid" | head -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -n "$id" ]; then
    sleep 1.5
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    xdotool key --window "$id" Tab Tab
    sleep 0.7
    import -window "$id" "$out/reach-composer-$appearance.png"
    echo "wrote $out/reach-composer-$appearance.png"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
if section reach; then
  shoot_reach light
  shoot_reach dark
  SIZES="1100x720 1220x819" shoot_onboarding websites-keys 2 "" "" shift+Tab
fi

# --- Ask's popover and the model server row, as the window changes ------------
#   ask-popover-<w>x<h>-<appearance>.png    Week with Ask open (Ctrl+J), the
#                                           window resized to the size while
#                                           open (the screen around the window)
#   ask-settings-<w>x<h>-<appearance>.png   then Ctrl+6: the popover gone
#   ask-server-<w>x<h>-<appearance>.png     Settings scrolled to the AI card,
#                                           a model server answering at the
#                                           address set
#   ask-sort-<w>x<h>-<appearance>.png       Apps & Sites, pointing at "Sort N
#                                           with AI" (its help inside the window)
#   ask-stalled-<w>x<h>-<appearance>.png    the popover on a question whose
#                                           server stalls (and so hears no
#                                           look at it) for over 20 s
#   ask-server-page-<w>x<h>-<appearance>.png  the AI card on an address that
#                                           serves a web page
#   ask-none-<w>x<h>-<appearance>.png       the popover with no model server set
#   ask-page-<w>x<h>-<appearance>.png       the popover on an address that
#                                           serves a web page
#   ask-whole-<w>x<h>-<appearance>.png      the popover on a question answered
#                                           by a server that does not stream
# A tiny model server on the loopback interface, one request at a time:
# "list" lists one model; "stall" lists it too, but takes a question and
# never answers it, so every later request waits as on a stopped server;
# "page" serves a web page wherever it is asked; "whole" answers each
# question in one JSON body, not streamed. Its port goes to
# $work/model-server-<mode>.port.
start_model_server() {
  local mode=${1:-list}
  python3 "$root/scripts/lib/listing-model-server.py" "$work/model-server-$mode.port" qwen2.5:7b "$mode" &
  pids+=($!)
  for _ in $(seq 50); do
    [ -s "$work/model-server-$mode.port" ] && break
    sleep 0.1
  done
}
# Points the app's settings at the model server of a mode ("none": at no
# server).
use_model_server() {
  local port=
  [ "$1" = none ] || port=$(cat "$work/model-server-$1.port")
  python3 - "$XDG_CONFIG_HOME/Quorlane/settings.json" "$port" <<'PY'
import json, sys
with open(sys.argv[1]) as f:
    values = json.load(f)
values["modelServer"] = "http://127.0.0.1:" + sys.argv[2] if sys.argv[2] else ""
# Today's card would print as the app starts and stand over the window.
values["printMinutes"] = 24 * 60 - 1
with open(sys.argv[1], "w") as f:
    json.dump(values, f)
PY
}
# Settings scrolled down to the AI card.
show_ai_card() {
  local width=$1 height=$2
  show_screen "$width" "$height" ctrl+6
  sleep 1.5
  # The AI card is far down the column.
  xdotool mousemove --window "$app_main" $((width / 2 + 110)) $((height / 2)) click --repeat 5 5
  sleep 1.5
}
# The main window to a size, once the window manager has taken it.
resize_main() {
  xdotool windowsize --sync "$app_main" "$1" "$2" 2>/dev/null || xdotool windowsize "$app_main" "$1" "$2"
}
# The screen around the main window (the popover is a window of its own).
snap_around() {
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$app_main")"
  x=$((X > 20 ? X - 20 : 0)) y=$((Y > 20 ? Y - 20 : 0)) w=$((WIDTH + 40)) h=$((HEIGHT + 40))
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$1.png"
  echo "wrote $out/$1.png"
}
shoot_ask() {
  local appearance=$1 size width height
  local settings=$XDG_CONFIG_HOME/Quorlane/settings.json
  cp "$settings" "$work/settings-ask.json"
  use_model_server list
  start_app "ask-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 1.5
    for size in 1100x720 1220x819; do
      width=${size%x*} height=${size#*x}
      # Opened at the other size, then the window takes this one.
      if [ "$width" = 1100 ]; then show_screen 1220 819 ctrl+2; else show_screen 1100 720 ctrl+2; fi
      sleep 1.5
      xdotool key --window "$app_main" ctrl+j
      sleep 1
      resize_main "$width" "$height"
      sleep 1
      snap_around "ask-popover-$size-$appearance"
      xdotool key ctrl+6
      sleep 1.5
      snap_around "ask-settings-$size-$appearance"
      show_ai_card "$width" "$height"
      snap "ask-server-$size-$appearance"
      # The sort pill stands at the end of the chip row, over the list.
      show_screen "$width" "$height" ctrl+3
      sleep 3
      xdotool mousemove --window "$app_main" $((width - 110)) 433
      sleep 1
      snap "ask-sort-$size-$appearance"
    done
  fi
  stop_app
  cp "$work/settings-ask.json" "$settings"
}
# The popover opened on Week, a question asked in it when one is given and
# waited on for the seconds given, then photographed at both window sizes
# as <name>-<size>-<appearance>.png.
snap_popover() {
  local name=$1 appearance=$2 question=$3 wait=$4 size
  show_screen 1220 819 ctrl+2
  sleep 1.5
  xdotool key --window "$app_main" ctrl+j
  sleep 1
  if [ -n "$question" ]; then
    xdotool type --delay 20 "$question"
    xdotool key Return
    sleep "$wait"
  fi
  for size in 1100x720 1220x819; do
    resize_main "${size%x*}" "${size#*x}"
    sleep 1
    snap_around "$name-$size-$appearance"
  done
}
shoot_ask_states() {
  local appearance=$1 size width height
  local settings=$XDG_CONFIG_HOME/Quorlane/settings.json
  cp "$settings" "$work/settings-ask.json"
  # A fresh stalling server each time: the last one is still asleep.
  rm -f "$work/model-server-stall.port"
  start_model_server stall
  use_model_server stall
  start_app "ask-stall-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 1.5
    # Past the next look at the server, which hears nothing.
    snap_popover ask-stalled "$appearance" "How long was I on screen today?" 22
  fi
  stop_app
  use_model_server page
  start_app "ask-page-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 1.5
    for size in 1100x720 1220x819; do
      width=${size%x*} height=${size#*x}
      show_screen 1220 819 ctrl+2
      sleep 1
      show_ai_card "$width" "$height"
      snap "ask-server-page-$size-$appearance"
    done
  fi
  stop_app
  cp "$work/settings-ask.json" "$settings"
}
# The popover's words on each kind of server: none set, a web page, and a
# server that answers without streaming.
shoot_ask_words() {
  local appearance=$1 mode question
  local settings=$XDG_CONFIG_HOME/Quorlane/settings.json
  cp "$settings" "$work/settings-ask.json"
  for mode in none page whole; do
    question=
    [ "$mode" = whole ] && question="How long was I on screen today?"
    use_model_server "$mode"
    start_app "ask-$mode-$appearance" "$appearance"
    if [ -n "$app_main" ]; then
      sleep 1.5
      snap_popover "ask-$mode" "$appearance" "$question" 3
    fi
    stop_app
  done
  cp "$work/settings-ask.json" "$settings"
}
if section ask; then
  start_model_server list
  start_model_server page
  start_model_server whole
  shoot_ask light
  shoot_ask dark
  shoot_ask_states light
  shoot_ask_states dark
  shoot_ask_words light
  shoot_ask_words dark
fi

# --- The window as it opens on the screen of the run ------------------------
#   fit-<W>x<H>[-scale<n>]-<shot>-<appearance>.png   the whole screen:
#     punch, websites:   the first run's first page and the website names page
#     today, settings:   Today and Settings on the seeded home
#     printer:           today's card printed by Ctrl+P, fully out, with its
#                        controls
#     printer-keys:      the same after F6: the keyboard on its first control
#     ask:               the Ask popover on Today (Ctrl+J)
#     cards:             the printed cards (Ctrl+5)
#     tray-panel:        the tray panel a click on the tray's icon opens
# The window opens at the size the screen leaves it, as the app decides.
shoot_fit() {
  local appearance=$1 tag
  tag=fit-${screen%x*}${QT_SCALE_FACTOR:+-scale$QT_SCALE_FACTOR}${QT_FONT_DPI:+-dpi$QT_FONT_DPI}
  [ "${QUORLANE_TRAY_EDGE:-top}" = top ] || tag=$tag-$QUORLANE_TRAY_EDGE-panel
  [ "${QUORLANE_WINDOW_MANAGER:-openbox}" = openbox ] || tag=$tag-$QUORLANE_WINDOW_MANAGER
  local fresh=$work/fit-first-$appearance
  mkdir -p "$fresh/.config/Quorlane"
  printf '{"onboardingStep": 0, "printSound": false}\n' >"$fresh/.config/Quorlane/settings.json"
  HOME=$fresh XDG_DATA_HOME=$fresh/.local/share XDG_CONFIG_HOME=$fresh/.config XDG_CACHE_HOME=$fresh/.cache \
    start_app "$tag-first-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 3 # the entrance
    import -window root "$out/$tag-punch-$appearance.png"
    echo "wrote $out/$tag-punch-$appearance.png"
    # Punch in, on to the privacy page by itself, then Continue.
    xdotool windowactivate --sync "$app_main" 2>/dev/null || true
    xdotool key Return
    sleep 2.5
    xdotool key Return
    sleep 2
    import -window root "$out/$tag-websites-$appearance.png"
    echo "wrote $out/$tag-websites-$appearance.png"
  fi
  stop_app
  local settings=$XDG_CONFIG_HOME/Quorlane/settings.json
  cp "$settings" "$work/settings-fit.json"
  python3 - "$settings" <<'PY'
import json, sys
with open(sys.argv[1]) as f:
    values = json.load(f)
# The evening's card would print as the app starts and stand over the window.
values["printMinutes"] = 24 * 60 - 1
values["printSound"] = False
with open(sys.argv[1], "w") as f:
    json.dump(values, f)
PY
  start_app "$tag-$appearance" "$appearance"
  if [ -n "$app_main" ]; then
    sleep 3
    xdotool mousemove 0 0
    import -window root "$out/$tag-today-$appearance.png"
    echo "wrote $out/$tag-today-$appearance.png"
    xdotool windowactivate --sync "$app_main" 2>/dev/null || true
    xdotool key ctrl+6
    sleep 2
    import -window root "$out/$tag-settings-$appearance.png"
    echo "wrote $out/$tag-settings-$appearance.png"
    xdotool key ctrl+1
    sleep 1
    xdotool key ctrl+p
    # The slot opens, a long card feeds out at 19 points a step.
    sleep 7
    import -window root "$out/$tag-printer-$appearance.png"
    echo "wrote $out/$tag-printer-$appearance.png"
    xdotool key F6
    sleep 1
    import -window root "$out/$tag-printer-keys-$appearance.png"
    echo "wrote $out/$tag-printer-keys-$appearance.png"
    xdotool key Escape
    sleep 1
    xdotool windowactivate --sync "$app_main" 2>/dev/null || true
    xdotool key ctrl+j
    sleep 1.5
    import -window root "$out/$tag-ask-$appearance.png"
    echo "wrote $out/$tag-ask-$appearance.png"
    xdotool key Escape
    sleep 0.5
    xdotool key ctrl+5
    sleep 2
    import -window root "$out/$tag-cards-$appearance.png"
    echo "wrote $out/$tag-cards-$appearance.png"
    shoot_tray_panel "$tag-tray-panel-$appearance" "$app_pid" screen
  fi
  stop_app
  cp "$work/settings-fit.json" "$settings"
}
if section fit; then
  shoot_fit light
  shoot_fit dark
fi
