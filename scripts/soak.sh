#!/usr/bin/env bash
# The long soak run: the sample world's real game loop for 10,000 frames (or the
# number given) with the player walking and turning, once on SDL's offscreen driver
# and once in a real window under Xvfb, each failing when resident memory after
# frame 500 rises more than 4 MB. Frames are uncapped (GAME_UNCAPPED=1), which
# draws the most and is the hardest case for memory; GAME_UNCAPPED=0 in the
# environment runs them paced instead. Builds nothing: run it after
# ./scripts/test.sh or a build into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-10000}
soak="$root/build/tests/soak"
world="$root/build/sample-world"
[ -x "$soak" ] && [ -f "$world/Room.txt" ] || { echo "build first: cmake -S . -B build && cmake --build build" >&2; exit 2; }
export GAME_UNCAPPED=${GAME_UNCAPPED:-1} GAME_MESSAGE_BOXES=stderr

echo "== offscreen driver, $frames frames"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$soak" "$world" "$frames"

echo "== Xvfb, $frames frames"
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n 1 "$tmp/display" | tr -d '[:space:]')" env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$soak" "$world" "$frames"
