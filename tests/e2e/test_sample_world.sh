#!/usr/bin/env bash
# A walk through the generated sample world with real key events. The player starts
# in the middle of the hall, seen by the middle camera; walking east (Up) crosses
# into the east camera's area and the picture becomes that camera's; the east wall
# stops the player while Up is still held; Space at the notice board shows its text;
# a quarter turn right and a short walk bring the player against the side table,
# where Space takes the lantern: its text shows and its sprite is gone.
# Positions are judged from the pictures, never from exact timing: every walk is
# long enough to end against something solid.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
dir=$(e2e_workdir)
cp -r "$world"/. "$dir"/
shots=$E2E_TMP

# Pixels of a screenshot that differ from a picture of the world by more than a little.
unlike() { compare -metric AE -fuzz 6% "$1" "$dir/$2" null: 2>&1 | cut -d' ' -f1; }
# Bright (near-white) pixels in the band of the message line.
message_pixels() {
    convert "$1" -crop 560x70+40+630 +repage -colorspace Gray -threshold 85% \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
hold() { e2e_keydown "$1"; sleep "$2"; e2e_keyup "$1"; }

# Measures of screenshots against a background picture, in Python over PPM copies:
#   centre SHOT BMP: "x y n", the mean place and number of pixels unlike the picture
#   gone BEFORE AFTER BMP: pixels above the message band that changed from BEFORE to
#     AFTER and, of those, how many AFTER shows as the plain picture
cat >"$E2E_TMP/measure.py" <<'PY'
import subprocess, sys

from screenshot import load

def unlike(a, b, i):
    return abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 60

if sys.argv[1] == "centre":
    w, h, shot = load(sys.argv[2])
    _, _, picture = load(sys.argv[3])
    sx = sy = n = 0
    for y in range(0, 600, 2):
        row = y * w * 3
        for x in range(0, w, 2):
            if unlike(shot, picture, row + x * 3):
                sx += x; sy += y; n += 1
    print(f"{sx // max(n, 1)} {sy // max(n, 1)} {n}")
else:
    w, h, before = load(sys.argv[2])
    _, _, after = load(sys.argv[3])
    _, _, picture = load(sys.argv[4])
    changed = plain = 0
    for y in range(0, 600):
        row = y * w * 3
        for x in range(w):
            i = row + x * 3
            if unlike(before, after, i):
                changed += 1
                if not unlike(after, picture, i):
                    plain += 1
    print(f"{changed} {plain}")
PY
measure() { python3 "$E2E_TMP/measure.py" "$@"; }

e2e_start_game "$dir"
sleep 0.8
e2e_screenshot "$shots/start.png"
startUnlike=$(unlike "$shots/start.png" hall-middle.bmp)
echo "start: $startUnlike pixels unlike the middle view"
[ "$startUnlike" -lt 40000 ] || e2e_fail "the start does not show the middle view"
[ "$(message_pixels "$shots/start.png")" -eq 0 ] || e2e_fail "text before any message"

# East: after 1.3 s the player is about 4 units along, in the east camera's area
# (which begins 2 units along).
e2e_keydown Up
sleep 1.3
e2e_screenshot "$shots/east.png"
eastUnlike=$(unlike "$shots/east.png" hall-east.bmp)
echo "walking east: $eastUnlike pixels unlike the east view"
[ "$eastUnlike" -lt 40000 ] || e2e_fail "crossing into the east area did not switch to the east view"
[ "$(unlike "$shots/east.png" hall-middle.bmp)" -gt 200000 ] || e2e_fail "the middle view is still shown"

# The east wall, 7.5 units from the start, is reached after 2.5 s; Up stays held.
sleep 2.2
e2e_screenshot "$shots/wall1.png"
sleep 0.6
e2e_screenshot "$shots/wall2.png"
e2e_keyup Up
read -r eastX eastY eastN <<<"$(measure centre "$shots/east.png" "$dir/hall-east.bmp")"
read -r wall1X wall1Y wall1N <<<"$(measure centre "$shots/wall1.png" "$dir/hall-east.bmp")"
read -r wall2X wall2Y wall2N <<<"$(measure centre "$shots/wall2.png" "$dir/hall-east.bmp")"
echo "player on screen: walking $eastX,$eastY; at the wall $wall1X,$wall1Y then $wall2X,$wall2Y"
[ "$wall1N" -gt 200 ] || e2e_fail "no player on screen at the wall"
dx=$(( wall1X - eastX )); dy=$(( wall1Y - eastY ))
[ $(( dx * dx + dy * dy )) -gt 1600 ] || e2e_fail "the player did not walk east"
# Walking on through the wall for 0.6 s would carry the player about 1.8 units, some
# 55 px in this view; the walk cycle alone, marking time at the wall, moves the
# centre of the character's pixels by up to about 12 px.
dx=$(( wall2X - wall1X )); dy=$(( wall2Y - wall1Y ))
[ $(( dx * dx + dy * dy )) -lt 625 ] || e2e_fail "the player went on through the wall (moved $dx,$dy px)"

# The notice board: Space shows its text; Space again after half a second takes it down.
sleep 0.2
hold space 0.15
sleep 0.3
e2e_screenshot "$shots/notice.png"
notice=$(message_pixels "$shots/notice.png")
echo "notice text: $notice bright pixels"
[ "$notice" -gt 100 ] || e2e_fail "Space at the notice board showed no text"
sleep 0.4
hold space 0.15
sleep 0.3
e2e_screenshot "$shots/notice_down.png"
[ "$(message_pixels "$shots/notice_down.png")" -eq 0 ] || e2e_fail "the notice stayed up"

# A quarter turn to face +z (5 rad/s), then on until the side table stops the player.
hold Right 0.314
sleep 0.2
hold Up 1.6
sleep 0.4
e2e_screenshot "$shots/lantern_before.png"
hold space 0.15
sleep 0.3
e2e_screenshot "$shots/lantern_after.png"
lantern=$(message_pixels "$shots/lantern_after.png")
read -r changed plain <<<"$(measure gone "$shots/lantern_before.png" "$shots/lantern_after.png" "$dir/hall-east.bmp")"
echo "lantern: text $lantern bright pixels; $changed pixels changed above the text, $plain of them now plain picture"
[ "$lantern" -gt 100 ] || e2e_fail "Space at the lantern showed no text"
[ "$changed" -gt 100 ] || e2e_fail "the lantern's sprite did not go"
[ $(( plain * 10 )) -gt $(( changed * 9 )) ] || e2e_fail "where the lantern was, the picture does not show"

e2e_key Escape
e2e_wait_exit 5 || e2e_fail "exit status $?"
echo "ok"
