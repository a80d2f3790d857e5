#!/usr/bin/env bash
# Installs what is missing, builds and starts the demo: the wizard with the substitute
# center on loopback and the simulated VPN service, on its own configuration folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
demo=build/src/app/varnexcw-demo
if [ ! -x "$demo" ]; then
  demo=build/src/app/varnexcw
fi
exec "$demo" "$@"
