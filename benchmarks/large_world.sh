#!/usr/bin/env bash
# Makes a large world for the benchmarks from the sample hall: ten rooms, each the
# hall's scene with its three cameras replaced by ten along the south wall (one
# camera area each, ten strips of floor from west to east), its objects' sprites
# and its pictures named after the room, no sound lines and of the story one door
# only: the hall's west door, walked into, leading on to the next room (the last
# room's to none), so a walk passes through every room; then the sample character. Usage: benchmarks/large_world.sh OUT_FOLDER [BUILD_DIR]
# (BUILD_DIR: where roombuild and chargen are built; default build-bench), the pictures
# as drafts (the frames, not the pictures, are what it is for). Then:
#   BUILD_DIR/benchmarks/game_benchmark --world OUT_FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: large_world.sh OUT_FOLDER [BUILD_DIR]}
build=${2:-$root/build-bench}
rooms=10 views=10
scenes=$(mktemp -d /tmp/large-world-scenes.XXXXXX)
trap 'rm -rf "$scenes"' EXIT
mkdir -p "$out"
for r in $(seq 0 $((rooms - 1))); do
    # The hall without its room, views, camera areas and sound lines; sprites renamed.
    awk -v r="$r" -v rooms="$rooms" '
        $1 == "room" { print "room room" r ".txt"; next }
        $1 == "view" || $1 == "camera" { next }
        $1 == "sound" || $1 == "floorsound" || $1 == "materialsound" || $1 == "ambience" { next }
        $1 == "door" && $6 == "closet.txt" { if (r < rooms - 1) { $6 = "room" (r + 1) ".txt"; print }; next }
        $1 == "door" || $1 == "thing" || $1 == "look" || $1 == "carry" || $1 == "need" || $1 == "give" || $1 == "say" { next }
        $1 == "object" { $2 = "room" r "-" $2 }
        { print }' "$root/sample-world/hall.scene" >"$scenes/room$r.scene"
    for v in $(seq 0 $((views - 1))); do
        # Cameras 1.6 units apart from x = -7.2 to 7.2, high on the south wall, each
        # looking at the floor's middle line below it; its area the strip under it.
        x=$(awk -v v="$v" 'BEGIN { printf "%.2f", -7.2 + 1.6 * v }')
        x0=$(awk -v v="$v" 'BEGIN { printf "%.2f", -8 + 1.6 * v }')
        x1=$(awk -v v="$v" 'BEGIN { printf "%.2f", -8 + 1.6 * (v + 1) }')
        echo "view room$r-view$v.bmp $x 5.2 5.8  $x -1 0" >>"$scenes/room$r.scene"
        echo "camera $v $x0 -6 $x1 6" >>"$scenes/room$r.scene"
    done
done
list=()
for r in $(seq 0 $((rooms - 1))); do list+=("$scenes/room$r.scene"); done
"$build/tools/roombuild/roombuild" -q --draft "$out" "${list[@]}"
"$build/tools/chargen/chargen" -q "$out"
echo "large_world: $out: $rooms rooms of $views views each"
