#!/usr/bin/env bash
# Doors, the things carried and saved games in the real game with real key events:
# the player walks (Up held) from a dark blue room through a door that gives a lamp
# into a dark green room; Tab shows the carried panel; F5 saves there; Tab closes the
# panel. The game is quit and started again: it starts fresh in the blue room, F9
# puts the player back in the green room, and Tab shows the same panel, letter for
# letter; Escape closes it without quitting, and a second Escape quits. The rooms,
# pictures and story files are written here; saves go to a data folder of the
# test's own ($XDG_DATA_HOME). Every wait polls the screen for the result, bounded.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

dir=$(e2e_workdir)
shots=$E2E_TMP
export XDG_DATA_HOME=$E2E_TMP/data

python3 - "$dir" <<'PY' || e2e_fail "could not write the pictures"
import struct, sys
def bitmap(name, bgr):
    w = h = 64
    pixels = bytes(bgr) * w * h
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    open(sys.argv[1] + "/" + name, "wb").write(header + info + pixels)
bitmap("blue.bmp", [90, 20, 20])
bitmap("green.bmp", [20, 90, 20])
PY
printf '2\nblue.txt\ngreen.txt\n' >"$dir/Room.txt"
printf '%s\n' 1 'blue.bmp 0 0 0 0 0 -10' 0 0 >"$dir/blue.txt"
printf '%s\n' 1 'green.bmp 0 0 0 0 0 -10' 0 0 >"$dir/green.txt"
# The player starts at the origin facing +x; the door is everything from x = 1 on.
cat >"$dir/blue.story" <<'STORY'
story 1
thing lamp a_small_lamp
door 1 -50 50 50 1 0 0 0 walk
give door 0 lamp
STORY
printf 'story 1\n' >"$dir/green.story"

# "R G B" of the middle of the screen, above the message line.
centre() { e2e_pixel "$1" 512 300; }
is_blue() { [ "$(centre "$1")" = "20 20 90" ]; }
is_green() { [ "$(centre "$1")" = "20 90 20" ]; }
# The carried panel's title and first rows, white letters alone, as a black and
# white picture.
letters() { convert "$1" -crop 832x150+96+32 +repage -colorspace Gray -threshold 80% "$2"; }
bright_letters() { convert "$1" -format '%[fx:int(mean*w*h+0.5)]' info:; }
# wait_for SECONDS NAME TEST: screenshots into $shots/NAME.png until TEST passes on one.
wait_for() {
    local end=$(( $(date +%s) + $1 )) file=$shots/$2.png
    while :; do
        e2e_screenshot "$file"
        "$3" "$file" && return 0
        [ "$(date +%s)" -lt "$end" ] || return 1
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        sleep 0.1
    done
}
has_letters() { letters "$1" "$1.letters.png"; [ "$(bright_letters "$1.letters.png")" -gt 100 ]; }
same_letters_as_first() {
    letters "$1" "$1.letters.png"
    [ "$(compare -metric AE "$shots/carried.png.letters.png" "$1.letters.png" null: 2>&1 | cut -d' ' -f1)" = "0" ]
}

e2e_start_game "$dir"
wait_for 10 start is_blue || e2e_fail "not the blue room at the start: $(centre "$shots/start.png")"

e2e_keydown Up
wait_for 10 green is_green
through=$?
e2e_keyup Up
[ $through -eq 0 ] || e2e_fail "the door did not lead to the green room: $(centre "$shots/green.png")"

e2e_key Tab
wait_for 10 carried has_letters || e2e_fail "Tab showed no list"
e2e_key F5
for i in $(seq 1 50); do
    ls "$XDG_DATA_HOME"/adventure/*.save >/dev/null 2>&1 && break
    sleep 0.1
done
ls "$XDG_DATA_HOME"/adventure/*.save >/dev/null 2>&1 || e2e_fail "F5 wrote no save under $XDG_DATA_HOME/adventure"
grep -q '^carried lamp$' "$XDG_DATA_HOME"/adventure/*.save || e2e_fail "the save does not carry the lamp"
no_letters() { letters "$1" "$1.letters.png"; [ "$(bright_letters "$1.letters.png")" -lt 20 ]; }
e2e_key Tab
wait_for 10 closed no_letters || e2e_fail "Tab did not close the panel"
e2e_key Escape
e2e_wait_exit 5 || e2e_fail "exit status $?"

e2e_start_game "$dir"
wait_for 10 restart is_blue || e2e_fail "a new start is not fresh: $(centre "$shots/restart.png")"
e2e_key F9
wait_for 10 loaded is_green || e2e_fail "F9 did not put the player back in the green room"
e2e_key Tab
wait_for 10 carried-again same_letters_as_first ||
    e2e_fail "after F9, Tab does not show the list it showed before the save"
grep -q "Game loaded." "$E2E_TMP/game.err" || e2e_fail "no \"Game loaded.\" on stderr"
e2e_key Escape
wait_for 10 closed-by-escape no_letters || e2e_fail "Escape did not close the panel"
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the Escape that closed the panel quit the game"
e2e_key Escape
e2e_wait_exit 5 || e2e_fail "exit status $?"
echo "ok"
