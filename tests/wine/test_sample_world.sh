#!/usr/bin/env bash
# The sample world under Wine, as the Linux build generates it (WINE_SAMPLE_WORLD,
# by default build/sample-world): the game loads every room and the character
# without any Error box, shows room 0's first camera picture with the character
# standing in it, and ends on Escape with status 0. Skipped when no sample world
# has been built.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

world=${WINE_SAMPLE_WORLD:-}
if [ -z "$world" ] || [ ! -f "$world/Room.txt" ]; then
    echo "skipped: no sample world (build the Linux build's sample_world target)"
    exit 77
fi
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
def load(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", data)
    return int(head.group(1)), int(head.group(2)), data[head.end():]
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

wine_start_game "$dir"
wine_wait_screen 60 "$dir/start.png" shows_picture "$dir/start.png" ||
    wine_fail "the screen never showed $picture ($(unlike "$dir/start.png") pixels unlike it)"
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "an Error box came up"
sleep 1
wine_screenshot "$dir/start.png"
# The player starts at the world's origin, which the first camera sees mid-screen.
measure=$(unlike "$dir/start.png" 412 234 200 250)
echo "unlike the picture mid-screen: count centre_x centre_y = $measure"
set -- $measure
[ "$1" -gt 800 ] || wine_fail "no character mid-screen ($1 pixels differ from $picture)"

wine_key "$GAME_WINDOW" Escape
wine_wait_exit 10
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"
echo "ok"
