# Helpers for the checks of the Windows executable under Wine, sourced by each
# tests/wine/test_*.sh. scripts/windows-check.sh runs those scripts after it has
# built adventure.exe, started Xvfb and made a fresh Wine prefix, and hands them
# GAME_EXE, WINE_CHECK_TMP, WINE, DISPLAY and WINEPREFIX in the environment.
# Keys are real key events (xdotool through XTEST) to the focused window. Every
# wait is bounded; the game started here is stopped when the script ends.

wine_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

wine_cleanup() {
    if [ -n "${GAME_PID:-}" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill -9 "$GAME_PID" 2>/dev/null; fi
}

# wine_init: checks the environment that scripts/windows-check.sh sets up.
wine_init() {
    : "${GAME_EXE:?run me through scripts/windows-check.sh}"
    : "${WINE_CHECK_TMP:?run me through scripts/windows-check.sh}"
    : "${WINE:=wine}"
    [ -f "$GAME_EXE" ] || wine_fail "no executable at $GAME_EXE"
    trap wine_cleanup EXIT
}

# wine_workdir: a fresh empty folder for one run of the game; prints its path.
wine_workdir() {
    mktemp -d "$WINE_CHECK_TMP/world.XXXXXX"
}

# wine_find_window NAME SECONDS: waits for a visible window whose title is exactly
# NAME and prints its id; prints nothing if none appeared in time.
wine_find_window() {
    local i id
    for i in $(seq 1 $(( $2 * 10 ))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        if [ -n "${GAME_PID:-}" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then return 1; fi
        sleep 0.1
    done
    return 1
}

# wine_window_count NAME: how many visible windows have exactly the title NAME.
wine_window_count() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}

# wine_start_game DIR [VAR=VALUE...]: starts adventure.exe with DIR as its working
# directory (with those variables set) and waits (up to 30 s: the first start of a
# prefix is slow) for its window, GAME_WINDOW.
wine_start_game() {
    local dir=$1
    shift
    (cd "$dir" && exec env "$@" "$WINE" "$GAME_EXE") >"$dir/wine.out" 2>"$dir/wine.err" &
    GAME_PID=$!
    GAME_WINDOW=$(wine_find_window "Title of the game" 30) ||
        wine_fail "no window titled 'Title of the game' (game still running: $(kill -0 "$GAME_PID" 2>/dev/null && echo yes || echo no))"
}

# wine_focus WINDOW: gives WINDOW the keyboard focus, with the pointer over it.
wine_focus() {
    local geometry
    geometry=$(xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p')
    if [ -n "$geometry" ]; then
        set -- "$1" $geometry
        xdotool mousemove $(( $2 + 10 )) $(( $3 + 10 )) 2>/dev/null
    fi
    timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || timeout 5 xdotool windowfocus "$1" 2>/dev/null || true
}

# wine_key WINDOW KEY...: focuses WINDOW, then presses and releases the keys.
wine_key() {
    local window=$1
    shift
    wine_focus "$window"
    timeout 10 xdotool key --delay 50 "$@"
}

# wine_tap WINDOW KEY: focuses WINDOW, then presses KEY and lets it go at once: the
# game holds a key it saw pressed for at least the next frame, so the tap counts
# however short it is, and it is let go before a held Space would take a message
# down again.
wine_tap() {
    wine_focus "$1"
    timeout 10 xdotool keydown "$2"
    timeout 10 xdotool keyup "$2"
}

# What a run recorded with GAME_RECORD=FILE says, read while it runs (the game
# writes each frame's line as the frame begins; the Windows build ends its lines
# with CR LF).
# wine_record_ms FILE KEY: the milliseconds of the frames since KEY last went down in
# FILE (KEY as recorded play names it: Up, Space, ...), 0 when it never did; a
# "down KEY" while it is down already is the keyboard's repeat.
wine_record_ms() {
    awk -v key="$2" '{ sub(/\r$/, "") } $1 == "down" && $2 == key { if (!held) ms = 0; held = 1; on = 1; next }
        $1 == "up" && $2 == key { held = 0; next } on && $1 == "tick" { ms += $2 } END { print ms + 0 }' "$1" 2>/dev/null || echo 0
}
# wine_wait_record_ms FILE KEY MS: waits (at most 60 s) until FILE records MS
# milliseconds of frames since the game saw KEY go down.
wine_wait_record_ms() {
    local i
    for i in $(seq 1 1200); do
        [ "$(wine_record_ms "$1" "$2")" -ge "$3" ] && return 0
        sleep 0.05
    done
    wine_fail "the game did not record $3 ms of frames with $2 down"
}
# wine_wait_frames FILE COUNT: waits (at most 60 s) until FILE records COUNT frames.
wine_wait_frames() {
    local i
    for i in $(seq 1 1200); do
        [ "$(grep -c '^tick ' "$1" 2>/dev/null)" -ge "$2" ] && return 0
        sleep 0.05
    done
    wine_fail "the game did not record $2 frames"
}
# wine_wait_record_ticks FILE LINE COUNT: waits (at most 60 s) until FILE holds
# COUNT frames after its last line that is exactly LINE.
wine_wait_record_ticks() {
    local i
    for i in $(seq 1 1200); do
        [ "$(awk -v line="$2" '{ sub(/\r$/, "") } $0 == line { n = 0; on = 1; next } on && $1 == "tick" { n++ } END { print n + 0 }' "$1" 2>/dev/null)" -ge "$3" ] && return 0
        sleep 0.05
    done
    wine_fail "the game did not record $3 frames after \"$2\""
}

# wine_screenshot FILE: the whole screen as a PNG.
wine_screenshot() {
    timeout 20 import -window root "$1" || wine_fail "could not take a screenshot"
}

# wine_pixel FILE X Y: "R G B" of the pixel at (X, Y), counted from the top left.
wine_pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# wine_pixel_near FILE X Y "R G B": true when the pixel is within 8 of R G B in
# every channel.
wine_pixel_near() {
    python3 -c '
import sys
want = [int(v) for v in sys.argv[1].split()]
got = [int(v) for v in sys.argv[2].split()]
sys.exit(0 if len(got) == 3 and all(abs(a - b) <= 8 for a, b in zip(want, got)) else 1)
' "$4" "$(wine_pixel "$1" "$2" "$3")"
}

# wine_expect_pixel FILE X Y "R G B": fails unless the pixel is near R G B.
wine_expect_pixel() {
    wine_pixel_near "$@" || wine_fail "pixel ($2, $3) of $(basename "$1") is ($(wine_pixel "$1" "$2" "$3")), expected ($4)"
}

# wine_wait_screen SECONDS FILE COMMAND...: takes screenshots into FILE until
# COMMAND succeeds on it (or the game ends); false if it never did in time.
wine_wait_screen() {
    local seconds=$1 file=$2 end
    shift 2
    end=$(( $(date +%s) + seconds ))
    while :; do
        timeout 20 import -window root "$file" 2>/dev/null && "$@" && return 0
        [ "$(date +%s)" -lt "$end" ] || return 1
        if [ -n "${GAME_PID:-}" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then return 1; fi
        sleep 0.2
    done
}

# wine_no_bright FILE X Y W H: true when the rectangle holds no near-white pixel.
wine_no_bright() {
    [ "$(wine_bright_box "$@")" = "0" ]
}

# wine_has_bright FILE X Y W H: true when the rectangle holds near-white pixels.
wine_has_bright() {
    ! wine_no_bright "$@"
}

# wine_match_box FILE X Y W H CONDITION: the pixels inside the rectangle at (X, Y)
# of size W x H for which CONDITION, a Python expression in r, g and b (0 to 255),
# holds, as "COUNT LEFT TOP RIGHT BOTTOM CENTRE_X CENTRE_Y" in screen coordinates,
# or "0" when there is none.
wine_match_box() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 ppm:- | python3 -c '
import re, sys
data = sys.stdin.buffer.read()
head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", data)
if not head:
    sys.exit("not a picture")
width, height = int(head.group(1)), int(head.group(2))
pixels = data[head.end() : head.end() + width * height * 3]
x0, y0 = int(sys.argv[1]), int(sys.argv[2])
test = eval("lambda r, g, b: " + sys.argv[3])
xs, ys = [], []
for i in range(len(pixels) // 3):
    if test(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]):
        xs.append(i % width)
        ys.append(i // width)
if xs:
    print(len(xs), x0 + min(xs), y0 + min(ys), x0 + max(xs), y0 + max(ys),
          x0 + sum(xs) // len(xs), y0 + sum(ys) // len(ys))
else:
    print(0)
' "$2" "$3" "$6"
}

# wine_bright_box FILE X Y W H: wine_match_box for the near-white pixels (every
# channel 200 or more).
wine_bright_box() {
    wine_match_box "$1" "$2" "$3" "$4" "$5" "min(r, g, b) >= 200"
}

# wine_write_bmp FILE WIDTH HEIGHT "R G B" "R G B": a 24-bit Windows bitmap whose
# lower half has the first colour and whose upper half has the second.
wine_write_bmp() {
    python3 - "$@" <<'PY' || wine_fail "could not write $1"
import struct, sys
name, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lower = [int(v) for v in sys.argv[4].split()]
upper = [int(v) for v in sys.argv[5].split()]
stride = (width * 3 + 3) & ~3
rows = []
for y in range(height):  # bottom row first
    r, g, b = lower if y < height // 2 else upper
    row = bytes([b, g, r]) * width
    rows.append(row + b"\0" * (stride - len(row)))
pixels = b"".join(rows)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
with open(name, "wb") as f:
    f.write(head + info + pixels)
PY
}

# wine_hold_until KEY SECONDS FILE COMMAND...: holds KEY down on the game's window
# until a screenshot into FILE makes COMMAND true (at most SECONDS), then lets it go;
# false when it never did. The game reads keys in its frames, so a tap may fall
# between two frames on a busy machine; held until the result shows, it cannot.
wine_hold_until() {
    local key=$1 seconds=$2 result
    shift 2
    wine_focus "$GAME_WINDOW"
    timeout 10 xdotool keydown "$key"
    wine_wait_screen "$seconds" "$@"
    result=$?
    timeout 10 xdotool keyup "$key"
    return $result
}

# wine_escape_exit: holds Escape down on the game's window until the game has ended
# (up to 60 s) and returns its exit status. The game quits while Escape is held in
# a frame, so a quick tap may fall between two frames on a busy machine; held, it
# cannot.
wine_escape_exit() {
    wine_focus "$GAME_WINDOW"
    timeout 10 xdotool keydown Escape
    wine_wait_exit 60
    local status=$?
    timeout 10 xdotool keyup Escape 2>/dev/null
    return $status
}

# wine_wait_exit SECONDS: waits for the game to end and returns its exit status.
wine_wait_exit() {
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
    wine_fail "the game did not end within $1 s"
}

# wine_replay DIR FILE SHOT: plays the recorded-play FILE (a name the game reads
# from DIR, its starting folder) in the world in DIR, saving the last frame to SHOT
# (also from DIR); fails unless the game ends by itself with status 0 within 120 s.
# The Windows build reads GAME_REPLAY and GAME_SCREENSHOT from its environment.
wine_replay() {
    (cd "$1" && exec env GAME_REPLAY="$2" GAME_SCREENSHOT="$3" "$WINE" "$GAME_EXE") >"$1/wine.out" 2>"$1/wine.err" &
    GAME_PID=$!
    wine_wait_exit 120 || { cat "$1/wine.err" >&2; wine_fail "the replay of $2 ended with status $?"; }
    [ -s "$1/$3" ] || wine_fail "the replay of $2 saved no screenshot $3"
}

# wine_sample_world: sets world to the Linux build's sample world (WINE_SAMPLE_WORLD),
# or skips the check (exit 77) when none has been built.
wine_sample_world() {
    world=${WINE_SAMPLE_WORLD:-}
    if [ -z "$world" ] || [ ! -f "$world/Room.txt" ]; then
        echo "skipped: no sample world (build the Linux build's sample_world target)"
        exit 77
    fi
}
