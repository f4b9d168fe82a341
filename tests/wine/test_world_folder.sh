#!/usr/bin/env bash
# The world folder as the first argument under Wine: adventure.exe started in an
# empty folder with another folder's Windows path plays the world there (its one
# view fills the screen with the picture's colour). A folder that is not there
# shows one box captioned "Error" naming it, and once it is dismissed the program
# ends with status 1.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

world=$(wine_workdir)
colour="30 160 90"
wine_write_bmp "$world/wine_green.bmp" 64 64 "$colour" "$colour"
printf '1\nwine_room.txt\n' >"$world/Room.txt"
printf '1\nwine_green.bmp 0 0 0 0 0 0\n0\n0\n' >"$world/wine_room.txt"
here=$(wine_workdir)
windows_path="Z:$(echo "$world" | tr '/' '\\')"

(cd "$here" && exec "$WINE" "$GAME_EXE" "$windows_path") >"$here/wine.out" 2>"$here/wine.err" &
GAME_PID=$!
GAME_WINDOW=$(wine_find_window "Title of the game" 30) || wine_fail "no game window"
wine_wait_screen 30 "$here/world.png" wine_pixel_near "$here/world.png" 512 200 "$colour" ||
    wine_fail "the world in $windows_path is not shown: pixel (512, 200) is ($(wine_pixel "$here/world.png" 512 200))"
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "an Error box came up"
wine_escape_exit
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"

(cd "$here" && exec "$WINE" "$GAME_EXE" "Z:\\no\\such\\world") >"$here/wine.out" 2>"$here/wine.err" &
GAME_PID=$!
box=$(wine_find_window Error 30) || wine_fail "no box titled 'Error' for a missing folder"
[ "$(wine_find_window "Title of the game" 1)" = "" ] || wine_fail "the game window opened anyway"
sleep 0.5
wine_key "$box" Return
wine_wait_exit 60
status=$?
[ $status -eq 1 ] || wine_fail "a missing world folder: exit status $status"
echo "ok"
