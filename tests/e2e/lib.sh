# Helpers for end-to-end tests of the real executable in a real X window under
# Xvfb, driven by real key events (xdotool, XTEST). Source it, then call
# e2e_init "$@" with the arguments CTest passes: the executable, the source folder
# and the build folder. A test skips (exit 77) where Xvfb or xdotool is missing.
# Every wait is bounded; everything started here is stopped on exit.

# The game plays its sound on SDL's dummy audio device unless a test asks for
# another: it takes sound at the real rate and plays nothing, so a machine with no
# sound card runs the game as one with (the no-device case has its own test).
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_cleanup() {
    if [ -n "${GAME_PID:-}" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill -9 "$GAME_PID" 2>/dev/null; fi
    if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
    if [ -n "${E2E_TMP:-}" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_TMP"; fi
}

# e2e_init EXE SOURCE_DIR BINARY_DIR: checks the tools, starts Xvfb with a 1024x768 screen.
e2e_init() {
    GAME_EXE=$(readlink -f "$1")
    SOURCE_DIR=$2
    BINARY_DIR=$3
    for tool in Xvfb xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    # The tests' Python measures of screenshots import tests/support/screenshot.py.
    export PYTHONPATH="$SOURCE_DIR/tests/support${PYTHONPATH:+:$PYTHONPATH}"
    E2E_TMP=$(mktemp -d /tmp/e2e.XXXXXX)
    trap e2e_cleanup EXIT
    # Xvfb picks a free display itself and names it on fd 3, so tests can run side by side.
    # -noreset: by default the server resets when its last client leaves, and a game
    # started in that moment finds no display (SDL then falls back to a driver that
    # shows no window, which the game refuses).
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
        if [ -s "$E2E_TMP/display" ]; then
            export DISPLAY=":$(head -n 1 "$E2E_TMP/display" | tr -d '[:space:]')"
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    e2e_fail "could not start Xvfb"
}

# e2e_workdir: a fresh empty folder for one run of the game; prints its path.
e2e_workdir() {
    mktemp -d "$E2E_TMP/world.XXXXXX"
}

# e2e_start_game DIR: starts the game in DIR and waits for its window (GAME_WINDOW).
e2e_start_game() {
    (cd "$1" && exec "$GAME_EXE") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    GAME_PID=$!
    GAME_WINDOW=
    local i
    for i in $(seq 1 100); do
        GAME_WINDOW=$(xdotool search --name '^Title of the game$' 2>/dev/null | head -n 1 || true)
        [ -n "$GAME_WINDOW" ] && break
        kill -0 "$GAME_PID" 2>/dev/null || { cat "$E2E_TMP/game.err" >&2; e2e_fail "the game ended before its window appeared"; }
        sleep 0.1
    done
    [ -n "$GAME_WINDOW" ] || e2e_fail "no window titled 'Title of the game'"
    xdotool windowfocus --sync "$GAME_WINDOW" 2>/dev/null || true
}

# e2e_key KEY...: presses and releases keys (xdotool names: Escape, space, Up, alt+F4),
# each released as soon as it is pressed: the game holds a key it saw pressed for at
# least the next frame, and a message box acts on the press, so a tap counts however
# short it is, on any machine.
e2e_key() {
    local key
    for key in "$@"; do
        xdotool keydown "$key"
        xdotool keyup "$key"
    done
}
e2e_keydown() { xdotool keydown "$@"; }
e2e_keyup() { xdotool keyup "$@"; }

# e2e_screenshot FILE: the whole screen as a PNG.
e2e_screenshot() { import -window root "$1"; }

# e2e_pixel FILE X Y: "R G B" of the pixel at (X, Y), counted from the top left.
e2e_pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

# e2e_wait_exit SECONDS: waits for the game to end; prints nothing, returns its exit status.
e2e_wait_exit() {
    local i
    for i in $(seq 1 $(( $1 * 20 ))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID"
            local status=$?
            GAME_PID=
            return $status
        fi
        sleep 0.05
    done
    e2e_fail "the game did not end within $1 s"
}

# What a run recorded with GAME_RECORD=FILE says, read while it runs (the game
# writes each frame's line as the frame begins).
# e2e_record_ms FILE KEY: the milliseconds of the frames since KEY last went down in
# FILE (0 when it never did), as the game counted them. A "down KEY" while the key
# is down already is the keyboard's repeat, not a new press.
e2e_record_ms() {
    awk -v key="$2" '$1 == "down" && $2 == key { if (!held) ms = 0; held = 1; on = 1; next }
        $1 == "up" && $2 == key { held = 0; next } on && $1 == "tick" { ms += $2 } END { print ms + 0 }' "$1" 2>/dev/null || echo 0
}
# e2e_wait_record_ms FILE KEY MS: waits (at most 30 s) until FILE records MS
# milliseconds of frames since the game saw KEY go down.
e2e_wait_record_ms() {
    local i
    for i in $(seq 1 600); do
        [ "$(e2e_record_ms "$1" "$2")" -ge "$3" ] && return 0
        sleep 0.05
    done
    e2e_fail "the game did not record $3 ms of frames with $2 down"
}
# e2e_wait_record_lines FILE LINE COUNT: waits (at most 30 s) until FILE holds COUNT
# lines that are exactly LINE.
e2e_wait_record_lines() {
    local i
    for i in $(seq 1 600); do
        [ "$(grep -cx "$2" "$1" 2>/dev/null)" -ge "$3" ] && return 0
        sleep 0.05
    done
    e2e_fail "the game did not record \"$2\" $3 times"
}
# e2e_hold_until KEY FILE MS: holds KEY down until FILE records MS milliseconds of
# frames since the game saw it go down (at most 30 s of waiting), then lets it go
# and waits until FILE records its release.
e2e_hold_until() {
    local ups
    ups=$(grep -c "^up $1\$" "$2" 2>/dev/null)
    xdotool keydown "$1"
    e2e_wait_record_ms "$2" "$1" "$3"
    xdotool keyup "$1"
    e2e_wait_record_lines "$2" "up $1" $(( ups + 1 ))
}
# e2e_walked FILE: the units the player walked with Up held in the last hold of
# FILE, from the frames recorded between its "down Up" and "up Up" (repeats of the
# "down Up" in between are the keyboard's repeat): 0.003 a
# millisecond, at most 0.4 in one frame (the frame that sees the press walks too).
e2e_walked() {
    awk '$1 == "down" && $2 == "Up" { if (!on) d = 0; on = 1; next } $1 == "up" && $2 == "Up" { on = 0 }
         on && $1 == "tick" { s = 0.003 * $2; d += s > 0.4 ? 0.4 : s } END { printf "%.4f\n", d }' "$1"
}

# e2e_escape_exit SECONDS: holds Escape down until the game has ended (bounded by
# SECONDS) and returns its exit status. The game quits while Escape is held in a
# frame, so a tap may fall between two frames of a busy machine; held, it cannot.
e2e_escape_exit() {
    xdotool keydown Escape
    e2e_wait_exit "$1"
    local status=$?
    xdotool keyup Escape
    return $status
}

# e2e_wait_screen SECONDS FILE COMMAND...: takes screenshots into FILE until COMMAND
# is true (at most SECONDS of trying); false when it never is.
e2e_wait_screen() {
    local seconds=$1 file=$2 end
    shift 2
    end=$(( $(date +%s) + seconds ))
    while :; do
        e2e_screenshot "$file" && "$@" && return 0
        [ "$(date +%s)" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# e2e_window_count: how many mapped top-level windows the screen shows.
e2e_window_count() {
    xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l
}

# e2e_start_job DIR [NAME=VALUE...]: starts the game in DIR (with those variables set)
# with job control on, so that, as when started from a terminal, it does not inherit
# the ignored SIGINT that a script's background commands get. Does not wait.
e2e_start_job() {
    local dir=$1
    shift
    set -m
    (cd "$dir" && exec env "$@" "$GAME_EXE") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    GAME_PID=$!
    set +m
}

# e2e_wait_window: waits for the game's window to appear.
e2e_wait_window() {
    local i
    for i in $(seq 1 100); do
        xdotool search --name '^Title of the game$' >/dev/null 2>&1 && return 0
        kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended before its window appeared"
        sleep 0.1
    done
    e2e_fail "no window titled 'Title of the game'"
}

# e2e_signal SIGNAL SECONDS: sends the game the signal and waits, at most SECONDS, for
# it to end; sets E2E_STATUS to its exit status and E2E_MS to the milliseconds taken.
e2e_signal() {
    local begin
    begin=$(date +%s%N)
    kill -"$1" "$GAME_PID"
    e2e_wait_exit "$2"
    E2E_STATUS=$?
    E2E_MS=$(( ($(date +%s%N) - begin) / 1000000 ))
}

# e2e_replay DIR FILE SHOT [ENV...]: plays the recorded-play FILE in the world in DIR
# in a real window, with any extra VAR=VALUE settings, saving the last frame to SHOT
# (.ppm or .bmp); fails unless the game ends by itself with status 0 within 120 s.
e2e_replay() {
    local dir=$1 file=$2 shot=$3
    shift 3
    (cd "$dir" && exec env GAME_REPLAY="$file" GAME_SCREENSHOT="$shot" "$@" "$GAME_EXE") \
        >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    GAME_PID=$!
    e2e_wait_exit 120 || { cat "$E2E_TMP/game.err" >&2; e2e_fail "the replay of $(basename "$file") ended with status $?"; }
    [ -s "$shot" ] || e2e_fail "the replay of $(basename "$file") saved no screenshot"
}

# e2e_measure MEASURE FILE...: a measure of screenshots (PPM or BMP) by the compiled
# tests/support/picture_measure (unlike, figure, centre, gone, bright; see there).
e2e_measure() {
    "$BINARY_DIR/tests/picture_measure" "$@" || e2e_fail "picture_measure $1 failed"
}
