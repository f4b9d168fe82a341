#!/usr/bin/env bash
# The game's "Error" boxes in the real executable under Xvfb, with no window manager:
# - each box's text is also one line on standard error ("adventure: " before it);
# - a box takes the keyboard focus itself: Return closes it with no window focused
#   by the test;
# - a second box shows no pixel of the first: two worlds whose first boxes differ
#   only in their text (a name of "ab" pairs against one of "ba" pairs, the same
#   width) show the same screen, pixel for pixel, over both boxes' places while the
#   second box (the same in both) is up;
# - SIGTERM and SIGINT while a box is up (in a world of ten rooms whose hundred
#   pictures are all missing) end the game with status 0 (a signal left to its
#   default shows as 143 or 130), and no box is left on the screen; SIGKILL takes
#   the box with the game. The time each took is printed, not judged.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

# error_boxes: the ids of the visible windows titled "Error", one a line.
error_boxes() {
    local w
    for w in $(xdotool search --onlyvisible --class '.*' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Error" ] && echo "$w"
    done
}

# wait_for_box OTHER: waits for a visible "Error" box other than OTHER; prints its id.
wait_for_box() {
    local i box
    for i in $(seq 1 100); do
        box=$(error_boxes | grep -vx "${1:-none}" | head -n 1)
        [ -n "$box" ] && { echo "$box"; return 0; }
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# wait_for_no_box: waits until no "Error" box is visible; false if one stays 5 s.
wait_for_no_box() {
    local i
    for i in $(seq 1 50); do
        [ -z "$(error_boxes)" ] && return 0
        sleep 0.1
    done
    return 1
}

# geometry WINDOW: "X Y W H" of the window on the screen.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# --- Return closes each box; the second shows nothing of the first.
first_name() { python3 -c "print('$1' * 30 + '.bmp')"; }
for pair in ab ba; do
    dir=$(e2e_workdir)
    name=$(first_name $pair)
    printf '1 room0.txt\n' >"$dir/Room.txt"
    printf '2 %s 0 0 0 0 0 0 b.bmp 0 0 0 0 0 0 0 0\n' "$name" >"$dir/room0.txt"
    e2e_start_job "$dir"
    # The pointer over the game's window, away from the box, so that keys reach the
    # box only through the focus it takes.
    xdotool mousemove 5 5
    box1=$(wait_for_box) || e2e_fail "$pair: no Error box appeared"
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box1" ] || e2e_fail "$pair: the box did not take the keyboard focus"
    geometry "$box1" >"$E2E_TMP/$pair.box1"
    e2e_screenshot "$E2E_TMP/$pair.shot1.png"
    e2e_key Return
    box2=$(wait_for_box "$box1") || e2e_fail "$pair: Return did not bring up the second box"
    [ "$(error_boxes | wc -l)" -eq 1 ] || e2e_fail "$pair: the first box is still up beside the second"
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box2" ] || e2e_fail "$pair: the second box did not take the keyboard focus"
    geometry "$box2" >"$E2E_TMP/$pair.box2"
    e2e_screenshot "$E2E_TMP/$pair.shot2.png"
    e2e_key Return
    wait_for_no_box || e2e_fail "$pair: Return did not close the second box"
    kill -0 "$GAME_PID" 2>/dev/null || { cat "$E2E_TMP/game.err" >&2; e2e_fail "$pair: the game ended after its boxes"; }
    e2e_key Escape
    e2e_wait_exit 5 || { status=$?; cat "$E2E_TMP/game.err" >&2; e2e_fail "$pair: Escape after the boxes: exit status $status"; }
    printf 'adventure: Failed to open DIB file %s.\nadventure: Failed to open DIB file b.bmp.\n' "$name" \
        >"$E2E_TMP/expected.err"
    grep '^adventure: Failed' "$E2E_TMP/game.err" | diff "$E2E_TMP/expected.err" - ||
        e2e_fail "$pair: standard error does not carry one line for each box"
done
cmp -s "$E2E_TMP/ab.box1" "$E2E_TMP/ba.box1" || e2e_fail "the two first boxes differ in place or size"
python3 - "$E2E_TMP" <<'PY' || e2e_fail "the second box shows pixels of the first"
import sys
from screenshot import load as read_image
tmp = sys.argv[1]
def rect(name):
    return [int(v) for v in open(f"{tmp}/{name}").read().split()]
def region(image, rects):
    width, height, pixels = image
    out = []
    for x0, y0, w, h in rects:
        for y in range(y0, y0 + h):
            out.append(pixels[(y * width + x0) * 3:(y * width + x0 + w) * 3])
    return out
rects = [rect("ab.box1"), rect("ab.box2"), rect("ba.box2")]
first = [region(read_image(f"{tmp}/{p}.shot1.png"), rects[:1]) for p in ("ab", "ba")]
second = [region(read_image(f"{tmp}/{p}.shot2.png"), rects) for p in ("ab", "ba")]
if first[0] == first[1]:
    sys.exit("the first boxes look the same: the comparison would show nothing")
if second[0] != second[1]:
    rows = sum(a != b for a, b in zip(second[0], second[1]))
    sys.exit(f"over both boxes' places the screens differ in {rows} rows")
print("the second box hides the first entirely")
PY

# --- Signals while a box is up.
dir=$(e2e_workdir)
rooms=""
for r in $(seq 0 9); do
    rooms="$rooms r$r.txt"
    { echo 10; for v in $(seq 0 9); do echo "missing-$r-$v.bmp 0 0 0 0 0 0"; done; echo "0 0"; } >"$dir/r$r.txt"
done
echo "10$rooms" >"$dir/Room.txt"
for signal in TERM INT KILL; do
    e2e_start_job "$dir"
    wait_for_box >/dev/null || e2e_fail "SIG$signal: no Error box appeared"
    e2e_signal "$signal" 10
    echo "SIG$signal: status $E2E_STATUS after $E2E_MS ms"
    if [ "$signal" != KILL ]; then
        [ "$E2E_STATUS" -eq 0 ] || e2e_fail "SIG$signal while a box is up: exit status $E2E_STATUS"
    fi
    wait_for_no_box || e2e_fail "SIG$signal left a box on the screen"
    [ -z "$(xdotool search --onlyvisible --name '^Title of the game$' 2>/dev/null)" ] ||
        e2e_fail "SIG$signal left the game's window on the screen"
done
echo "ok"
