#!/usr/bin/env bash
# A small world under Wine: "Room.txt" names one room with one camera view whose
# background is a two-colour bitmap (lower half orange, upper half blue). The game
# must show the picture over the whole window, upright and with its colours as
# written, and still end on Escape with status 0.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

dir=$(wine_workdir)
lower="230 120 20"
upper="20 60 200"
wine_write_bmp "$dir/wine_back.bmp" 64 64 "$lower" "$upper"
printf '1\nwine_room.txt\n' >"$dir/Room.txt"
# One view: picture, rotation 0 0 0, position 0 0 0; no triggers, no objects.
printf '1\nwine_back.bmp 0 0 0 0 0 0\n0\n0\n' >"$dir/wine_room.txt"

wine_start_game "$dir"
shot=$dir/screen.png
wine_wait_screen 30 "$shot" wine_pixel_near "$shot" 900 60 "$upper" ||
    wine_fail "the picture never showed: pixel (900, 60) is ($(wine_pixel "$shot" 900 60))"
kill -0 "$GAME_PID" 2>/dev/null || wine_fail "the game ended by itself"
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "an Error box came up for a good picture"
# Away from the middle (the player's heading line) and from the message line.
for point in "60 40" "900 60" "980 330"; do wine_expect_pixel "$shot" $point "$upper"; done
for point in "40 440" "900 560" "980 740"; do wine_expect_pixel "$shot" $point "$lower"; done
wine_escape_exit
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"
echo "ok"
