#!/usr/bin/env bash
# The whole game played with real key events: in a small room seen from above, the
# player walks (Up held) into a message box, presses Space and the message shows as
# white text near the bottom left while the player stands frozen; Space again, after
# more than 500 ms, takes it down and the player walks on. The room, its plain
# picture and the room list are written here; there is no character model, so the
# player shows as its red heading line.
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
# A message box from x = 1.5 to 4.5 lies ahead of the player, who starts at the
# origin facing +x.
printf '1\nroom.txt\n' >"$dir/Room.txt"
cat >"$dir/room.txt" <<'ROOM'
1
floor.bmp 90 0 0 0 -4 0
1
3 0 0 2 10 4 3 Nothing_but_dust_here.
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

e2e_start_game "$dir"
sleep 0.5
e2e_screenshot "$shots/start.png"
read -r startX startW <<<"$(red_columns "$shots/start.png")"
echo "heading line at start: x $startX, width $startW"
[ -n "${startX:-}" ] || e2e_fail "no red heading line at the start"
[ "$(bright_in_message_band "$shots/start.png")" -eq 0 ] || e2e_fail "text before any message"

# Walk about 2.4 units forward, into the message box.
e2e_keydown Up
sleep 0.8
e2e_keyup Up
sleep 0.2
e2e_screenshot "$shots/walked.png"
read -r walkedX walkedW <<<"$(red_columns "$shots/walked.png")"
echo "heading line after walking: x $walkedX"
[ "$walkedX" -gt $((startX + 100)) ] || e2e_fail "the player did not walk right (x $startX -> $walkedX)"

e2e_keydown space
sleep 0.15
e2e_keyup space
sleep 0.2
e2e_screenshot "$shots/message.png"
bright=$(bright_in_message_band "$shots/message.png")
echo "bright pixels of the message: $bright"
[ "$bright" -gt 100 ] || e2e_fail "no message text near the bottom left"

# Frozen: holding Up changes nothing on screen.
e2e_keydown Up
sleep 0.4
e2e_keyup Up
sleep 0.1
e2e_screenshot "$shots/frozen.png"
moved=$(differing "$shots/message.png" "$shots/frozen.png")
echo "pixels changed while frozen: $moved"
[ "$moved" = "0" ] || e2e_fail "the picture changed while the message was up ($moved pixels)"

# More than 500 ms have passed since the message went up: Space takes it down.
e2e_keydown space
sleep 0.15
e2e_keyup space
sleep 0.2
e2e_screenshot "$shots/dismissed.png"
[ "$(bright_in_message_band "$shots/dismissed.png")" -eq 0 ] || e2e_fail "the message stayed up"

e2e_keydown Up
sleep 0.3
e2e_keyup Up
sleep 0.2
e2e_screenshot "$shots/walked_on.png"
read -r onX onW <<<"$(red_columns "$shots/walked_on.png")"
echo "heading line after walking on: x $onX"
[ "$onX" -gt $((walkedX + 30)) ] || e2e_fail "the player did not walk on (x $walkedX -> $onX)"

e2e_key Escape
e2e_wait_exit 5 || e2e_fail "exit status $?"
echo "ok"
