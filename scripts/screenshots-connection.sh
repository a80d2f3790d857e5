#!/usr/bin/env bash
# Pictures of a connection in the demo under Xvfb, in English and Korean: the progress page
# while connecting, the notices page, and the connection monitor opened from the tray menu.
# Writes docs/screenshots/{progress,notices,monitor}-{en,ko}.png. Needs a built demo
# (scripts/build.sh); BUILD_DIR picks another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=$(realpath "${BUILD_DIR:-build}")/src/app/varnexcw-demo
out=docs/screenshots
[ -x "$demo" ] || { echo "screenshots: build the demo first (bash scripts/build.sh)" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "screenshots: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
display -window root -size 8x8 'xc:#4a6f96' 2>/dev/null || true
# A tray host, so the wizard can wait in the tray and its menu opens the monitor.
trayer --edge top --align right --widthtype request --height 24 --transparent false \
  --tint 0xd8d8d8 --SetDockType true >"$work/trayer.log" 2>&1 &
pids+=($!)
timeout 10 xdotool search --sync --class trayer >/dev/null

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
  xdotool key Down Return
  local monitor
  monitor=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" --name "^$title\$" | head -n 1) || true
  [ -n "$monitor" ] || { echo "screenshots: the monitor did not open" >&2; return 1; }
  # A few seconds of traffic for the graph.
  sleep 8
  import -window "$monitor" "$out/monitor-$lang.png"
  echo "screenshots: $out/progress-$lang.png $out/notices-$lang.png $out/monitor-$lang.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

run en
run ko
