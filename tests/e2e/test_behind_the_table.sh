#!/usr/bin/env bash
# The character hidden by what stands in front of it, in recorded play
# (tests/replays/behind-the-table.replay): from the start, a quarter turn left and a
# walk north to the bookshelf, another quarter turn left and a walk west to the
# middle of the dining table's bench, and a last quarter turn and a walk south until
# the bench stops the player bring it behind the table, seen by the west camera.
# With the sample world's depth pictures the bench and the table's top cover the
# character's feet and legs while its head and body show; in the same world without
# its depth files the whole character stands over them. Each world is one replay in
# a real window; the frames are timed by the file, so both walks end at the same
# place on any machine.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
ls "$world"/*.depth >/dev/null 2>&1 || e2e_fail "the sample world has no depth pictures"
walk="$SOURCE_DIR/tests/replays/behind-the-table.replay"
shots=$E2E_TMP

with=$(e2e_workdir)
cp -r "$world"/. "$with"/
without=$(e2e_workdir)
cp -r "$world"/. "$without"/
rm -f "$without"/*.depth
e2e_replay "$with" "$walk" "$shots/behind-with-depth.ppm" GAME_UNCAPPED=1
e2e_replay "$without" "$walk" "$shots/behind-without-depth.ppm" GAME_UNCAPPED=1

# The character's pixels: those unlike the west view's picture in a band of columns
# around the highest of them (the head), above the message line, down from it to the
# first gap, which leaves the table's candlestick out ("count top bottom column").
read -r shown top bottom column <<<"$(e2e_measure figure "$shots/behind-with-depth.ppm" "$world/hall-west.bmp")"
read -r whole wholeTop wholeBottom wholeColumn <<<"$(e2e_measure figure "$shots/behind-without-depth.ppm" "$world/hall-west.bmp")"
echo "with depth pictures $shown character pixels, rows $top to $bottom; without: $whole, rows $wholeTop to $wholeBottom; heads at columns $column and $wholeColumn"
[ "$(e2e_measure unlike "$shots/behind-without-depth.ppm" "$world/hall-west.bmp")" -lt 40000 ] ||
    e2e_fail "the walk did not end in the west view"
# Behind the bench the head is over the table (columns 470 to 600: x from -6 to -3.7).
[ "$wholeColumn" -ge 470 ] && [ "$wholeColumn" -le 600 ] || e2e_fail "the walk did not end behind the table (head at column $wholeColumn)"
[ "$whole" -gt 150 ] || e2e_fail "no character behind the table without depth pictures"
[ "$top" -eq "$wholeTop" ] && [ "$column" -eq "$wholeColumn" ] ||
    e2e_fail "the two walks did not end at the same place (heads at $column,$top and $wholeColumn,$wholeTop)"
[ $(( shown * 2 )) -gt "$whole" ] || e2e_fail "the head and body should show above the table"
[ $(( shown * 20 )) -lt $(( whole * 19 )) ] || e2e_fail "the table's top hides nothing of the character"
[ $(( wholeBottom - bottom )) -ge 4 ] || e2e_fail "the character's feet still show over the table"
echo "ok"
