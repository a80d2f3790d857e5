#!/usr/bin/env bash
# Installs what is missing, builds and starts the demo: the wizard with the substitute
# center on loopback and the simulated VPN service, on its own configuration folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
demo=build/src/app/varnexcw-demo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: starting the demo under Xvfb (xvfb-run); set DISPLAY to see its window." >&2
  exec xvfb-run -a "$demo" "$@"
fi
exec "$demo" "$@"
