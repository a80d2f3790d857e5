#!/usr/bin/env bash
# Makes the README's screenshots of the demo under Xvfb, in English and Korean, with trayer as
# the tray host, and writes them to docs/screenshots/*.png. Needs a built demo
# (scripts/build.sh). Add a shot with one line at the end:
#
#   shot NAME LANG [ACTION]...
#
# starts a fresh demo in LANG (en, ko or zh), waits until its window is mapped, runs each
# ACTION and saves the window as docs/screenshots/NAME.png. An ACTION is "sleep SECONDS" or an
# xdotool command line (keys and clicks go to the demo's window, which has the focus; %w
# stands for its id), e.g.
#   shot login-filled en "type demo" "key Tab" "type demo" "mousemove --window %w 40 200" "click 1"
# With SHOT_TARGET=screen before shot, the whole screen is saved instead (tray, menus).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/screenshot-display.sh

# Saves $2 (a window id or "root") as $1 once two captures in a row are the same, so the
# picture is taken after the window has finished drawing.
capture() {
  local file=$1 window=$2 previous="" current
  for i in $(seq 20); do
    import -window "$window" "$work/capture-$i.png"
    current=$(md5sum <"$work/capture-$i.png")
    if [ "$current" = "$previous" ]; then
      cp "$work/capture-$i.png" "$file"
      return 0
    fi
    previous=$current
    sleep 0.3
  done
  echo "screenshots: $file kept changing; saving the last capture" >&2
  cp "$work/capture-20.png" "$file"
}

shot() {
  local name=$1 lang=$2 locale
  shift 2
  case $lang in
    en) locale=en_US.UTF-8 ;;
    ko) locale=ko_KR.UTF-8 ;;
    zh) locale=zh_CN.UTF-8 ;;
    *) echo "screenshots: unknown language $lang" >&2; return 1 ;;
  esac
  # A fresh home for every shot: the demo's settings and its single-instance lock.
  local home="$work/home-$name"
  mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
  env -u LC_ALL -u LC_MESSAGES HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    LANG="$locale" LANGUAGE="$lang" QT_QPA_PLATFORM=xcb "$demo" >"$work/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || {
    cat "$work/$name.log" >&2
    echo "screenshots: no window for $name" >&2
    return 1
  }
  # No window manager: give the window the keyboard focus by hand.
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  for action in "$@"; do
    if [[ $action == sleep\ * ]]; then
      sleep "${action#sleep }"
    else
      # shellcheck disable=SC2086 # an action is an xdotool command line
      xdotool ${action//%w/$window}
    fi
  done
  if [ "${SHOT_TARGET:-window}" = screen ]; then
    capture "$out/$name.png" root
  else
    capture "$out/$name.png" "$window"
  fi
  echo "screenshots: $out/$name.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

shot login-en en "sleep 0.5" "type demo" "key Tab" "type demo"
shot login-ko ko "sleep 0.5" "type demo" "key Tab" "type demo"
# The whole screen, with the tray host at the top right:
#   SHOT_TARGET=screen shot tray-en en "sleep 1"
