#!/usr/bin/env bash
# A picture that cannot be read under Wine: the room's one view names a file that
# is not there, so start-up shows the real modal box captioned "Error", owned by
# the game window. Return dismisses it, start-up goes on, the game window keeps
# running and Escape ends it with status 0.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

dir=$(wine_workdir)
printf '1\nwine_room.txt\n' >"$dir/Room.txt"
printf '1\nwine_not_there.bmp 0 0 0 0 0 0\n0\n0\n' >"$dir/wine_room.txt"

wine_start_game "$dir"
box=$(wine_find_window Error 20) || wine_fail "no box titled 'Error' came up"
xdotool getwindowgeometry "$box"
[ "$box" != "$GAME_WINDOW" ] || wine_fail "the box is the game window"
# Owned by the window with the keyboard focus, the game's: Wine marks the owner as
# the box's WM_TRANSIENT_FOR.
owner=$(xprop -id "$box" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p')
[ -n "$owner" ] && [ $((owner)) -eq "$GAME_WINDOW" ] || wine_fail "the box is not owned by the game window (owner ${owner:-none})"
[ "$(wine_window_count Error)" -eq 1 ] || wine_fail "more than one Error box"
# The box is drawn: mostly light dialog face and white, not an empty frame.
geometry=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p; s/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' | tr '\n' ' ')
set -- $geometry
[ $# -eq 4 ] || wine_fail "no geometry for the box"
wine_screenshot "$dir/box.png"
bright=$(wine_bright_box "$dir/box.png" "$1" "$2" "$3" "$4")
[ "${bright%% *}" -gt $(( $3 * $4 / 2 )) ] || wine_fail "the Error box is not drawn ($bright)"
sleep 0.5
wine_key "$box" Return
for i in $(seq 1 50); do
    [ "$(wine_window_count Error)" -eq 0 ] && break
    sleep 0.1
done
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "Return did not dismiss the Error box"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || wine_fail "the game ended after the box"
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "a second Error box came up"
wine_find_window "Title of the game" 1 >/dev/null || wine_fail "the game window is gone"
wine_escape_exit
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"
echo "ok"
