#!/usr/bin/env bash
# The Windows build hides the character behind the scenery as the Linux one does:
# in the sample world (WINE_SAMPLE_WORLD), the walk from the start to behind the
# dining table (a quarter turn left and north to the bookshelf, a quarter turn left
# and west, a quarter turn left and south against the bench), with real key events,
# leaves the bench and the table's top over the character's feet and legs while its
# head shows; the same world without its depth files shows the whole character.
# Skipped when no sample world has been built.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

world=${WINE_SAMPLE_WORLD:-}
if [ -z "$world" ] || [ ! -f "$world/Room.txt" ]; then
    echo "skipped: no sample world (build the Linux build's sample_world target)"
    exit 77
fi
ls "$world"/*.depth >/dev/null 2>&1 || wine_fail "the sample world has no depth pictures"
start_picture="$world/hall-middle.bmp"
west_picture="$world/hall-west.bmp"

# unlike SHOT PICTURE: how many pixels above the message band differ clearly.
# character SHOT: "count top bottom" of the pixels unlike the west view in a band of
# columns around the highest of them (the head), down from it to the first gap,
# which leaves the candlestick out.
cat >"$WINE_CHECK_TMP/measure.py" <<'PY'
import sys
from screenshot import figure_below_head, load, unlike_pixels
w, h, shot = load(sys.argv[2])
_, _, picture = load(sys.argv[3])
pixels = unlike_pixels(shot, picture, w)
if sys.argv[1] == "unlike":
    print(len(pixels))
else:
    print(*figure_below_head(pixels))
PY
measure() { python3 "$WINE_CHECK_TMP/measure.py" "$@"; }
shows_start() { [ "$(measure unlike "$1" "$start_picture")" -lt 60000 ]; }

# walk FOLDER SHOT: from the start to behind the table, then Escape.
walk() {
    wine_start_game "$1"
    wine_wait_screen 60 "$2" shows_start "$2" || wine_fail "the start view never showed"
    [ "$(wine_window_count Error)" -eq 0 ] || wine_fail "an Error box came up"
    sleep 1
    wine_tap "$GAME_WINDOW" Left 0.314   # a quarter turn: north
    sleep 0.3
    wine_tap "$GAME_WINDOW" Up 2.2       # until the bookshelf stops the player
    sleep 0.3
    wine_tap "$GAME_WINDOW" Left 0.314   # west
    sleep 0.3
    wine_tap "$GAME_WINDOW" Up 1.75      # some 4.8 units, to the middle of the bench
    sleep 0.3
    wine_tap "$GAME_WINDOW" Left 0.314   # south, towards the west camera
    sleep 0.3
    wine_tap "$GAME_WINDOW" Up 1.2       # until the bench in front of the table stops the player
    sleep 0.6
    wine_screenshot "$2"
    wine_tap "$GAME_WINDOW" Escape 0.3
    wine_wait_exit 10 || wine_fail "Escape: exit status $?"
}

with=$(wine_workdir)
cp -r "$world"/. "$with"/
without=$(wine_workdir)
cp -r "$world"/. "$without"/
rm -f "$without"/*.depth
# A walk that went astray (a slow first frame, a late focus) does not end in the west
# view or not where the other did: the pair is walked again, up to three times.
for attempt in 1 2 3; do
    walk "$with" "$with/behind.png"
    walk "$without" "$without/behind.png"
    read -r shown top bottom column <<<"$(measure character "$with/behind.png" "$west_picture")"
    read -r whole wholeTop wholeBottom wholeColumn <<<"$(measure character "$without/behind.png" "$west_picture")"
    echo "walk $attempt: with depth pictures $shown character pixels, rows $top to $bottom; without: $whole, rows $wholeTop to $wholeBottom; heads at columns $column and $wholeColumn"
    # Behind the bench the head is over the table (columns 470 to 600: x from -6 to -3.7).
    if [ "$column" -ge 470 ] && [ "$column" -le 600 ] && [ "$wholeColumn" -ge 470 ] && [ "$wholeColumn" -le 600 ] &&
        [ "$(measure unlike "$with/behind.png" "$west_picture")" -lt 40000 ] && [ "$(measure unlike "$without/behind.png" "$west_picture")" -lt 40000 ] &&
        [ $(( top - wholeTop )) -le 8 ] && [ $(( wholeTop - top )) -le 8 ]; then
        break
    fi
done
[ "$wholeColumn" -ge 470 ] && [ "$wholeColumn" -le 600 ] || wine_fail "the walk did not end behind the table (head at column $wholeColumn)"
[ "$(measure unlike "$without/behind.png" "$west_picture")" -lt 40000 ] || wine_fail "the walk did not end in the west view"
[ "$whole" -gt 150 ] || wine_fail "no character behind the table without depth pictures"
[ $(( top - wholeTop )) -le 8 ] && [ $(( wholeTop - top )) -le 8 ] ||
    wine_fail "the two walks did not end at the same place (heads at rows $top and $wholeTop)"
[ $(( shown * 2 )) -gt "$whole" ] || wine_fail "the head and body should show above the table"
[ $(( shown * 20 )) -lt $(( whole * 19 )) ] || wine_fail "the table's top hides nothing of the character"
[ $(( wholeBottom - bottom )) -ge 4 ] || wine_fail "the character's feet still show over the table"
echo "ok"
