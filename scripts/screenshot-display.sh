# What both screenshot scripts share: the demo to run, the output folder, and a private X
# display (Xvfb on a free display number) with a plain desktop colour and trayer as the tray
# host. Sourced; every process it starts is in `pids` and ends with the script.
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

# Xvfb chooses a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "screenshots: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
# A plain desktop colour instead of Xvfb's black.
display -window root -size 8x8 'xc:#4a6f96' 2>/dev/null || true  # ends with status 1 even so

# The tray host, so the program shows its tray icon.
trayer --edge top --align right --widthtype request --height 24 --transparent false \
  --tint 0xd8d8d8 --SetDockType true >"$work/trayer.log" 2>&1 &
pids+=($!)
timeout 10 xdotool search --sync --class trayer >/dev/null
