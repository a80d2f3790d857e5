#!/usr/bin/env bash
# Installs what is missing, builds everything, runs the whole test suite and checks the Debian
# package (scripts/check-package.sh). With CI=true or CORVANE_ALL=1 it then runs the suite
# under the sanitizers (scripts/run-sanitizers.sh) and a short libFuzzer run of every fuzz
# target (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
bash scripts/build.sh -DCORVANE_WERROR=$werror
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" "$@"
echo "== Debian package"
bash scripts/check-package.sh

if [ "${CI:-}" = "true" ] || [ "${CORVANE_ALL:-}" = "1" ]; then
  status=0 # both always run; either failing fails the whole run
  echo "== Sanitizers"
  bash scripts/run-sanitizers.sh || status=1
  echo "== Fuzzing (15 s per target)"
  FUZZ_SECONDS=15 bash scripts/fuzz.sh || status=1
  exit $status
else
  echo "Sanitizer and fuzz runs skipped; CORVANE_ALL=1 bash scripts/run-tests.sh runs them too."
fi
