#!/usr/bin/env bash
# A walk through the generated sample world in recorded play
# (tests/replays/sample-world.replay), one run in a real window, judged from the
# screenshots the file takes. The player starts in the middle of the hall, seen by
# the middle camera; walking east (Up) crosses into the east camera's area and the
# picture becomes that camera's; the east wall stops the player while Up is still
# held; Space at the notice board shows its text and Space again takes it down; a
# quarter turn right and a short walk bring the player against the side table,
# where Space takes the lantern: its text shows and its sprite is gone.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
dir=$(e2e_workdir)
cp -r "$world"/. "$dir"/
e2e_replay "$dir" "$SOURCE_DIR/tests/replays/sample-world.replay" "$dir/end.ppm" GAME_UNCAPPED=1
for shot in start east wall1 wall2 notice notice-down lantern-before lantern-after; do
    [ -s "$dir/$shot.ppm" ] || e2e_fail "the replay took no screenshot $shot.ppm"
done

# Pixels of a screenshot unlike a picture of the world; bright (near-white) pixels in
# the band of the message line.
unlike() { e2e_measure unlike "$dir/$1.ppm" "$dir/$2"; }
message_pixels() { e2e_measure bright "$dir/$1.ppm" 40 630 560 70; }

startUnlike=$(unlike start hall-middle.bmp)
echo "start: $startUnlike pixels unlike the middle view"
[ "$startUnlike" -lt 40000 ] || e2e_fail "the start does not show the middle view"
[ "$(message_pixels start)" -eq 0 ] || e2e_fail "text before any message"

eastUnlike=$(unlike east hall-east.bmp)
echo "walking east: $eastUnlike pixels unlike the east view"
[ "$eastUnlike" -lt 40000 ] || e2e_fail "crossing into the east area did not switch to the east view"
[ "$(unlike east hall-middle.bmp)" -gt 200000 ] || e2e_fail "the middle view is still shown"

# The player's place on screen: the mean of the pixels unlike the east view.
read -r eastX eastY eastN <<<"$(e2e_measure centre "$dir/east.ppm" "$dir/hall-east.bmp")"
read -r wall1X wall1Y wall1N <<<"$(e2e_measure centre "$dir/wall1.ppm" "$dir/hall-east.bmp")"
read -r wall2X wall2Y wall2N <<<"$(e2e_measure centre "$dir/wall2.ppm" "$dir/hall-east.bmp")"
echo "player on screen: walking $eastX,$eastY; at the wall $wall1X,$wall1Y then $wall2X,$wall2Y"
[ "$wall1N" -gt 200 ] || e2e_fail "no player on screen at the wall"
dx=$(( wall1X - eastX )); dy=$(( wall1Y - eastY ))
[ $(( dx * dx + dy * dy )) -gt 1600 ] || e2e_fail "the player did not walk east"
# Walking on through the wall for 0.6 s would carry the player about 1.8 units, some
# 55 px in this view; the walk cycle alone, marking time at the wall, moves the
# centre of the character's pixels by up to about 12 px.
dx=$(( wall2X - wall1X )); dy=$(( wall2Y - wall1Y ))
[ $(( dx * dx + dy * dy )) -lt 625 ] || e2e_fail "the player went on through the wall (moved $dx,$dy px)"

notice=$(message_pixels notice)
echo "notice text: $notice bright pixels"
[ "$notice" -gt 100 ] || e2e_fail "Space at the notice board showed no text"
[ "$(message_pixels notice-down)" -eq 0 ] || e2e_fail "the notice stayed up"

lantern=$(message_pixels lantern-after)
read -r changed plain <<<"$(e2e_measure gone "$dir/lantern-before.ppm" "$dir/lantern-after.ppm" "$dir/hall-east.bmp")"
echo "lantern: text $lantern bright pixels; $changed pixels changed above the text, $plain of them now plain picture"
[ "$lantern" -gt 100 ] || e2e_fail "Space at the lantern showed no text"
[ "$changed" -gt 100 ] || e2e_fail "the lantern's sprite did not go"
[ $(( plain * 10 )) -gt $(( changed * 9 )) ] || e2e_fail "where the lantern was, the picture does not show"
echo "ok"
