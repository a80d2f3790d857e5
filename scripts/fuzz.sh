#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 60),
# starting from the seed corpora in fuzz/corpus/<target>. Prints executions and crashes per
# target; exits non-zero when any target crashed. Crash inputs stay in build/fuzz/crashes.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_FUZZ=ON >/dev/null || exit 1
cmake --build build/fuzz --target fuzzers -j "$(nproc)" >/dev/null || exit 1

export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p build/fuzz/crashes build/fuzz/work
failed=0
printf '%-20s %12s %8s\n' target executions crashes
for target in fuzz_center_reply fuzz_config_load fuzz_password fuzz_route_item fuzz_form_cookie; do
  work=build/fuzz/work/$target
  rm -rf "$work" && mkdir -p "$work"
  [ -d fuzz/corpus/$target ] && cp fuzz/corpus/$target/* "$work"/ 2>/dev/null
  log=build/fuzz/$target.log
  # Xerces-C 3.2.4 leaks small blocks on some broken grammars (content models it gives up
  # on); the XML targets check crashes and hangs, and the test suite under ASan checks our
  # own leaks around the parser.
  leaks=1
  case $target in fuzz_center_reply|fuzz_config_load) leaks=0 ;; esac
  ASAN_OPTIONS=detect_leaks=$leaks build/fuzz/fuzz/$target "$work" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -detect_leaks=$leaks -artifact_prefix=build/fuzz/crashes/$target- >"$log" 2>&1
  rc=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  [ -n "$execs" ] || execs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  crashes=0
  if [ $rc -ne 0 ]; then crashes=1; failed=1; tail -30 "$log"; fi
  printf '%-20s %12s %8s\n' "$target" "${execs:-0}" "$crashes"
done
exit $failed
