#!/usr/bin/env bash
# Pictures of a connection in the demo under Xvfb, in English and Korean: the progress page
# while connecting, the notices page, the tray menu and the connection monitor opened from it.
# Writes docs/screenshots/{progress,notices,tray-menu,monitor}-{en,ko}.png. Needs a built demo
# (scripts/build.sh); BUILD_DIR picks another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/screenshot-display.sh

# One run of the demo in $1 (en or ko): log in as "demo", picture the progress page while
# it dials, the notices page, then the monitor.
run() {
  local lang=$1 locale title
  # The monitor's caption (resources/strings/*/monitor.txt, 1090000).
  case $lang in
    en) locale=en_US.UTF-8 title='Connection State' ;;
    ko) locale=ko_KR.UTF-8 title='연결 상태' ;;
  esac
  local home="$work/home-$lang"
  mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
  env -u LC_ALL -u LC_MESSAGES HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    LANG="$locale" LANGUAGE="$lang" QT_QPA_PLATFORM=xcb "$demo" >"$work/demo-$lang.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.5
  # Enter in the password box moves to Connect; Space presses it.
  xdotool type demo; xdotool key Tab; xdotool type demo; xdotool key Return; xdotool key space
  # The dial takes about four seconds; the picture is taken halfway.
  sleep 2.2
  import -window "$window" "$out/progress-$lang.png"
  sleep 4
  import -window "$window" "$out/notices-$lang.png"

  # Escape sends the connected wizard to the tray; the tray menu's first command opens the
  # monitor.
  xdotool key Escape
  sleep 1
  # The tray icon is the demo's one visible window left, docked in trayer's panel.
  local icon
  icon=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$window" | head -n 1)
  xdotool mousemove --window "$icon" 11 11 click 3
  sleep 0.7
  # The tray with its menu, in the screen's top right corner.
  import -window root -crop 440x330+584+0 +repage "$out/tray-menu-$lang.png"
  xdotool key Down Return
  local monitor
  monitor=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" --name "^$title\$" | head -n 1) || true
  [ -n "$monitor" ] || { echo "screenshots: the monitor did not open" >&2; return 1; }
  # A few seconds of traffic for the graph.
  sleep 8
  import -window "$monitor" "$out/monitor-$lang.png"
  echo "screenshots: $out/progress-$lang.png $out/notices-$lang.png $out/tray-menu-$lang.png $out/monitor-$lang.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

run en
run ko
