#!/usr/bin/env bash
# Live reload for authors: the game started with GAME_WATCH=1 in a copy of the
# sample world; while it runs, roombuild rewrites the hall's middle view (its walls
# another colour). Once roombuild has finished, the game reads the world again: the
# frames that follow show the new picture, with the player where it stood. Each wait
# is for a result (a line the game prints, a screenshot that shows the picture),
# bounded, never a fixed time. Then a world that cannot be read is refused with its
# reason, and play goes on in the world as it was.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

sample="$BINARY_DIR/sample-world"
[ -f "$sample/Room.txt" ] || e2e_fail "no sample world in $sample (build the sample_world target)"
world=$(e2e_workdir)
cp -a "$sample/." "$world/"
cp "$world/hall-middle.bmp" "$E2E_TMP/old-hall.bmp"

# Pixels above the message line of screenshot $1 unlike picture $2; the mean place of
# those pixels (the character) as "x y n".
unlike() { "$BINARY_DIR/tests/picture_measure" unlike "$1" "$2" | grep -o '^[0-9]*'; }
centre() { "$BINARY_DIR/tests/picture_measure" centre "$1" "$2"; }

# Takes screenshots into $1 until it shows picture $2 (fewer than 30000 pixels
# unlike it), within about ten seconds.
shows() {
    local i
    for i in $(seq 1 100); do
        import -window root -depth 8 "$1"
        [ "$(unlike "$1" "$2")" -lt 30000 ] && return 0
        sleep 0.1
    done
    return 1
}

# The player stands away from the start (1.5 1), so a reading that put it back at
# the start would show.
(cd "$world" && exec env GAME_WATCH=1 "GAME_START=hall.txt 1.5 1" "$GAME_EXE") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
GAME_PID=$!
for i in $(seq 1 100); do
    xdotool search --name '^Title of the game$' >/dev/null 2>&1 && break
    kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended: $(cat "$E2E_TMP/game.err")"
    sleep 0.1
done
shows "$E2E_TMP/before.ppm" "$E2E_TMP/old-hall.bmp" || e2e_fail "the game does not show the hall's middle view"
before=$(centre "$E2E_TMP/before.ppm" "$E2E_TMP/old-hall.bmp")

# The hall's walls another colour: roombuild rewrites its pictures while the game runs.
sed 's/^material wall     bricks  0.56 0.36 0.28  0.66 0.63 0.56  2/material wall     bricks  0.20 0.45 0.70  0.30 0.55 0.80  2/' \
    "$SOURCE_DIR/sample-world/hall.scene" >"$E2E_TMP/hall.scene"
cmp -s "$E2E_TMP/hall.scene" "$SOURCE_DIR/sample-world/hall.scene" && e2e_fail "the wall line was not changed"
"$BINARY_DIR/tools/roombuild/roombuild" -q --draft --models "$BINARY_DIR/sample-props" --sounds "$BINARY_DIR/sample-sounds" \
    "$world" "$E2E_TMP/hall.scene" \
    "$SOURCE_DIR/sample-world/closet.scene" "$SOURCE_DIR/sample-world/study.scene" || e2e_fail "roombuild failed"
cmp -s "$world/hall-middle.bmp" "$E2E_TMP/old-hall.bmp" && e2e_fail "roombuild did not change the picture"
[ "$(unlike "$world/hall-middle.bmp" "$E2E_TMP/old-hall.bmp")" -gt 50000 ] || e2e_fail "the new picture is too like the old"

shows "$E2E_TMP/after.ppm" "$world/hall-middle.bmp" ||
    e2e_fail "the frames do not show the new picture: $(cat "$E2E_TMP/game.err")"
grep -q 'the world was read again' "$E2E_TMP/game.err" || e2e_fail "the game did not say it read the world again"
after=$(centre "$E2E_TMP/after.ppm" "$world/hall-middle.bmp")
echo "the character before: $before; after: $after"
python3 - "$before" "$after" <<'PY' || e2e_fail "the player moved: $before, then $after"
import sys
b = [float(v) for v in sys.argv[1].split()]
a = [float(v) for v in sys.argv[2].split()]
sys.exit(0 if abs(a[0] - b[0]) <= 3 and abs(a[1] - b[1]) <= 3 and b[2] > 100 else 1)
PY

# A world that cannot be read is not taken: a room file gone, and roombuild's list
# put in place anew as a finished run would. The game says why and plays on.
rm "$world/closet.txt"
cp "$world/.roombuild-files" "$E2E_TMP/list" && mv "$E2E_TMP/list" "$world/.roombuild-files"
said=
for i in $(seq 1 100); do
    grep -q 'The world was not read again: Room.txt names closet.txt, which is not there.' "$E2E_TMP/game.err" && said=1 && break
    sleep 0.1
done
[ -n "$said" ] || e2e_fail "the game did not say why it kept the world: $(cat "$E2E_TMP/game.err")"
shows "$E2E_TMP/kept.ppm" "$world/hall-middle.bmp" || e2e_fail "the game does not go on in the world it had"
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended"
xdotool search --name '^Title of the game$' windowfocus --sync 2>/dev/null || true
e2e_key Escape
e2e_wait_exit 10 || e2e_fail "Escape: exit status $?"
echo "GAME_WATCH: the new picture shown, the player where it was"
