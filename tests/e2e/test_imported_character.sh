#!/usr/bin/env bash
# A character imported from glTF walks in the real game. The fixture is ours:
# chargen's glTF turned to Z up and centimetres (gltf_zup), so its up axis and
# unit are not glTF's; charimport, asked to guess the up axis (--up auto), brings it
# into a plain room seen from the side. The same character cut into rigid parts
# under its joints (gltf_segment) is brought with no option, and stands on the
# floor line as big as chargen's own; and those parts under an armature that scales
# them 100 (a centimetre export), turns them or squashes them show as the parts
# without it do.
# Standing, its lowest pixel is on the floor line and the picture is chargen's own
# character's (the same character through its own files) and not its mirror image,
# so it faces the way chargen's does; walking (Up, in recorded play), it moves
# towards the screen's right, the way it faces, and in every screenshot its lowest
# pixel stays on the floor line, as a walk keeps a foot on the floor.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

tools="$BINARY_DIR/tools"
for tool in "$tools/chargen/chargen" "$tools/charimport/charimport" "$tools/roombuild/roombuild" "$BINARY_DIR/tests/gltf_zup" \
    "$BINARY_DIR/tests/gltf_segment" "$BINARY_DIR/tests/gltf_armature"; do
    [ -x "$tool" ] || e2e_fail "no $tool (build everything first)"
done
scene="$E2E_TMP/side.scene"
# The floor is the plane y = -1; the camera stands 4 units off at the player's
# height and looks straight across, so the floor under the player is row
# 384 + 384 / 4 = 480 wherever it walks along x, and under its feet, 0.076 units
# nearer or further, rows 478 (the far foot) to 482 (the near one).
cat >"$scene" <<'SCENE'
room side.txt
light 0 -1 0 0.5
material floor plain 0.55 0.55 0.55
material wall  plain 0.35 0.40 0.50
box floor -12 -1.3 -6  12 -1 6
box wall  -12 -1.3 -3.4  12 4 -3
view side.bmp 0 0 4  0 0 0
camera 0 -1 -1 1 1
start 0 0
SCENE
floor_low=477
floor_high=483

imported=$(e2e_workdir)
own=$(e2e_workdir)
"$tools/roombuild/roombuild" "$imported" "$scene" >/dev/null 2>&1 || e2e_fail "roombuild failed"
"$tools/roombuild/roombuild" "$own" "$scene" >/dev/null 2>&1 || e2e_fail "roombuild failed"
"$tools/chargen/chargen" "$own" || e2e_fail "chargen failed"
"$tools/chargen/chargen" --gltf "$E2E_TMP/sample.glb" || e2e_fail "chargen --gltf failed"
"$BINARY_DIR/tests/gltf_zup" "$E2E_TMP/sample.glb" "$E2E_TMP/zup.gltf" || e2e_fail "gltf_zup failed"
grep -q '"uri": "zup.bin"' "$E2E_TMP/zup.gltf" || e2e_fail "the fixture has no separate buffer"
"$tools/charimport/charimport" --up auto "$E2E_TMP/zup.gltf" "$imported" || e2e_fail "charimport failed"
# The same character cut into rigid parts hung under its joints, as game-ready
# segmented models come, imported with no option.
segmented=$(e2e_workdir)
"$tools/roombuild/roombuild" "$segmented" "$scene" >/dev/null 2>&1 || e2e_fail "roombuild failed"
"$BINARY_DIR/tests/gltf_segment" "$E2E_TMP/sample.glb" "$E2E_TMP/segmented.glb" || e2e_fail "gltf_segment failed"
"$tools/charimport/charimport" "$E2E_TMP/segmented.glb" "$segmented" | grep -q "from 13 meshes; left out: none" ||
    e2e_fail "charimport did not bring every part of the segmented character"
# The same parts under an armature that scales them 100, turns, scales and moves
# them, or squashes them on each axis (tests/fixtures/gltf_armature.cpp).
armatures="scaled turned squashed"
declare -A armature_world
for mode in $armatures; do
    armature_world[$mode]=$(e2e_workdir)
    "$tools/roombuild/roombuild" "${armature_world[$mode]}" "$scene" >/dev/null 2>&1 || e2e_fail "roombuild failed"
    "$BINARY_DIR/tests/gltf_armature" $mode "$E2E_TMP/segmented.glb" "$E2E_TMP/$mode.glb" || e2e_fail "gltf_armature failed"
    "$tools/charimport/charimport" "$E2E_TMP/$mode.glb" "${armature_world[$mode]}" >/dev/null ||
        e2e_fail "charimport refused the $mode armature"
done

# Measures over PPM copies of screenshots, in Python:
#   body SHOT BMP: "lowest top left right n" of the pixels unlike the background
#     (rows counted from the top), the red heading line left out
#   unlike A B [flop]: pixels that differ between two shots (B mirrored left to right)
cat >"$E2E_TMP/measure.py" <<'PY'
import subprocess, sys

from screenshot import load

def differs(a, b, i):
    return abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 60

if sys.argv[1] == "body":
    w, h, shot = load(sys.argv[2])
    _, _, picture = load(sys.argv[3])
    lowest, top, left, right, n = -1, h, w, -1, 0
    for y in range(h):
        row = y * w * 3
        for x in range(w):
            i = row + x * 3
            if not differs(shot, picture, i):
                continue
            if shot[i] > 200 and shot[i + 1] < 40 and shot[i + 2] < 40:
                continue  # the heading line
            n += 1
            lowest = max(lowest, y); top = min(top, y); left = min(left, x); right = max(right, x)
    print(lowest, top, left, right, n)
