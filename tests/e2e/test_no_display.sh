#!/usr/bin/env bash
# With no display to open the game says so on standard error in one line, naming
# what failed with SDL's error, and ends with status 1 within a second: when DISPLAY
# is unset, when it names no server (SDL would fall back to its offscreen driver,
# which shows no window), when SDL's X11 driver is asked for and cannot start, and
# when the offscreen driver is asked for but finds no GL driver to make its window
# with, or no OpenGL context can be made (Mesa told to offer version 0.1). With no
# display nothing else is written: no line of SDL's or of the libraries under it
# (the Wayland library's complaint about XDG_RUNTIME_DIR, say); where the GL driver
# is broken, Mesa's own warnings naming what it could not load are left in. Needs
# no Xvfb.
set -u
GAME_EXE=$(readlink -f "$1")
tmp=$(mktemp -d /tmp/e2e.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# A display number no server listens on.
free=90
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

fail=0
check() {
    local name=$1 expected=$2 only_ours=$3
    shift 3
    local start elapsed status
    start=$(date +%s%N)
    (cd "$tmp" && exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$@" timeout -s KILL 10 "$GAME_EXE") \
        >"$tmp/out" 2>"$tmp/err"
    status=$?
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    line=$(grep "^adventure: cannot" "$tmp/err")
    echo "$name: status $status in $elapsed ms: $line"
    if [ "$status" -ne 1 ]; then echo "FAIL: $name: exit status $status" >&2; fail=1; fi
    if [ "$elapsed" -ge 1000 ]; then echo "FAIL: $name: took $elapsed ms" >&2; fail=1; fi
    if [ "$(grep -c "^adventure: cannot" "$tmp/err")" -ne 1 ]; then
        echo "FAIL: $name: not one line saying what failed:" >&2; cat "$tmp/err" >&2; fail=1
    fi
    if [ "$only_ours" = only-ours ] && grep -qv "^adventure: " "$tmp/err"; then
        echo "FAIL: $name: lines that are not the game's:" >&2; grep -v "^adventure: " "$tmp/err" >&2; fail=1
    fi
    if ! echo "$line" | grep -q -- "$expected"; then
        echo "FAIL: $name: the line does not say '$expected'" >&2; fail=1
    fi
}

check "DISPLAY unset" "cannot open a window: DISPLAY is not set, and SDL fell back to its offscreen driver" only-ours -u DISPLAY
check "DISPLAY=:$free" "cannot open a window: no display server answers at DISPLAY=:$free" only-ours DISPLAY=":$free"
check "x11 driver, DISPLAY=:$free" "cannot start SDL's video: .*x11" only-ours DISPLAY=":$free" SDL_VIDEODRIVER=x11
check "no GL driver" "cannot create the window: " with-mesa SDL_VIDEODRIVER=offscreen LIBGL_DRIVERS_PATH=/nonexistent
check "no OpenGL context" "cannot create the OpenGL context: " with-mesa SDL_VIDEODRIVER=offscreen MESA_GL_VERSION_OVERRIDE=0.1
[ $fail -eq 0 ] && echo "ok"
exit $fail
