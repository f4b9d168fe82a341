#!/usr/bin/env bash
# Two rooms and a door under Wine: the player walks (Up held) from a dark blue room
# into the floor area of a door, which gives a lamp and takes the player into a dark
# green room. Tab shows what is carried: "You carry nothing." (18 letters) before the
# door, "You carry: a small lamp" (23 letters) after it, a line as much wider as its
# letters make it. F5 then writes the save file into %APPDATA%\adventure. The rooms,
# pictures and story files are written here.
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
band="0 620 1024 110"

wine_start_game "$dir"
wine_wait_screen 30 "$dir/start.png" wine_pixel_near "$dir/start.png" $centre "$blue" ||
    wine_fail "not the blue room at the start: ($(wine_pixel "$dir/start.png" $centre))"
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "an Error box came up"

# The line's width in pixels.
line_width() {
    read -r _ left _ right _ <<<"$(wine_bright_box "$1" $band)"
    echo $((right - left))
}
wine_hold_until Tab 30 "$dir/nothing.png" wine_has_bright "$dir/nothing.png" $band ||
    wine_fail "Tab showed nothing"
empty=$(line_width "$dir/nothing.png")
# Space, held, takes the list down once it has been up half a second.
wine_focus "$GAME_WINDOW"
timeout 10 xdotool keydown space
wine_wait_screen 10 "$dir/down.png" wine_no_bright "$dir/down.png" $band
down=$?
timeout 10 xdotool keyup space
[ $down -eq 0 ] || wine_fail "Space did not take the list down"

# Up held until the green room shows: the door lies one unit ahead.
wine_focus "$GAME_WINDOW"
timeout 10 xdotool keydown Up
wine_wait_screen 30 "$dir/door.png" wine_pixel_near "$dir/door.png" $centre "$green"
through=$?
timeout 10 xdotool keyup Up
[ $through -eq 0 ] || wine_fail "the door did not lead to the green room: ($(wine_pixel "$dir/door.png" $centre))"

wine_hold_until Tab 30 "$dir/carried.png" wine_has_bright "$dir/carried.png" $band ||
    wine_fail "Tab showed nothing"
lamp=$(line_width "$dir/carried.png")
echo "carried list: $empty pixels wide before the door, $lamp after"
# 23 letters against 18: 1.28 times as wide (1.15 allows for the last letter's shape).
[ $((lamp * 100)) -gt $((empty * 115)) ] || wine_fail "the list after the door is not 'You carry: a small lamp'"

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

wine_escape_exit
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"
echo "ok"
