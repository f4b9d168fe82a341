#!/usr/bin/env bash
# The whole game played with real key events: in a small room seen from above, the
# player walks (Up held) into a message box, taps Space and the message shows as
# white text near the bottom left while the player stands frozen; Space again, after
# more than 500 ms of frames, takes it down and the player walks on. The room, its
# plain picture and the room list are written here; there is no character model, so
# the player shows as its red heading line. The run is recorded (GAME_RECORD): Up is
# held until the recording shows the game saw it and ran the frames asked for, Space
# is tapped (the game holds a tap for a frame), and the heading line must stand where
# the recorded frames put the player, so no hold's length in real time decides
# anything.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

dir=$(e2e_workdir)
shots=$E2E_TMP

# A 64 x 64 24-bit bitmap in one dark blue, written byte by byte.
python3 - "$dir/floor.bmp" <<'PY' || e2e_fail "could not write the picture"
import struct, sys
w = h = 64
row = bytes([96, 16, 0]) * w  # blue, green, red
pixels = row * h
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY

# One view looking straight down from 4 units above the floor: world +x is screen
# right, and the heading line (one unit below the player) lies 5 units from the eye.
# A message box from x = 0.8 to 4.9 lies ahead of the player (whose box touches it
# from x 0.3 on), who starts at the origin facing +x; 102.4 pixels a unit.
printf '1\nroom.txt\n' >"$dir/Room.txt"
cat >"$dir/room.txt" <<'ROOM'
1
floor.bmp 90 0 0 0 -4 0
1
2.85 0 0 4.1 10 4 3 Nothing_but_dust_here.
0
ROOM

# Bright (near-white) pixels in the band of the message line: about 56 pixels from
# the left and 80 above the bottom.
bright_in_message_band() {
    convert "$1" -crop 500x70+40+630 +repage -colorspace Gray -threshold 80% \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
# Red pixels anywhere: the heading line.
red_columns() {
    convert "$1" -fx 'r>0.7 && g<0.3 && b<0.3 ? 1 : 0' -colorspace Gray -threshold 50% \
        -trim -format '%X %w' info: 2>/dev/null | tr -d '+'
}
# Number of pixels that differ between two screenshots.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

record=$E2E_TMP/play.record
export GAME_RECORD=$record
e2e_start_game "$dir"
unset GAME_RECORD
for i in $(seq 1 600); do [ "$(grep -c '^tick' "$record" 2>/dev/null)" -ge 3 ] && break; sleep 0.05; done
e2e_screenshot "$shots/start.png"
read -r startX startW <<<"$(red_columns "$shots/start.png")"
echo "heading line at start: x $startX, width $startW"
[ -n "${startX:-}" ] || e2e_fail "no red heading line at the start"
[ "$(bright_in_message_band "$shots/start.png")" -eq 0 ] || e2e_fail "text before any message"

# line_at UNITS: where the heading line's left end stands once the player has walked
# UNITS along +x from the start.
line_at() { python3 -c "print(round($startX + $1 * 102.4))"; }
# expect_line SHOT UNITS: the heading line of SHOT stands within 3 pixels of line_at.
expect_line() {
    local x w want
    read -r x w <<<"$(red_columns "$1")"
    want=$(line_at "$2")
    echo "heading line at x $x, where $2 units put it: $want"
    [ -n "${x:-}" ] && [ $((x - want)) -le 3 ] && [ $((want - x)) -le 3 ] ||
        e2e_fail "the heading line is at x ${x:-none}, not where the recorded walk of $2 units puts it ($want)"
}

# Walk forward for 500 ms of the game's frames, into the message box.
e2e_hold_until Up "$record" 500
walked=$(e2e_walked "$record")
python3 -c "import sys; sys.exit(0 if 1.4 <= $walked <= 4.2 else 1)" ||
    e2e_fail "the recorded walk of $walked units does not end in the message box"
e2e_screenshot "$shots/walked.png"
expect_line "$shots/walked.png" "$walked"

# A tap of Space puts the message up (a held Space would take it down again once it
# has been up half a second, the keyboard's repeat pressing it anew).
e2e_key space
for i in $(seq 1 200); do
    e2e_screenshot "$shots/message.png"
    [ "$(bright_in_message_band "$shots/message.png")" -gt 100 ] && break
done
bright=$(bright_in_message_band "$shots/message.png")
echo "bright pixels of the message: $bright"
[ "$bright" -gt 100 ] || e2e_fail "no message text near the bottom left"

# Frozen: Up held for 300 ms of frames changes nothing on screen.
e2e_hold_until Up "$record" 300
e2e_screenshot "$shots/frozen.png"
moved=$(differing "$shots/message.png" "$shots/frozen.png")
echo "pixels changed while frozen: $moved"
[ "$moved" = "0" ] || e2e_fail "the picture changed while the message was up ($moved pixels)"

# Once the recording shows more than 500 ms of frames since Space put the message
# up, a tap of Space takes it down.
e2e_wait_record_ms "$record" Space 600
e2e_key space
for i in $(seq 1 200); do
    e2e_screenshot "$shots/dismissed.png"
    [ "$(bright_in_message_band "$shots/dismissed.png")" -eq 0 ] && break
done
[ "$(bright_in_message_band "$shots/dismissed.png")" -eq 0 ] || e2e_fail "the message stayed up"

# And the player walks on, as far as the recorded frames say.
e2e_hold_until Up "$record" 100
on=$(e2e_walked "$record")
e2e_screenshot "$shots/walked_on.png"
expect_line "$shots/walked_on.png" "$(python3 -c "print($walked + $on)")"

# Escape held until the game has ended.
xdotool keydown Escape
e2e_wait_exit 30
status=$?
xdotool keyup Escape
[ $status -eq 0 ] || e2e_fail "exit status $status"
echo "ok"
