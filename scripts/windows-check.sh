#!/usr/bin/env bash
# Builds the Windows executable with mingw-w64 and checks it under Wine: the imports
# of adventure.exe, then every tests/wine/test_*.sh, side by side (WINDOWS_CHECK_JOBS
# at a time, 6 unless set), each with a real 1024x768 Xvfb screen of its own and a
# Wine prefix of its own (a copy of one made fresh for this run, so each has its own
# Wine server); their reports follow in the order of their names.
# Usage: scripts/windows-check.sh [--build-only] [NAME...]  (only the checks whose
# file name contains one of the NAMEs; --build-only builds and checks the imports,
# and runs no check: the test command builds beside its other builds). WINDOWS_BUILD_DIR chooses the build folder
# (default build-win); WINE_SAMPLE_WORLD the generated sample world (default
# build/sample-world); WINDOWS_CHECK_KEEP=1 keeps the temporary folder.
# Exit status: 0 all passed, 77 skipped (no cross compiler, Wine or X tools),
# 1 a failure. Every step is bounded in time; everything started is stopped.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WINDOWS_BUILD_DIR:-$root/build-win}

build_only=
if [ "${1:-}" = "--build-only" ]; then build_only=1; shift; fi

say() { echo "windows-check: $*"; }
skip() { say "skipped: $*"; exit 77; }

# What the check needs. The cross compiler and Wine decide whether it can run at all.
compiler=$(command -v x86_64-w64-mingw32-g++-win32 || command -v x86_64-w64-mingw32-g++) ||
    skip "no x86_64-w64-mingw32 C++ compiler"
wine=$(command -v wine || command -v wine64) || skip "no wine"
for tool in wineboot wineserver Xvfb xdotool xdpyinfo xprop import convert python3 cmake timeout; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)

# The build.
say "building $build (compiler $compiler)"
tmp_log=$(mktemp /tmp/windows-check-build.XXXXXX)
timeout 600 cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    >"$tmp_log" 2>&1 || { cat "$tmp_log"; rm -f "$tmp_log"; say "FAIL: configure"; exit 1; }
timeout 1800 cmake --build "$build" -j "$(nproc)" >"$tmp_log" 2>&1 ||
    { tail -n 60 "$tmp_log"; rm -f "$tmp_log"; say "FAIL: build"; exit 1; }
grep -i 'warning' "$tmp_log"
rm -f "$tmp_log"
exe=$build/adventure.exe
[ -f "$exe" ] || { say "FAIL: no $exe"; exit 1; }

# A GUI program that needs only the system's own DLLs.
headers=$("$objdump" -p "$exe")
echo "$headers" | grep -q 'Subsystem.*Windows GUI' || { say "FAIL: adventure.exe is not a GUI program"; exit 1; }
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
say "imports: $(echo $dlls)"
for dll in $dlls; do
    case "$dll" in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | OPENGL32.DLL | WINMM.DLL | MSVCRT.DLL | API-MS-WIN-*) ;;
    *) say "FAIL: adventure.exe needs $dll"; exit 1 ;;
    esac
done
[ -z "$build_only" ] || { say "built; no check run (--build-only)"; exit 0; }