else:
    w, h, a = load(sys.argv[2])
    _, _, b = load(sys.argv[3], *(["-flop"] if len(sys.argv) > 4 else []))
    print(sum(1 for i in range(0, w * h * 3, 3) if differs(a, b, i)))
PY
measure() { python3 "$E2E_TMP/measure.py" "$@"; }

# play DIR NAME: standing for a moment, then walking with Up held, four screenshots,
# in recorded play (tests/replays/imported-character.replay): one run each, the
# frames timed by the file, so every screenshot is where the file puts it.
play() {
    e2e_replay "$1" "$SOURCE_DIR/tests/replays/imported-character.replay" "$1/end.ppm" GAME_UNCAPPED=1
    local shot
    for shot in standing walking1 walking2 walking3 walking4; do
        [ -s "$1/$shot.ppm" ] || e2e_fail "the replay took no screenshot $shot.ppm"
        mv "$1/$shot.ppm" "$E2E_TMP/$2-$shot.ppm"
    done
}
play "$imported" imported
play "$own" own
play "$segmented" segmented
for mode in $armatures; do play "${armature_world[$mode]}" $mode; done

read -r low top left right n <<<"$(measure body "$E2E_TMP/imported-standing.ppm" "$imported/side.bmp")"
echo "imported, standing: rows $top to $low, columns $left to $right, $n pixels"
[ "$n" -gt 1500 ] || e2e_fail "no character on screen"
on_floor() { [ "$1" -ge $floor_low ] && [ "$1" -le $floor_high ]; }
on_floor "$low" || e2e_fail "standing, its lowest pixel is row $low, not on the floor's $floor_low to $floor_high"
# 1.75 units tall seen from 4 units: about 168 px.
height=$(( low - top ))
[ "$height" -gt 155 ] && [ "$height" -lt 180 ] || e2e_fail "it is $height px tall, not about 168"

same=$(measure unlike "$E2E_TMP/imported-standing.ppm" "$E2E_TMP/own-standing.ppm")
mirrored=$(measure unlike "$E2E_TMP/imported-standing.ppm" "$E2E_TMP/own-standing.ppm" flop)
echo "against chargen's own character: $same pixels differ; against its mirror image: $mirrored"
[ $(( same * 50 )) -lt "$n" ] || e2e_fail "the imported character does not look like chargen's"
[ $(( mirrored * 5 )) -gt "$n" ] || e2e_fail "the picture cannot tell the way the character faces"

# The segmented character stands on the floor line, as big on screen as chargen's
# own (its pixel count within a fifth of it).
read -r own_low own_top own_left own_right own_n <<<"$(measure body "$E2E_TMP/own-standing.ppm" "$own/side.bmp")"
read -r seg_low seg_top seg_left seg_right seg_n <<<"$(measure body "$E2E_TMP/segmented-standing.ppm" "$segmented/side.bmp")"
echo "segmented, standing: rows $seg_top to $seg_low, $seg_n pixels; chargen's own: $own_n pixels"
on_floor "$seg_low" || e2e_fail "the segmented character's lowest pixel is row $seg_low, not on the floor's $floor_low to $floor_high"
[ $(( seg_n * 5 )) -ge $(( own_n * 4 )) ] && [ $(( seg_n * 5 )) -le $(( own_n * 6 )) ] ||
    e2e_fail "the segmented character shows $seg_n pixels, not within a fifth of chargen's $own_n"
# Every part hangs where chargen's skin puts it: the pictures all but agree.
seg_same=$(measure unlike "$E2E_TMP/segmented-standing.ppm" "$E2E_TMP/own-standing.ppm")
[ $(( seg_same * 50 )) -lt "$seg_n" ] || e2e_fail "the segmented character differs from chargen's in $seg_same pixels"
# Under each armature: the same pixels and floor line as without it.
for mode in $armatures; do
    read -r sc_low sc_top sc_left sc_right sc_n <<<"$(measure body "$E2E_TMP/$mode-standing.ppm" "${armature_world[$mode]}/side.bmp")"
    echo "segmented under the $mode armature, standing: rows $sc_top to $sc_low, $sc_n pixels"
    [ "$sc_low" -eq "$seg_low" ] || e2e_fail "under the $mode armature the lowest row is $sc_low, not $seg_low"
    sc_same=$(measure unlike "$E2E_TMP/$mode-standing.ppm" "$E2E_TMP/segmented-standing.ppm")
    [ $(( sc_same * 100 )) -lt "$seg_n" ] && [ $(( (sc_n - seg_n) * 100 )) -le "$seg_n" ] &&
        [ $(( (seg_n - sc_n) * 100 )) -le "$seg_n" ] ||
        e2e_fail "under the $mode armature $sc_n pixels show, $sc_same unlike the plain parts' $seg_n"
done

previous=$(( (left + right) / 2 ))
judged=0
for i in 1 2 3 4; do
    read -r low top left right n <<<"$(measure body "$E2E_TMP/imported-walking$i.ppm" "$imported/side.bmp")"
    centre=$(( (left + right) / 2 ))
    echo "imported, walking $i: lowest row $low, centre column $centre"
    [ "$right" -lt 1020 ] && [ "$n" -gt 1000 ] || break  # walked out of the picture
    judged=$i
    on_floor "$low" || e2e_fail "walking, its lowest pixel is row $low, not on the floor's $floor_low to $floor_high"
    [ "$centre" -gt $(( previous + 5 )) ] || e2e_fail "it did not walk towards the screen's right"
    previous=$centre
done
# Every screenshot of the recorded walk shows the character.
[ "$judged" -ge 4 ] || e2e_fail "only $judged screenshots of the walk show the character"
echo "ok"
