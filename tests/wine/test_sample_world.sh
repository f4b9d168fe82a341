#!/usr/bin/env bash
# The sample world under Wine, as the Linux build generates it (WINE_SAMPLE_WORLD,
# by default build/sample-world): the game loads every room and the character
# without any Error box, shows room 0's first camera picture with the character
# standing in it (against a run without the model) in the last of 60 frames of
# recorded play standing at the start, and ends by itself with status 0. Skipped
# when no sample world has been built.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

wine_sample_world
dir=$(wine_workdir)
cp -r "$world"/. "$dir"/
# Room 0's file and its first view's picture: the second and fourth words.
room_file=$(tr -s ' \t\r\n' '\n' <"$dir/Room.txt" | sed -n 2p)
picture=$(tr -s ' \t\r\n' '\n' <"$dir/$room_file" | sed -n 2p)
[ -f "$dir/$picture" ] || wine_fail "no picture '$picture' for room 0's first view"
echo "room 0: $room_file, first view: $picture"

# unlike SHOT [X Y W H]: "COUNT CENTRE_X CENTRE_Y" of the pixels that differ clearly
# from the view's picture, inside the rectangle (by default everything above the
# message band).
unlike() {
    python3 - "$1" "$dir/$picture" "${2:-0}" "${3:-0}" "${4:-1024}" "${5:-600}" <<'PY'
import re, subprocess, sys
from screenshot import load
w, h, shot = load(sys.argv[1])
pw, ph, picture = load(sys.argv[2])
if (w, h) != (pw, ph):
    sys.exit("sizes differ")
x0, y0, rw, rh = (int(v) for v in sys.argv[3:7])
n = sx = sy = 0
for y in range(y0, min(h, y0 + rh)):
    row = y * w * 3
    for x in range(x0, min(w, x0 + rw)):
        i = row + 3 * x
        if abs(shot[i] - picture[i]) + abs(shot[i + 1] - picture[i + 1]) + abs(shot[i + 2] - picture[i + 2]) > 60:
            n += 1; sx += x; sy += y
print(n, sx // n if n else 0, sy // n if n else 0)
PY
}
# shows_picture SHOT: the picture fills the screen, apart from the character.
shows_picture() {
    local n
    n=$(unlike "$1" | cut -d' ' -f1)
    [ -n "$n" ] && [ "$n" -lt 60000 ]
}

# run_and_measure FOLDER SHOT: the game in FOLDER stands at the start for 60 frames
# of recorded play and saves the last into SHOT (a name in FOLDER), ending by itself
# with status 0; the picture must fill it, and MEASURED is then the number of pixels
# mid-screen (where the first camera sees the player's start at the world's origin)
# that differ from the picture.
run_and_measure() {
    printf 'wait 60\n' >"$1/stand.replay"
    wine_replay "$1" stand.replay "$2"
    shows_picture "$1/$2" || wine_fail "the screen did not show $picture ($(unlike "$1/$2") pixels unlike it)"
    MEASURED=$(unlike "$1/$2" 412 234 200 250 | cut -d' ' -f1)
    [ -n "$MEASURED" ] || wine_fail "could not compare $2 with $picture"
}

# The same world without its character model gives the picture with the heading
# line alone; the character adds its own pixels to that, whatever its size.
bare=$(wine_workdir)
cp -r "$dir"/. "$bare"/
rm -f "$bare/terror.txt"
run_and_measure "$bare" start.ppm
without=$MEASURED
run_and_measure "$dir" start.ppm
with=$MEASURED
echo "pixels unlike the picture mid-screen: $without without the character, $with with it"
[ "$with" -ge $(( without + 150 )) ] || wine_fail "no character mid-screen ($with pixels against $without without it)"
echo "ok"
