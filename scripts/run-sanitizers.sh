#!/usr/bin/env bash
# Builds the suite under AddressSanitizer+UBSan (build/asan) and runs all of it, then under
# ThreadSanitizer (build/tsan) and runs the subsystems with worker threads. Build and test
# output go to build/<asan|tsan>/sanitizer-{build,ctest}.log; the ctest summaries are printed.
# Exits non-zero when a build fails or a test fails (a sanitizer report fails its test).
# CI=true builds with -Werror. Extra arguments go to both ctest runs (e.g. -R Name).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2 # the build machine is shared; never more than two jobs
export QT_QPA_PLATFORM=offscreen

# Reports stop the test at once and fail it. Each suppression file says why each entry is
# there; none covers a report whose top frames are ours.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp:print_suppressions=0
# GSlice hands out blocks from per-thread magazines behind GLib's own locks; with malloc
# underneath, TSan tracks those blocks like any other allocation.
export G_SLICE=always-malloc

failed=0

# build_and_test <dir> <sanitizer> <ctest args...>
build_and_test() {
  local dir=$1 sanitizer=$2
  shift 2
  mkdir -p "$dir"
  local blog=$dir/sanitizer-build.log tlog=$dir/sanitizer-ctest.log start=$SECONDS
  if ! { cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE="$sanitizer" \
           -DCORVANE_WERROR=$werror && cmake --build "$dir" -j "$jobs"; } >"$blog" 2>&1; then
    echo "build failed; last lines of $blog:"
    tail -40 "$blog"
    failed=1
    return
  fi
  echo "built in $((SECONDS - start)) s (log: $blog)"
  start=$SECONDS
  if ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" "$@" >"$tlog" 2>&1; then
    sed -n '/tests passed/,$p' "$tlog" | grep -v '^Internal ctest'
  else
    failed=1
    # The failing tests' own output (with the sanitizer report), then the summary.
    grep -E -B2 -A60 'WARNING: ThreadSanitizer|ERROR: (Address|Leak)Sanitizer|runtime error:' "$tlog" |
      head -200
    sed -n '/tests passed/,$p' "$tlog" | grep -v '^Internal ctest'
    echo "full output: $tlog"
  fi
  echo "tests ran in $((SECONDS - start)) s"
}

echo "== AddressSanitizer + UBSan: whole suite"
build_and_test build/asan address "$@"

# TSan covers the subsystems that start threads: the worker thread (base), the center
# search and exchanges (center), the dialer with its watcher and NetworkManager thread
# (dialer) and the route table (routing). The others run single-threaded code that ASan
# already covers.
echo "== ThreadSanitizer: base, center, dialer, routing"
build_and_test build/tsan thread -L 'base|center|dialer|routing' "$@"

exit $failed
