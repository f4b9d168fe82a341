#!/usr/bin/env bash
# A message under Wine, drawn with the real GDI font through wglUseFontBitmapsA:
# the player starts inside a message box, Space puts its text up, and the screen
# shows one line of white text near the bottom left, about 20 pixels a character
# (bold "Courier", 20 x 30), where nothing white was before; a second press takes
# it down once the recording of the run shows it up for more than half a second of
# frames. Wine picks its own face for "Courier" at this size, so only the place
# and the size of the line are checked, not the letter shapes.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

dir=$(wine_workdir)
dark="20 20 70"
wine_write_bmp "$dir/wine_dark.bmp" 64 64 "$dark" "$dark"
printf '1\nwine_room.txt\n' >"$dir/Room.txt"
# One dark view; one message box (kind 3) around the player's start; no objects.
printf '1\nwine_dark.bmp 0 0 0 0 0 0\n1\n0 0 0 8 8 8 3 HELLO_WINE\n0\n' >"$dir/wine_room.txt"
# The line "HELLO WINE" starts about 56 pixels from the left and has its base line
# about 80 pixels above the bottom: look in a generous band around it.
band="0 620 1024 110"

record=$dir/run.replay
wine_start_game "$dir" GAME_RECORD=run.replay
# Start-up is over once the picture is on screen; a key pressed before that would be
# pressed and released between two frames.
wine_wait_screen 30 "$dir/before.png" wine_pixel_near "$dir/before.png" 900 60 "$dark" ||
    wine_fail "the room never showed: pixel (900, 60) is ($(wine_pixel "$dir/before.png" 900 60))"
before=$(wine_bright_box "$dir/before.png" $band)
[ "$before" = "0" ] || wine_fail "white in the message band before any message: $before"

wine_tap "$GAME_WINDOW" space
wine_wait_screen 30 "$dir/after.png" wine_has_bright "$dir/after.png" $band ||
    wine_fail "no message text on screen after Space"
after=$(wine_bright_box "$dir/after.png" $band)
echo "white text: count left top right bottom = $after"
set -- $after
[ "$1" -gt 100 ] || wine_fail "no message text on screen ($after)"
width=$(( $4 - $2 + 1 ))
height=$(( $5 - $3 + 1 ))
[ "$2" -ge 40 ] && [ "$2" -le 80 ] || wine_fail "text starts at x $2, not near 56"
[ "$5" -ge 670 ] && [ "$5" -le 710 ] || wine_fail "text ends at y $5, not near 688"
# Ten characters of a 20-pixel font: the first nine advances and most of the last.
[ "$width" -ge 160 ] && [ "$width" -le 215 ] || wine_fail "text is $width pixels wide, not about 200"
[ "$height" -ge 12 ] && [ "$height" -le 32 ] || wine_fail "text is $height pixels high"
# Nothing white anywhere else: the top half stays the dark picture.
rest=$(wine_bright_box "$dir/after.png" 0 0 1024 600)
[ "$rest" = "0" ] || wine_fail "white outside the message line: $rest"

# Up for more than 500 ms of the game's frames: a tap of Space takes it down again.
wine_wait_record_ms "$record" Space 600
wine_tap "$GAME_WINDOW" space
wine_wait_screen 30 "$dir/down.png" wine_no_bright "$dir/down.png" $band ||
    wine_fail "Space did not take the message down: $(wine_bright_box "$dir/down.png" $band)"

wine_escape_exit
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"
echo "ok"