# One temporary folder for the whole run: the Wine prefixes, the screens' logs and
# the worlds of the checks.
tmp=$(mktemp -d /tmp/windows-check.XXXXXX)
screens=()
cleanup() {
    for prefix in "$tmp"/prefix "$tmp"/check-*/prefix; do
        [ -d "$prefix" ] || continue
        WINEPREFIX=$prefix timeout 20 wineserver -k >/dev/null 2>&1
        WINEPREFIX=$prefix timeout 20 wineserver -w >/dev/null 2>&1
    done
    for pid in "${screens[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    if [ -z "${WINDOWS_CHECK_KEEP:-}" ]; then rm -rf "$tmp"; else say "kept $tmp"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# start_screen LOG: starts an X screen on the first free display from :150 on and
# sets screen_display and screen_pid; false when none would start.
screen_display=
screen_pid=
start_screen() {
    local display i
    for display in $(seq 150 249); do
        [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
        Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$1" 2>&1 &
        screen_pid=$!
        for i in $(seq 1 100); do
            if DISPLAY=":$display" xdpyinfo >/dev/null 2>&1; then
                screen_display=":$display"
                screens+=("$screen_pid")
                return 0
            fi
            kill -0 "$screen_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$screen_pid" 2>/dev/null
        wait "$screen_pid" 2>/dev/null
    done
    return 1
}

# A fresh, quiet 64-bit prefix, without the offers to install Mono and Gecko, made on
# a screen of its own. Wine keeps its server's socket folder under TMPDIR: inside
# ours, it goes with it.
start_screen "$tmp/xvfb.log" || { cat "$tmp/xvfb.log"; say "FAIL: could not start Xvfb"; exit 1; }
mkdir -p "$tmp/tmp"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
say "making a Wine prefix on $screen_display"
DISPLAY=$screen_display TMPDIR=$tmp/tmp WINEPREFIX=$tmp/prefix timeout 180 wineboot -i >"$tmp/wineboot.log" 2>&1 ||
    { cat "$tmp/wineboot.log"; say "FAIL: wineboot"; exit 1; }
TMPDIR=$tmp/tmp WINEPREFIX=$tmp/prefix timeout 120 wineserver -w || { say "FAIL: the Wine prefix did not settle"; exit 1; }

export GAME_EXE=$exe WINE=$wine
# The checks' Python measures of screenshots import tests/support/screenshot.py.
export PYTHONPATH="$root/tests/support${PYTHONPATH:+:$PYTHONPATH}"
# The sample world is generated by the Linux build's tools; its check skips without it.
export WINE_SAMPLE_WORLD=${WINE_SAMPLE_WORLD:-$root/build/sample-world}

# The checks asked for, in the order of their names.
checks=()
for script in "$root"/tests/wine/test_*.sh; do
    [ -f "$script" ] || continue
    name=$(basename "$script" .sh)
    if [ $# -gt 0 ]; then
        wanted=
        for pattern in "$@"; do case "$name" in *"$pattern"*) wanted=1 ;; esac; done
        [ -n "$wanted" ] || continue
    fi
    checks+=("$name")
done
[ ${#checks[@]} -gt 0 ] || { say "FAIL: no check ran"; exit 1; }

# run_check NAME: the check in its own folder, screen, prefix and Wine server; its
# output goes to the folder's log and its status to the folder's status file.
run_check() {
    local name=$1 dir=$tmp/check-$1 status
    mkdir -p "$dir/tmp"
    cp -a "$tmp/prefix" "$dir/prefix"
    (
        export DISPLAY=$2 TMPDIR=$dir/tmp WINEPREFIX=$dir/prefix WINE_CHECK_TMP=$dir
        timeout -k 5 180 bash "$root/tests/wine/$name.sh"
        status=$?
        # Whatever the check left behind goes with its server.
        timeout 20 wineserver -k >/dev/null 2>&1
        timeout 20 wineserver -w >/dev/null 2>&1
        exit $status
    ) >"$dir/log" 2>&1
    echo $? >"$dir/status"
}

jobs=${WINDOWS_CHECK_JOBS:-6}
say "running ${#checks[@]} checks, $jobs at a time"
# The screens are background jobs too: waits name the checks' own processes.
pids=()
for name in "${checks[@]}"; do
    while true; do
        alive=()
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive+=("$pid"); done
        pids=("${alive[@]}")
        [ ${#pids[@]} -lt "$jobs" ] && break
        wait -n "${pids[@]}"
    done
    start_screen "$tmp/xvfb-$name.log" || { cat "$tmp/xvfb-$name.log"; say "FAIL: could not start Xvfb for $name"; exit 1; }
    run_check "$name" "$screen_display" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

failed=0
skipped=0
for name in "${checks[@]}"; do
    say "== $name"
    cat "$tmp/check-$name/log"
    status=$(cat "$tmp/check-$name/status" 2>/dev/null || echo 1)
    case $status in
    0) say "PASS $name" ;;
    77) say "SKIP $name"; skipped=$((skipped + 1)) ;;
    124 | 137) say "FAIL $name (timed out)"; failed=$((failed + 1)) ;;
    *) say "FAIL $name (status $status)"; failed=$((failed + 1)) ;;
    esac
done
ran=${#checks[@]}
[ $failed -eq 0 ] || { say "$failed of $ran checks failed"; exit 1; }
say "$((ran - skipped)) of $ran checks passed, $skipped skipped"
exit 0
