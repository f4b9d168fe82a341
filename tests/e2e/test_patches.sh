#!/usr/bin/env bash
# The sample world's objects as parts of its pictures, in recorded play
# (tests/replays/lantern.replay) in a real window: in the east view the lantern's
# rectangle (its patch in hall.patch) shows what roombuild draws for the whole scene
# with the lantern in it (a copy of the hall's scene whose lantern parts are plain
# boxes), within the renderer's tolerance; once the lantern is taken, the rectangle
# is the east view's own background, pixel for pixel (no card edge, hole or halo).
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
[ -f "$world/hall.patch" ] || { echo "skipped: the sample world has no patch files"; exit 77; }
dir=$(e2e_workdir)
cp -r "$world"/. "$dir"/

# The whole scene: the lantern's parts as boxes of the hall, its object lines gone.
whole=$(e2e_workdir)
awk '/^object lantern/ { lantern = 1; next }
     lantern && /^part / { sub(/^part/, "box"); print; next }
     lantern && /^(zone|text|carry) / { next }
     { lantern = 0; print }' "$SOURCE_DIR/sample-world/hall.scene" >"$whole/hall.scene"
grep -q '^box brass 6.90 -0.10 3.30' "$whole/hall.scene" || e2e_fail "the lantern's parts did not become boxes"
SDL_VIDEODRIVER=offscreen GAME_MESSAGE_BOXES=stderr "$BINARY_DIR/tools/roombuild/roombuild" -q --no-patches \
    --models "$BINARY_DIR/sample-props" --sounds "$BINARY_DIR/sample-sounds" "$whole" "$whole/hall.scene" "$SOURCE_DIR/sample-world/closet.scene" \
    "$SOURCE_DIR/sample-world/study.scene" >"$E2E_TMP/roombuild.out" 2>&1 ||
    { cat "$E2E_TMP/roombuild.out"; e2e_fail "roombuild could not draw the whole scene"; }

e2e_replay "$dir" "$SOURCE_DIR/tests/replays/lantern.replay" "$dir/end.ppm" GAME_UNCAPPED=1
for shot in with-lantern lantern-taken; do
    [ -s "$dir/$shot.ppm" ] || e2e_fail "the replay took no screenshot $shot.ppm"
done

python3 - "$dir" "$whole" <<'PY' || e2e_fail "the lantern's rectangle is not the scene with it, or not the scene without it once taken"
import struct, sys
from screenshot import load
folder, whole = sys.argv[1], sys.argv[2]
w, h, shown = load(f"{folder}/with-lantern.ppm")
_, _, taken = load(f"{folder}/lantern-taken.ppm")
_, _, scene = load(f"{whole}/hall-east.bmp")
_, _, background = load(f"{folder}/hall-east.bmp")
# The lantern's patch in the east view (object 0, view 1), from the bottom left.
data = open(f"{folder}/hall.patch", "rb").read()
count, at, rect = struct.unpack_from("<I", data, 8)[0], 12, None
for _ in range(count):
    kind, index, view, x, y, pw, ph = struct.unpack_from("<7I", data, at)
    at += 28 + pw * ph * 8
    if (kind, index, view) == (0, 0, 1):
        rect = (x, h - y - ph, x + pw, h - y)
assert rect, "no patch of the lantern in the east view"
def differences(a, b):
    worst, over = 0, 0
    for y in range(rect[1], rect[3]):
        for x in range(rect[0], rect[2]):
            i = (y * w + x) * 3
            d = abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2])
            worst = max(worst, d)
            over += d > 6
    return worst, over
lit = differences(shown, background)[1]
print(f"the lantern's rectangle {rect}: {lit} pixels unlike the background with the lantern in the room")
assert lit > 2000, "the lantern is not drawn"
worst, over = differences(shown, scene)
print(f"against the whole scene drawn with the lantern: largest difference {worst}, {over} pixels over 6")
assert over == 0
worst, over = differences(taken, background)
print(f"taken, against the background: largest difference {worst}")
assert worst == 0
PY
echo "ok"
