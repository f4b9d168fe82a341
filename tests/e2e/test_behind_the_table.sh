#!/usr/bin/env bash
# The character hidden by what stands in front of it, with real key events: from the
# start, a quarter turn left, a walk north past the dining table's bench, another
# quarter turn left and a walk west bring the player behind the table, seen by the
# west camera. With the sample world's depth pictures the table's top covers the
# character's feet and legs while its head and body show; in the same world without
# its depth files the whole character stands over the table. The walks are timed
# holds; the judgement allows for the frames those take.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
ls "$world"/*.depth >/dev/null 2>&1 || e2e_fail "the sample world has no depth pictures"
shots=$E2E_TMP

# The character's pixels in a screenshot: those unlike the west view's picture in a
# band of columns around the highest of them (the head), above the message line,
# which leaves the table's candlestick out. Prints "count top bottom" (rows from the top).
cat >"$E2E_TMP/character.py" <<'PY'
import subprocess, sys

def load(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    parts, at = [], 0
    while len(parts) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[at:end])
        at = end
    return int(parts[1]), int(parts[2]), data[at + 1:]

w, h, shot = load(sys.argv[1])
_, _, picture = load(sys.argv[2])
def unlike(i):
    return abs(shot[i] - picture[i]) + abs(shot[i + 1] - picture[i + 1]) + abs(shot[i + 2] - picture[i + 2]) > 60
pixels = [(x, y) for y in range(600) for x in range(w) if unlike((y * w + x) * 3)]
if not pixels:
    print("0 -1 -1")
    sys.exit()
top = min(y for x, y in pixels)
head = [x for x, y in pixels if y < top + 6]
middle = sum(head) // len(head)
band = [y for x, y in pixels if abs(x - middle) <= 24]
print(len(band), top, max(band))
PY

# walk DIR SHOT: the walk from the start to behind the table in the world in DIR.
walk() {
    e2e_start_game "$1"
    sleep 0.8
    hold() { e2e_keydown "$1"; sleep "$2"; e2e_keyup "$1"; }
    hold Left 0.314
    sleep 0.2
    hold Up 1.1
    sleep 0.2
    hold Left 0.314
    sleep 0.2
    hold Up 1.5
    sleep 0.4
    e2e_screenshot "$2"
    e2e_key Escape
    e2e_wait_exit 5 || e2e_fail "exit status $?"
}

with=$(e2e_workdir)
cp -r "$world"/. "$with"/
without=$(e2e_workdir)
cp -r "$world"/. "$without"/
rm -f "$without"/*.depth

# Timed holds can end a walk short on a busy machine: the pair is walked again, up
# to three times, until both end at the same place.
for attempt in 1 2 3; do
    walk "$with" "$shots/behind-with-depth.png"
    walk "$without" "$shots/behind-without-depth.png"
    read -r shown top bottom <<<"$(python3 "$E2E_TMP/character.py" "$shots/behind-with-depth.png" "$world/hall-west.bmp")"
    read -r whole wholeTop wholeBottom <<<"$(python3 "$E2E_TMP/character.py" "$shots/behind-without-depth.png" "$world/hall-west.bmp")"
    echo "walk $attempt: with depth pictures $shown character pixels, rows $top to $bottom; without: $whole, rows $wholeTop to $wholeBottom"
    [ $(( top - wholeTop )) -le 8 ] && [ $(( wholeTop - top )) -le 8 ] && break
done
[ "$whole" -gt 150 ] || e2e_fail "no character behind the table without depth pictures"
[ $(( top - wholeTop )) -le 8 ] && [ $(( wholeTop - top )) -le 8 ] ||
    e2e_fail "the two walks did not end at the same place (heads at rows $top and $wholeTop)"
[ $(( shown * 2 )) -gt "$whole" ] || e2e_fail "the head and body should show above the table"
[ $(( shown * 20 )) -lt $(( whole * 19 )) ] || e2e_fail "the table's top hides nothing of the character"
[ $(( wholeBottom - bottom )) -ge 4 ] || e2e_fail "the character's feet still show over the table"
echo "ok"
