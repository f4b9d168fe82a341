#!/usr/bin/env bash
# An object drawn as part of the picture under Wine: a room whose patch file
# (wine_room.patch) gives its one object a red patch in the view; the patch shows
# and the object's own sprite does not; Space inside the object's box takes it, and
# the patch is gone with it, the background whole again.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

dir=$(wine_workdir)
dark="20 20 70"
yellow="250 220 10"
red="250 20 20"
wine_write_bmp "$dir/wine_dark.bmp" 64 64 "$dark" "$dark"
wine_write_bmp "$dir/wine_sprite.bmp" 16 16 "$yellow" "$yellow"
printf '1\nwine_room.txt\n' >"$dir/Room.txt"
printf '%s\n' 1 'wine_dark.bmp 0 0 0 0 0 -10' 0 1 \
    '2 -1 0 4 1 0 wine_sprite.bmp 1 1 1 1 1 1 0 0 0 4 4 4 TAKEN' >"$dir/wine_room.txt"
# The patch: object 0 in view 0, 40 x 30 pixels from (300, 300) counted from the
# bottom left, its left half its own (red, 5 units away), its right half the
# background's.
python3 - "$dir/wine_room.patch" <<'PY'
import struct, sys
x, y, w, h = 300, 300, 40, 30
own = [i < w // 2 for j in range(h) for i in range(w)]
data = b"PATCH v1" + struct.pack("<I", 1) + struct.pack("<7I", 0, 0, 0, x, y, w, h)
data += b"".join(bytes([250, 20, 20, 255]) if o else bytes([0, 0, 0, 0]) for o in own)
data += b"".join(struct.pack("<f", 5.0 if o else 0.0) for o in own)
open(sys.argv[1], "wb").write(data)
PY
# From the top left: the patch's own half is x 300 to 319, y 438 to 467.
own_point="310 450"
background_point="330 450"
sprite_point="665 380"

wine_start_game "$dir"
wine_wait_screen 30 "$dir/before.png" wine_pixel_near "$dir/before.png" $own_point "$red" ||
    wine_fail "no patch: pixel ($own_point) is ($(wine_pixel "$dir/before.png" $own_point))"
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "an Error box came up"
wine_expect_pixel "$dir/before.png" $background_point "$dark"
wine_expect_pixel "$dir/before.png" $sprite_point "$dark"

wine_tap "$GAME_WINDOW" space
wine_wait_screen 10 "$dir/after.png" wine_pixel_near "$dir/after.png" $own_point "$dark" ||
    wine_fail "the patch stayed after Space: pixel ($own_point) is ($(wine_pixel "$dir/after.png" $own_point))"
# Around the patch (the heading line, red too, runs from the middle of the screen).
red_left=$(wine_match_box "$dir/after.png" 290 428 60 50 "r > 200 and g < 80 and b < 80")
[ "$red_left" = "0" ] || wine_fail "the patch is still drawn: $red_left"

wine_key "$GAME_WINDOW" Escape
wine_wait_exit 10
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"
echo "ok"
