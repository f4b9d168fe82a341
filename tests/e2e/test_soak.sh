#!/usr/bin/env bash
# The soak run under Xvfb: the sample world's real game loop in a real X window
# (SDL's X11 driver, Mesa through GLX) for 3000 frames, uncapped, with the player
# walking and turning; resident memory stays flat after frame 500. The offscreen
# run is the test soak.offscreen; scripts/soak.sh runs both for 10,000 frames.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
soak="$BINARY_DIR/tests/soak"
[ -x "$soak" ] || e2e_fail "no soak program at $soak"
env -u SDL_VIDEODRIVER GAME_UNCAPPED=1 GAME_MESSAGE_BOXES=stderr "$soak" "$world" 3000 ||
    e2e_fail "resident memory did not stay flat under Xvfb"
