#!/usr/bin/env bash
# The contact shadow in the Windows build under Wine: the sample world (whose
# Settings.txt says "shadow on") and the same world without its settings file, each
# standing at the start for 60 frames of recorded play (the same frame every run,
# whatever the machine does), the last one saved by the game. With the shadow, the
# floor round the character's feet is clearly darker; everywhere else on the
# screen, beyond a box round the character, the two screens are the same. Skipped when no sample world has been built.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

wine_sample_world
grep -qx 'shadow on' "$world/Settings.txt" 2>/dev/null || wine_fail "the sample world does not ask for the shadow"
# Room 0's file and its first view's picture: the second and fourth words.
room_file=$(tr -s ' \t\r\n' '\n' <"$world/Room.txt" | sed -n 2p)
picture=$(tr -s ' \t\r\n' '\n' <"$world/$room_file" | sed -n 2p)
with=$(wine_workdir)
cp -r "$world"/. "$with"/
without=$(wine_workdir)
cp -r "$world"/. "$without"/
rm -f "$without/Settings.txt"

# shows_picture SHOT: the first view's picture fills the screen, apart from the character.
shows_picture() {
    python3 - "$1" "$world/$picture" <<'PY'
import sys
from screenshot import load
w, h, shot = load(sys.argv[1])
pw, ph, picture = load(sys.argv[2])
unlike = sum(1 for i in range(0, len(shot), 3)
             if abs(shot[i] - picture[i]) + abs(shot[i + 1] - picture[i + 1]) + abs(shot[i + 2] - picture[i + 2]) > 60)
sys.exit(0 if (w, h) == (pw, ph) and unlike < 60000 else 1)
PY
}

# shoot FOLDER SHOT: the game in FOLDER stands at the start for 60 frames of
# recorded play and saves the last into SHOT (a name in FOLDER); it must end by
# itself with status 0, with the room shown.
shoot() {
    printf 'wait 60\n' >"$1/stand.replay"
    wine_replay "$1" stand.replay "$2"
    shows_picture "$1/$2" || wine_fail "the room is not shown in $2"
}
shoot "$without" start.ppm
shoot "$with" start.ppm

# "DARKER CHANGED_OUTSIDE": pixels round the feet (the start seen by the middle camera
# stands about x 500-530, y 240-375) darker by more than 60 in all, and pixels
# outside the box x 412-612, y 200-460 that differ at all.
read -r darker outside <<<"$(python3 - "$with/start.ppm" "$without/start.ppm" <<'PY'
import sys
from screenshot import load
w, h, on = load(sys.argv[1])
_, _, off = load(sys.argv[2])
darker = outside = 0
for y in range(h):
    for x in range(w):
        i = 3 * (y * w + x)
        d = sum(off[i:i + 3]) - sum(on[i:i + 3])
        if 412 <= x < 612 and 200 <= y < 460:
            darker += 330 <= y < 420 and d > 60
        elif d:
            outside += 1
print(darker, outside)
PY
)"
echo "round the feet: $darker pixels clearly darker with the shadow; $outside pixels changed elsewhere"
[ "$darker" -ge 100 ] || wine_fail "no shadow round the feet ($darker pixels darker)"
[ "$outside" -eq 0 ] || wine_fail "$outside pixels changed away from the character"
echo "ok"
