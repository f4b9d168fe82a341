#!/usr/bin/env bash
# Takes the close-up picture of the character for the README: a small plain room
# (scripts/closeup/closeup.scene) built by roombuild, the character of a world
# folder (default: the sample world's), and the real game under Xvfb, standing and
# then one moment of the walk. Writes docs/screenshots/character-closeup.png and
# character-walking.png, or into the folder given as the second argument.
# Needs the build (build/) and Xvfb, xdotool and ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
character=${1:-$root/build/sample-world}
out=${2:-$root/docs/screenshots}
. "$root/tests/e2e/lib.sh"
e2e_init "$root/build/adventure" "$root" "$root/build"
world=$(e2e_workdir)
# The character's files (its bitmaps are those terror.txt names), then the room.
cp "$character"/terror.txt "$character"/run.txt "$world"/
for texture in $(awk 'NR == 1 { skip = 3 * $1 * 6 + 1 } { for (i = 1; i <= NF; ++i) tokens[++n] = $i }
        END { at = skip + 1; groups = tokens[at++]; for (g = 0; g < groups; ++g) { print tokens[at]; at += tokens[at + 1] + 2 } }' \
        "$character/terror.txt"); do
    cp "$character/$texture" "$world"/
done
"$root/build/tools/roombuild/roombuild" "$world" "$root/scripts/closeup/closeup.scene" >/dev/null 2>&1
mkdir -p "$out"
e2e_start_game "$world"
sleep 0.8
e2e_screenshot "$E2E_TMP/standing.png"
e2e_keydown Right
sleep 0.15
e2e_screenshot "$E2E_TMP/walking.png"
e2e_keyup Right
e2e_keydown Escape
sleep 0.3
e2e_keyup Escape
e2e_wait_exit 20 || true
convert "$E2E_TMP/standing.png" -crop 600x768+212+0 +repage "$out/character-closeup.png"
convert "$E2E_TMP/walking.png" -crop 600x768+212+0 +repage "$out/character-walking.png"
echo "wrote $out/character-closeup.png and $out/character-walking.png"
