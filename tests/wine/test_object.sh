#!/usr/bin/env bash
# An examinable object under Wine: a brightness-keyed sprite (upper half yellow,
# lower half black) blended over the room shows only its yellow half; Space inside
# its box shows its message and takes the object out of the room.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

dir=$(wine_workdir)
dark="20 20 70"
yellow="250 220 10"
wine_write_bmp "$dir/wine_dark.bmp" 64 64 "$dark" "$dark"
wine_write_bmp "$dir/wine_sprite.bmp" 16 16 "0 0 0" "$yellow"
printf '1\nwine_room.txt\n' >"$dir/Room.txt"
# The view sees the world from 10 units back. One object: a sprite from (2, -1, 0)
# to (4, 1, 0), white, blended and textured, with a box of 4 around the player.
printf '%s\n' 1 'wine_dark.bmp 0 0 0 0 0 -10' 0 1 \
    '2 -1 0 4 1 0 wine_sprite.bmp 1 1 1 1 1 1 0 0 0 4 4 4 TAKEN' >"$dir/wine_room.txt"
# Where the sprite lands: x 614 to 717, y 346 to 422 (51.2 pixels a unit).
upper_point="665 358"
lower_point="665 412"
band="0 620 1024 110"

wine_start_game "$dir"
wine_wait_screen 30 "$dir/before.png" wine_pixel_near "$dir/before.png" $upper_point "$yellow" ||
    wine_fail "no sprite: pixel ($upper_point) is ($(wine_pixel "$dir/before.png" $upper_point))"
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "an Error box came up"
wine_expect_pixel "$dir/before.png" $lower_point "$dark"
wine_no_bright "$dir/before.png" $band || wine_fail "white in the message band before Space"

# A tap of Space (let go at once: a key held on takes the message down again once
# it has been up half a second), then a screenshot that shows both the message and
# the object gone (the first one with the message once still showed the object).
taken() { wine_has_bright "$1" $band && wine_pixel_near "$1" $upper_point "$dark"; }
wine_tap "$GAME_WINDOW" space
wine_wait_screen 30 "$dir/after.png" taken "$dir/after.png" ||
    wine_fail "no message after Space, or the object still there: pixel ($upper_point) is ($(wine_pixel "$dir/after.png" $upper_point))"
wine_expect_pixel "$dir/after.png" $upper_point "$dark"
yellow_left=$(wine_match_box "$dir/after.png" 0 0 1024 768 "r > 200 and g > 180 and b < 80")
[ "$yellow_left" = "0" ] || wine_fail "the object is still drawn: $yellow_left"

wine_escape_exit
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"
echo "ok"
