#!/usr/bin/env bash
# Builds the Windows executable with mingw-w64 and checks it under Wine on a virtual
# X screen: the imports of adventure.exe, then every tests/wine/test_*.sh, each
# with a real 1024x768 Xvfb screen and a Wine prefix made fresh for this run.
# Usage: scripts/windows-check.sh [NAME...]  (only the checks whose file name
# contains one of the NAMEs). WINDOWS_BUILD_DIR chooses the build folder
# (default build-win); WINDOWS_CHECK_KEEP=1 keeps the temporary folder.
# Exit status: 0 all passed, 77 skipped (no cross compiler, Wine or X tools),
# 1 a failure. Every step is bounded in time; everything started is stopped.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WINDOWS_BUILD_DIR:-$root/build-win}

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
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | OPENGL32.DLL | MSVCRT.DLL | API-MS-WIN-*) ;;
    *) say "FAIL: adventure.exe needs $dll"; exit 1 ;;
    esac
done

# One temporary folder for the whole run: the Wine prefix and the worlds of the checks.
tmp=$(mktemp -d /tmp/windows-check.XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "${WINEPREFIX:-}" ]; then timeout 20 wineserver -k >/dev/null 2>&1; timeout 20 wineserver -w >/dev/null 2>&1; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    if [ -z "${WINDOWS_CHECK_KEEP:-}" ]; then rm -rf "$tmp"; else say "kept $tmp"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The X screen: the first free display from :150 on.
for display in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$display"
    for i in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && break 2
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
done
[ -n "$xvfb_pid" ] || { cat "$tmp/xvfb.log"; say "FAIL: could not start Xvfb"; exit 1; }

# A fresh, quiet 64-bit prefix, without the offers to install Mono and Gecko.
# Wine keeps its server's socket folder under TMPDIR: inside ours, it goes with it.
mkdir -p "$tmp/tmp"
export TMPDIR=$tmp/tmp
export WINEPREFIX=$tmp/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
say "making a Wine prefix on $DISPLAY"
timeout 180 wineboot -i >"$tmp/wineboot.log" 2>&1 || { cat "$tmp/wineboot.log"; say "FAIL: wineboot"; exit 1; }
timeout 120 wineserver -w || { say "FAIL: the Wine prefix did not settle"; exit 1; }

export GAME_EXE=$exe WINE=$wine WINE_CHECK_TMP=$tmp
failed=0
ran=0
for script in "$root"/tests/wine/test_*.sh; do
    [ -f "$script" ] || continue
    name=$(basename "$script" .sh)
    if [ $# -gt 0 ]; then
        wanted=
        for pattern in "$@"; do case "$name" in *"$pattern"*) wanted=1 ;; esac; done
        [ -n "$wanted" ] || continue
    fi
    ran=$((ran + 1))
    say "== $name"
    timeout -k 5 180 bash "$script"
    status=$?
    # Whatever the check left behind goes with the server before the next one.
    timeout 20 wineserver -k >/dev/null 2>&1
    timeout 20 wineserver -w >/dev/null 2>&1
    case $status in
    0) say "PASS $name" ;;
    77) say "SKIP $name" ;;
    124 | 137) say "FAIL $name (timed out)"; failed=$((failed + 1)) ;;
    *) say "FAIL $name (status $status)"; failed=$((failed + 1)) ;;
    esac
done
[ $ran -gt 0 ] || { say "FAIL: no check ran"; exit 1; }
[ $failed -eq 0 ] || { say "$failed of $ran checks failed"; exit 1; }
say "all $ran checks passed"
exit 0
