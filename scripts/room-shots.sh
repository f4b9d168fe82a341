#!/usr/bin/env bash
# Takes the README's picture of each room of the sample world with the real game
# under Xvfb: the closet and the study are each played as the world's first room
# (a world folder of links to the sample world's files with a room list of its
# own, and no story files, so that the room stands alone), the player at its
# middle; the hall's low south view after a few steps south from the start.
# Writes docs/screenshots/room-hall-south.png, room-closet.png and room-study.png,
# or into the folder given as the first argument.
# Needs the build (build/, with build/sample-world) and Xvfb, xdotool and ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshots}
sample=$root/build/sample-world
. "$root/tests/e2e/lib.sh"
e2e_init "$root/build/adventure" "$root" "$root/build"
mkdir -p "$out"

# A world folder that plays room file $1 alone.
alone() {
    local world
    world=$(e2e_workdir)
    for file in "$sample"/*; do
        case "$file" in *.story|*/Room.txt) ;; *) ln -s "$file" "$world/" ;; esac
    done
    printf '1\n%s\n' "$1" >"$world/Room.txt"
    echo "$world"
}

# Plays a world, runs the keys given as "KEY SECONDS" pairs, takes a screenshot into $2.
shoot() {
    local world=$1 shot=$2
    shift 2
    e2e_start_game "$world"
    sleep 0.8
    while [ $# -ge 2 ]; do
        e2e_keydown "$1"
        sleep "$2"
        e2e_keyup "$1"
        shift 2
    done
    sleep 0.5
    e2e_screenshot "$shot"
    e2e_key Escape
    e2e_wait_exit 20 || true
}

shoot "$sample" "$out/room-hall-south.png" Right 0.314 Up 1.1
shoot "$(alone closet.txt)" "$out/room-closet.png"
shoot "$(alone study.txt)" "$out/room-study.png"
echo "wrote $out/room-hall-south.png, room-closet.png and room-study.png"
