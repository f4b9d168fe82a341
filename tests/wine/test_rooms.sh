#!/usr/bin/env bash
# Two rooms and a door under Wine: the player walks (Up held for 600 ms of the
# frames the run's recording counts) from a dark blue room into the floor area of a
# door, which gives a lamp and takes the player into a dark green room. Tab opens the carried panel: its title "You carry nothing." (18
# letters) and no row before the door, Space closes it; after the door the title
# "You carry:" (10 letters) and a row of words. F5 then writes the save file into
# %APPDATA%\adventure; Escape closes the panel without quitting, and a second Escape
# quits. The rooms, pictures and story files are written here.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

dir=$(wine_workdir)
blue="20 20 90"
green="20 90 20"
wine_write_bmp "$dir/wine_blue.bmp" 64 64 "$blue" "$blue"
wine_write_bmp "$dir/wine_green.bmp" 64 64 "$green" "$green"
printf '2\nwine_a.txt\nwine_b.txt\n' >"$dir/Room.txt"
printf '%s\n' 1 'wine_blue.bmp 0 0 0 0 0 -10' 0 0 >"$dir/wine_a.txt"
printf '%s\n' 1 'wine_green.bmp 0 0 0 0 0 -10' 0 0 >"$dir/wine_b.txt"
# The player starts at the origin facing +x; the door is everything from x = 1 on.
printf '%s\n' 'story 1' 'thing lamp a_small_lamp' 'door 1 -50 50 50 1 0 0 0 walk' 'give door 0 lamp' >"$dir/wine_a.story"
printf '%s\n' 'story 1' >"$dir/wine_b.story"
centre="512 300"

record=$dir/run.replay
wine_start_game "$dir" GAME_RECORD=run.replay
wine_wait_screen 30 "$dir/start.png" wine_pixel_near "$dir/start.png" $centre "$blue" ||
    wine_fail "not the blue room at the start: ($(wine_pixel "$dir/start.png" $centre))"
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "an Error box came up"

# The panel's title line and its first row, in window pixels from the top.
title="96 40 832 56"
row="96 98 832 76"
# The width of the bright pixels in a band.
width_in() {
    read -r _ left _ right _ <<<"$(wine_bright_box "$1" $2 $3 $4 $5)"
    echo $((right - left))
}
wine_hold_until Tab 30 "$dir/nothing.png" wine_has_bright "$dir/nothing.png" $title ||
    wine_fail "Tab showed no panel"
wine_no_bright "$dir/nothing.png" $row || wine_fail "a row in the panel with nothing carried"
empty=$(width_in "$dir/nothing.png" $title)
# Space closes the panel.
wine_hold_until space 30 "$dir/down.png" wine_no_bright "$dir/down.png" $title ||
    wine_fail "Space did not close the panel"

# The door lies one unit ahead: Up held for 600 ms of the game's frames (1.8 units
# of walking, as the recording of the run counts them) takes the player through.
wine_focus "$GAME_WINDOW"
timeout 10 xdotool keydown Up
wine_wait_record_ms "$record" Up 600
timeout 10 xdotool keyup Up
wine_wait_record_ticks "$record" "up Up" 2
wine_wait_screen 30 "$dir/door.png" wine_pixel_near "$dir/door.png" $centre "$green" ||
    wine_fail "the door did not lead to the green room: ($(wine_pixel "$dir/door.png" $centre))"

wine_hold_until Tab 30 "$dir/carried.png" wine_has_bright "$dir/carried.png" $row ||
    wine_fail "Tab showed no row for the lamp"
lamp=$(width_in "$dir/carried.png" $title)
echo "panel title: $empty pixels wide with nothing carried, $lamp with the lamp"
# 10 letters against 18: about 0.56 as wide.
[ $((lamp * 100)) -lt $((empty * 70)) ] || wine_fail "the title with the lamp is not 'You carry:'"

# F5 saves into the game's own folder of %APPDATA%, renamed into place whole.
# F5 held until the save is there.
wine_focus "$GAME_WINDOW"
timeout 10 xdotool keydown F5
save=
for i in $(seq 1 300); do
    save=$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/adventure/world*.save 2>/dev/null | head -n 1)
    [ -n "$save" ] && break
    sleep 0.1
done
timeout 10 xdotool keyup F5
[ -n "$save" ] || wine_fail "F5 wrote no save under %APPDATA%\\adventure"
grep -q '^carried lamp' "$save" || wine_fail "the save does not carry the lamp: $(cat "$save")"
ls "$save.tmp" >/dev/null 2>&1 && wine_fail "the save's temporary file was left behind"

# Escape closes the panel and does not quit; the next one quits.
wine_key "$GAME_WINDOW" Escape
wine_wait_screen 10 "$dir/closed.png" wine_no_bright "$dir/closed.png" $row ||
    wine_fail "Escape did not close the panel"
kill -0 "$GAME_PID" 2>/dev/null || wine_fail "the Escape that closed the panel quit the game"
wine_escape_exit
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"
echo "ok"
