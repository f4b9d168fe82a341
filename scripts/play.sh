#!/usr/bin/env bash
# Installs what is missing, builds the game and its sample world, and starts the
# game in the sample world. On a machine without a display it plays a short walk
# of real key events under a virtual display instead, and saves screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
world="$root/build/sample-world"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "Arrows walk and turn, Space examines and reads, Escape quits."
    cd "$world"
    exec "$root/build/adventure"
fi

# No display: a virtual one, a scripted walk, and screenshots to look at.
shots="$root/build/screenshots"
mkdir -p "$shots"
. "$root/tests/e2e/lib.sh"
e2e_init "$root/build/adventure" "$root" "$root/build"
e2e_start_game "$world"
hold() { e2e_keydown "$1"; sleep "$2"; e2e_keyup "$1"; }
# East across the hall to the notice board, read it, turn to the side table and
# take the lantern.
sleep 0.8
e2e_screenshot "$shots/1-start.png"
e2e_keydown Up
sleep 1.3
e2e_screenshot "$shots/2-east-view.png"
sleep 2.8
e2e_keyup Up
sleep 0.2
hold space 0.15
sleep 0.3
e2e_screenshot "$shots/3-notice-board.png"
sleep 0.4
hold space 0.15
sleep 0.3
hold Right 0.314
sleep 0.2
hold Up 1.6
sleep 0.4
e2e_screenshot "$shots/4-at-the-lantern.png"
hold space 0.15
sleep 0.3
e2e_screenshot "$shots/5-lantern-taken.png"
sleep 0.6
hold space 0.15
e2e_key Escape
e2e_wait_exit 5 || true
echo "No display here: played a short scripted walk under Xvfb."
echo "Screenshots are in $shots:"
ls -1 "$shots"
