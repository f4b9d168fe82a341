#!/usr/bin/env bash
# The character hidden by what stands in front of it, with real key events: from the
# start, a quarter turn left and a walk north to the bookshelf, another quarter turn
# left and a walk west past the end of the dining table's bench, and a last quarter
# turn and a walk south until the bench stops the player bring it behind the table,
# seen by the west camera. With the sample world's depth
# pictures the bench and the table's top cover the character's feet and legs while
# its head and body show; in the same world without its depth files the whole
# character stands over them. The walks north and south end against something
# solid; the walk west, which nothing stops, goes in short steps judged from the
# screen (where the head stands in the west view), so that slow frames or late keys
# on a busy machine do not leave it short of the bench's middle or past it.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
ls "$world"/*.depth >/dev/null 2>&1 || e2e_fail "the sample world has no depth pictures"
shots=$E2E_TMP

# The character's pixels in a screenshot: those unlike the west view's picture in a
# band of columns around the highest of them (the head), above the message line,
# down from it to the first gap, which leaves the table's candlestick out. Prints "count top bottom" (rows from the top).
cat >"$E2E_TMP/character.py" <<'PY'
import sys

from screenshot import figure_below_head, load, unlike_pixels

w, h, shot = load(sys.argv[1])
_, _, picture = load(sys.argv[2])
print(*figure_below_head(unlike_pixels(shot, picture, w)))
PY

# walk DIR SHOT: from the start to behind the table in the world in DIR, then Escape.
walk() {
    e2e_start_game "$1"
    sleep 0.8
    # One xdotool run presses, waits and releases: two runs would add the second's
    # start-up (tens of milliseconds on a busy machine) to every hold.
    hold() { xdotool keydown "$1" sleep "$2" keyup "$1"; }
    hold Left 0.314     # a quarter turn: north
    sleep 0.2
    hold Up 2.2         # until the bookshelf stops the player, 4.9 units on
    sleep 0.2
    hold Left 0.314     # west
    sleep 0.2
    hold Up 1.1         # some 3.3 units, into the west camera's area, short of the bench
    # Then steps of about 0.3 units, each judged from the screen, until the head
    # stands at column 505 or less (x about -5.4; the walk south then ends some 40
    # columns further east, over the middle of the bench).
    local step view column
    for step in $(seq 1 24); do
        sleep 0.3
        e2e_screenshot "$E2E_TMP/west.png"
        view=$(unlike "$E2E_TMP/west.png")
        read -r _ _ _ column <<<"$(python3 "$E2E_TMP/character.py" "$E2E_TMP/west.png" "$world/hall-west.bmp")"
        [ "$view" -lt 40000 ] && [ "$column" -ge 0 ] && [ "$column" -le 505 ] && break
        hold Up 0.1
    done
    echo "walked west in $step steps, head at column $column"
    sleep 0.2
    hold Left 0.314     # south, towards the west camera
    sleep 0.2
    hold Up 1.2         # until the bench in front of the table stops the player
    sleep 0.4
    e2e_screenshot "$2"
    # Held for a while, so a frame sees it even when frames are slow.
    hold Escape 0.3
    e2e_wait_exit 10 || e2e_fail "exit status $?"
}

# Pixels of a screenshot that differ from the west view's picture by more than a little.
unlike() { compare -metric AE -fuzz 6% "$1" "$world/hall-west.bmp" null: 2>&1 | cut -d' ' -f1; }

with=$(e2e_workdir)
cp -r "$world"/. "$with"/
without=$(e2e_workdir)
cp -r "$world"/. "$without"/
rm -f "$without"/*.depth

# A walk that went astray on a busy machine (a key lost, a turn cut short) does not
# end in the west view or not where the other did (the heads more than 8 rows or 20
# columns apart): the pair is walked again, up to three times, until both end
# behind the table at the same place.
for attempt in 1 2 3; do
    walk "$with" "$shots/behind-with-depth.png"
    walk "$without" "$shots/behind-without-depth.png"
    read -r shown top bottom column <<<"$(python3 "$E2E_TMP/character.py" "$shots/behind-with-depth.png" "$world/hall-west.bmp")"
    read -r whole wholeTop wholeBottom wholeColumn <<<"$(python3 "$E2E_TMP/character.py" "$shots/behind-without-depth.png" "$world/hall-west.bmp")"
    echo "walk $attempt: with depth pictures $shown character pixels, rows $top to $bottom; without: $whole, rows $wholeTop to $wholeBottom; heads at columns $column and $wholeColumn"
    # Behind the bench the head is over the table (columns 470 to 600: x from -6 to -3.7).
    if [ "$column" -ge 470 ] && [ "$column" -le 600 ] && [ "$wholeColumn" -ge 470 ] && [ "$wholeColumn" -le 600 ] &&
        [ "$(unlike "$shots/behind-with-depth.png")" -lt 40000 ] && [ "$(unlike "$shots/behind-without-depth.png")" -lt 40000 ] &&
        [ $(( top - wholeTop )) -le 8 ] && [ $(( wholeTop - top )) -le 8 ] &&
        [ $(( column - wholeColumn )) -le 20 ] && [ $(( wholeColumn - column )) -le 20 ]; then
        break
    fi
done
[ "$wholeColumn" -ge 470 ] && [ "$wholeColumn" -le 600 ] || e2e_fail "the walk did not end behind the table (head at column $wholeColumn)"
[ "$(unlike "$shots/behind-without-depth.png")" -lt 40000 ] || e2e_fail "the walk did not end in the west view"
[ "$whole" -gt 150 ] || e2e_fail "no character behind the table without depth pictures"
[ $(( top - wholeTop )) -le 8 ] && [ $(( wholeTop - top )) -le 8 ] ||
    e2e_fail "the two walks did not end at the same place (heads at rows $top and $wholeTop)"
[ $(( shown * 2 )) -gt "$whole" ] || e2e_fail "the head and body should show above the table"
[ $(( shown * 20 )) -lt $(( whole * 19 )) ] || e2e_fail "the table's top hides nothing of the character"
[ $(( wholeBottom - bottom )) -ge 4 ] || e2e_fail "the character's feet still show over the table"
echo "ok"
