#!/usr/bin/env bash
# The Windows build hides the character behind the scenery as the Linux one does:
# in the sample world (WINE_SAMPLE_WORLD), the walk from the start to behind the
# dining table (a quarter turn left and north to the bookshelf, a quarter turn left
# and west, a quarter turn left and south against the bench), in recorded play
# (tests/replays/behind-the-table.replay, read through GAME_REPLAY), leaves the
# bench and the table's top over the character's feet and legs while its head
# shows; the same world without its depth files shows the whole character. Skipped
# when no sample world (and the Linux build's picture_measure) has been built.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

wine_sample_world
ls "$world"/*.depth >/dev/null 2>&1 || wine_fail "the sample world has no depth pictures"
west_picture="$world/hall-west.bmp"
measure_tool="$world/../tests/picture_measure"
[ -x "$measure_tool" ] || { echo "skipped: no $measure_tool (build the Linux build's tests)"; exit 77; }
measure() { "$measure_tool" "$@" || wine_fail "picture_measure $1 failed"; }

root=$(cd "$(dirname "$0")/../.." && pwd)
with=$(wine_workdir)
cp -r "$world"/. "$with"/
cp "$root/tests/replays/behind-the-table.replay" "$with/walk.replay"
without=$(wine_workdir)
cp -r "$with"/. "$without"/
rm -f "$without"/*.depth
wine_replay "$with" walk.replay behind.ppm
wine_replay "$without" walk.replay behind.ppm

# The character: the pixels unlike the west view in a band of columns around the
# highest of them (the head), down from it to the first gap, which leaves the
# candlestick out ("count top bottom column").
read -r shown top bottom column <<<"$(measure figure "$with/behind.ppm" "$west_picture")"
read -r whole wholeTop wholeBottom wholeColumn <<<"$(measure figure "$without/behind.ppm" "$west_picture")"
echo "with depth pictures $shown character pixels, rows $top to $bottom; without: $whole, rows $wholeTop to $wholeBottom; heads at columns $column and $wholeColumn"
[ "$(measure unlike "$without/behind.ppm" "$west_picture")" -lt 40000 ] || wine_fail "the walk did not end in the west view"
# Behind the bench the head is over the table (columns 470 to 600: x from -6 to -3.7).
[ "$wholeColumn" -ge 470 ] && [ "$wholeColumn" -le 600 ] || wine_fail "the walk did not end behind the table (head at column $wholeColumn)"
[ "$whole" -gt 150 ] || wine_fail "no character behind the table without depth pictures"
[ "$top" -eq "$wholeTop" ] && [ "$column" -eq "$wholeColumn" ] ||
    wine_fail "the two walks did not end at the same place (heads at $column,$top and $wholeColumn,$wholeTop)"
[ $(( shown * 2 )) -gt "$whole" ] || wine_fail "the head and body should show above the table"
[ $(( shown * 20 )) -lt $(( whole * 19 )) ] || wine_fail "the table's top hides nothing of the character"
[ $(( wholeBottom - bottom )) -ge 4 ] || wine_fail "the character's feet still show over the table"
echo "ok"
