#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite in a normal
# build and again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# end-to-end tests of the real executable under Xvfb, and the Windows build under
# Wine where the cross compiler and Wine are installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON
cmake --build build-asan -j "$jobs"

# Leak checking stays off: Mesa's drivers keep process-wide allocations until exit
# and unload before the check, so their reports cannot be told from the game's.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
echo "== tests, sanitizer build"
ctest --test-dir build-asan -j "$jobs" --output-on-failure || status=1
echo "== tests, normal build (with the end-to-end tests under Xvfb)"
ctest --test-dir build -j "$jobs" --output-on-failure || status=1

if [ -x "$root/scripts/windows-check.sh" ]; then
    echo "== the Windows build under Wine"
    set +e
    "$root/scripts/windows-check.sh"
    win=$?
    set -e
    if [ $win -eq 77 ]; then echo "Windows check skipped (no cross compiler or Wine)";
    elif [ $win -ne 0 ]; then echo "Windows check FAILED"; status=1; fi
fi
exit $status
