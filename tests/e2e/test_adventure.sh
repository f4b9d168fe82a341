#!/usr/bin/env bash
# The sample adventure in the real executable, by recorded play: the route comes from
# the frame-driven walkthrough (tests/app/adventure_test.cpp), which steers the game
# through it by the arrow keys and Space and writes the keys and frame times it used
# (GAME_ADVENTURE_RECORD). The real game plays them back (GAME_REPLAY) in a copy of the
# sample world under Xvfb: it must end with status 0, with a screenshot in each of the
# three rooms (each lit, each unlike the others), the closing message on screen at the
# end (its letters those of the same frame as the walkthrough drew it), and the save written by the F5 that ends the recording standing in the study
# with the recipe carried. Then the first part alone, to the closet and F5, is played
# and the game quit; started again, F9 puts the player back in the closet with the
# same things carried (its own F5 writes the same save). Skips while the executable
# has no recorded play or the sample world no story files.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world=$BINARY_DIR/sample-world
walkthrough=$BINARY_DIR/tests/test_app
grep -q GAME_REPLAY "$GAME_EXE" || { echo "skipped: the game has no recorded play (GAME_REPLAY)"; exit 77; }
[ -f "$world/hall.story" ] || { echo "skipped: the sample world has no story files"; exit 77; }
[ -x "$walkthrough" ] || { echo "skipped: no $walkthrough"; exit 77; }

replay=$E2E_TMP/adventure.replay
SDL_VIDEODRIVER=offscreen GAME_MESSAGE_BOXES=stderr GAME_ADVENTURE_WORLD=$world GAME_ADVENTURE_RECORD=$replay \
    "$walkthrough" --gtest_filter='SampleAdventure.*' >"$E2E_TMP/walkthrough.log" 2>&1 ||
    { tail -n 30 "$E2E_TMP/walkthrough.log" >&2; e2e_fail "the frame-driven walkthrough failed"; }
[ -s "$replay" ] || e2e_fail "the walkthrough wrote no recording"

# play DIR REPLAY: runs the game in DIR on the recording until it ends (status 0).
play() {
    (cd "$1" && GAME_REPLAY=$2 exec "$GAME_EXE") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    GAME_PID=$!
    e2e_wait_exit 240
    local status=$?
    [ $status -eq 0 ] || { cat "$E2E_TMP/game.err" >&2; e2e_fail "the recorded play ended with status $status"; }
}
saves() { cat "$XDG_DATA_HOME"/adventure/*.save 2>/dev/null | grep -v '^folder '; }

dir=$(e2e_workdir)
cp "$world"/* "$dir"/
export XDG_DATA_HOME=$E2E_TMP/data
play "$dir" "$replay"
[ -s "$replay.end.ppm" ] || e2e_fail "the walkthrough wrote no picture of its closing message"
python3 - "$dir" "$replay.end.ppm" <<'PY' || e2e_fail "the rooms' screenshots are not three lit, different rooms, or the end not the closing message"
import sys
from screenshot import load
folder = sys.argv[1]
shots = [load(f"{folder}/room-{r}.ppm")[2] for r in range(3)]
for r, s in enumerate(shots):
    lit = sum(1 for v in s[: 600 * 1024 * 3] if v > 24)
    print(f"room {r}: {lit} lit channel values above the message line")
    assert lit > 100000, f"room {r} is dark"
for a in range(3):
    for b in range(a + 1, 3):
        differ = sum(1 for i in range(0, 600 * 1024 * 3, 3) if abs(shots[a][i] - shots[b][i]) > 40)
        assert differ > 50000, f"rooms {a} and {b} look alike ({differ} pixels differ)"
# The closing message, by its text: the white letters of the message line are those
# of the same frame as the walkthrough's game drew it with the closing message up
# (the walkthrough checked that text), letter for letter.
w, h, end = load(f"{folder}/end.ppm")
_, _, expected = load(sys.argv[2])
def letters(picture):
    return {(x, y) for y in range(620, 730) for x in range(1024)
            if min(picture[(y * w + x) * 3: (y * w + x) * 3 + 3]) > 200}
shown, wanted = letters(end), letters(expected)
print(f"closing message: {len(shown)} letter pixels, {len(shown ^ wanted)} unlike the expected line's {len(wanted)}")
assert len(wanted) > 300
assert len(shown ^ wanted) <= len(wanted) // 100, "the message line does not hold the closing message"
PY
saves | grep -q '^room 2$' || e2e_fail "the save after the end is not in the study: $(saves)"
saves | grep -q '^carried lantern iron_key recipe$' || e2e_fail "the save after the end does not carry the recipe: $(saves)"

# The first part alone: up to the closet's screenshot, then F5, and the end.
rm -rf "$XDG_DATA_HOME"
first=$E2E_TMP/closet.replay
sed '/^shot room-1.ppm$/q' "$replay" >"$first"
printf 'up Up\nup Left\nup Right\nup Space\ntick 16\ndown F5\ntick 16\nup F5\ntick 16\n' >>"$first"
dir=$(e2e_workdir)
cp "$world"/* "$dir"/
play "$dir" "$first"
saved=$(saves)
echo "$saved" | grep -q '^room 1$' || e2e_fail "the save is not in the closet: $saved"
echo "$saved" | grep -q '^carried lantern$' || e2e_fail "the save does not carry the lantern: $saved"

# Started again: fresh until F9, then the closet; its own F5 then writes over the
# save with what the game holds, which must be what was saved.
again=$E2E_TMP/again.replay
printf 'step 16\nwait 5\nshot fresh.ppm\ntap F9\nwait 20\nshot loaded.ppm\ntap F5\n' >"$again"
play "$dir" "$again"
[ "$(saves)" = "$saved" ] || e2e_fail "F9 did not put back what was saved: $(saves) against $saved"
python3 - "$dir" <<'PY' || e2e_fail "the restart was not fresh, or F9 did not show the closet"
import sys
from screenshot import load
folder = sys.argv[1]
_, _, fresh = load(f"{folder}/fresh.ppm")
_, _, hall = load(f"{folder}/room-0.ppm")
_, _, loaded = load(f"{folder}/loaded.ppm")
_, _, closet = load(f"{folder}/room-1.ppm")
def alike(a, b):
    return sum(1 for i in range(0, 600 * 1024 * 3, 3) if abs(a[i] - b[i]) > 40) < 20000
assert alike(fresh, hall), "the new start is not the hall"
assert alike(loaded, closet), "after F9 the screen is not the closet"
PY
echo "ok"
