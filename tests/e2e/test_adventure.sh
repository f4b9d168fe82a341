#!/usr/bin/env bash
# The sample adventure in the real executable, by recorded play: the route comes from
# the frame-driven walkthrough (tests/app/adventure_test.cpp), which steers the game
# through it by the arrow keys and Space and writes the keys and frame times it used
# (GAME_ADVENTURE_RECORD). The real game plays them back (GAME_REPLAY) in a copy of the
# sample world under Xvfb, with a picture of each thing (NAME.thing.bmp, 64 x 64, a
# colour of its own on a magenta border) written here: it must end with status 0 (by
# Escape on the ending card), with a screenshot in each of the three rooms (each lit,
# each unlike the others), the hall still shown after the walk along its west wall
# past the closet door, "Game saved." up while the walk goes on, the chest's text and
# then its shorter after-text, the notice board's text from a tap of Space shorter
# than a frame, the closing message (its letters those of the same frame as the
# walkthrough drew it), the carried panel over it with all five things'
# pictures and words inside the screen, gone again after Tab, the ending card, and
# the save written by the F5 on the card standing in the study with the five things
# carried and the game finished; that save loaded (F9) brings the card back, and Space
# leaves the game from it. Then the first part alone, to the closet and F5, is played
# and the game quit; started again, F9 puts the player back in the closet with the
# same things carried (its own F5 writes the same save). The chest, once opened, looks
# open and is saved there; started again and F9, it is still open. Skips while the executable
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
# The things' pictures, as roombuild writes them: 24-bit, 64 x 64, magenta transparent.
python3 - "$dir" <<'PY' || e2e_fail "could not write the things' pictures"
import struct, sys
colours = {"candlestick": (230, 40, 40), "lantern": (40, 230, 40), "small_key": (40, 40, 230),
           "iron_key": (230, 230, 40), "wool": (40, 230, 230), "recipe": (230, 130, 40)}
for name, (r, g, b) in colours.items():
    rows = b"".join(b"".join(bytes((255, 0, 255)) if min(x, y) < 8 or max(x, y) >= 56 else bytes((b, g, r))
                             for x in range(64)) for y in range(64))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 64, 64, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    open(f"{sys.argv[1]}/{name}.thing.bmp", "wb").write(header + info + rows)
PY
export XDG_DATA_HOME=$E2E_TMP/data
play "$dir" "$replay"
[ -s "$replay.end.ppm" ] || e2e_fail "the walkthrough wrote no picture of its closing message"
python3 - "$dir" "$replay.end.ppm" <<'PY' || e2e_fail "the walk's screenshots do not show what it did"
import sys
from screenshot import load
folder = sys.argv[1]
def shot(name):
    return load(f"{folder}/{name}.ppm")[2]
def differing(a, b, rows=600):
    return sum(1 for i in range(0, rows * 1024 * 3, 3) if abs(a[i] - b[i]) > 40)
def white(p, x0, y0, x1, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(p[(y * 1024 + x) * 3:(y * 1024 + x) * 3 + 3]) > 200)
def message_line(p):
    return white(p, 0, 620, 1024, 730)
hall, closet = shot("room-0"), shot("room-1")
west = shot("west-wall")
assert differing(west, closet) > 50000, "after the walk along the west wall the closet is shown"
s1, s2 = shot("saved-1"), shot("saved-2")
print(f"saved: {message_line(s1)} and {message_line(s2)} white, {differing(s1, s2)} pixels moved")
assert message_line(s1) > 100 and message_line(s2) > 100, "no \"Game saved.\" while walking"
assert differing(s1, s2) > 300, "the walk stopped under \"Game saved.\""
chest, after = message_line(shot("chest")), message_line(shot("chest-after"))
print(f"chest: {chest} white pixels of text, after: {after}")
assert after > 100 and after < chest * 0.6, "the chest does not show a shorter after-text"
tap = message_line(shot("notice-tap"))
assert tap > 300, "a tap of Space shorter than a frame did not read the notice board"
panel, end, closed = shot("panel"), shot("end"), shot("panel-closed")
# Rows of 76 pixels from 98 down: a picture at x 116 to 180, the words from x 200.
colours = [(230, 40, 40), (40, 230, 40), (230, 230, 40), (40, 230, 230), (230, 130, 40)]
for k, colour in enumerate(colours):
    y = 136 + 76 * k
    got = tuple(panel[(y * 1024 + 148) * 3:(y * 1024 + 148) * 3 + 3])
    assert all(abs(a - b) < 30 for a, b in zip(got, colour)), f"row {k}: picture {got}, not {colour}"
    border = tuple(panel[((y - 28) * 1024 + 120) * 3:((y - 28) * 1024 + 120) * 3 + 3])
    assert not (border[0] > 200 and border[1] < 60 and border[2] > 200), f"row {k}: the magenta is not keyed out"
    words = white(panel, 200, y - 30, 928, y + 20)
    assert words > 100, f"row {k}: no words ({words})"
assert white(panel, 96, 136 + 76 * 5 - 30, 928, 136 + 76 * 7) < 10, "more than five rows"
outside = sum(1 for y in range(768) for x in list(range(0, 96)) + list(range(928, 1024))
              if abs(panel[(y * 1024 + x) * 3] - end[(y * 1024 + x) * 3]) > 40)
assert outside == 0, f"the panel reaches past its place ({outside} pixels beside it changed)"
assert differing(closed, end) < 2000, "Tab did not close the panel"
# The closing message by its text: the white letters of the message line are those of
# the same frame as the walkthrough's game drew it (which checked the text), letter
# for letter.
def letters(p):
    return {(x, y) for y in range(620, 730) for x in range(1024) if min(p[(y * 1024 + x) * 3:(y * 1024 + x) * 3 + 3]) > 200}
shown, wanted = letters(end), letters(load(sys.argv[2])[2])
print(f"closing message: {len(shown)} letter pixels, {len(shown ^ wanted)} unlike the expected line's {len(wanted)}")
assert len(wanted) > 300 and len(shown ^ wanted) <= len(wanted) // 100, "the message line does not hold the closing message"
card = shot("ending")
assert white(card, 0, 0, 1024, 250) == 0 and white(card, 0, 300, 1024, 460) > 300, "no ending card"
assert sum(1 for v in card[: 250 * 1024 * 3] if v > 10) == 0, "the card is not black round its text"
PY
saves | grep -q '^finished [0-9]' || e2e_fail "the save on the card does not keep the game finished: $(saves)"
# The finished save brings the card back; Space leaves the game from it.
card=$E2E_TMP/card.replay
printf 'step 16
wait 5
tap F9
wait 20
shot card-again.ppm
tap Space
wait 5
shot never.ppm
' >"$card"
play "$dir" "$card"
[ -f "$dir/card-again.ppm" ] && [ ! -f "$dir/never.ppm" ] || e2e_fail "Space on the card did not leave the game"
python3 - "$dir" <<'PY' || e2e_fail "the finished save did not bring the ending card back"
import sys
from screenshot import load
folder = sys.argv[1]
a, b = load(f"{folder}/card-again.ppm")[2], load(f"{folder}/ending.ppm")[2]
# The same card, but for the "Game loaded." notice on the message line.
assert sum(1 for i in range(0, 600 * 1024 * 3, 3) if abs(a[i] - b[i]) > 40) < 500
PY
python3 - "$dir" <<'PY' || e2e_fail "the rooms' screenshots are not three lit, different rooms"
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
# The closing message: white letters on the message line.
w, h, end = load(f"{folder}/end.ppm")
white = sum(1 for y in range(620, 730) for x in range(1024)
            if min(end[(y * w + x) * 3: (y * w + x) * 3 + 3]) > 200)
print(f"closing message: {white} white pixels")
assert white > 300
PY
saves | grep -q '^room 2$' || e2e_fail "the save after the end is not in the study: $(saves)"
saves | grep -q '^carried candlestick lantern iron_key wool recipe$' ||
    e2e_fail "the save after the end does not carry the five things: $(saves)"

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
echo "$saved" | grep -q '^carried candlestick lantern$' || e2e_fail "the save does not carry the lantern: $saved"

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
# The chest: open once the small key turned (only the chest's rectangle changed, in
# the real window too), saved there; quit, started again and F9: still open.
if [ -f "$world/hall.patch" ]; then
    rm -rf "$XDG_DATA_HOME"
    chest=$E2E_TMP/chest.replay
    sed '/^shot chest-saved.ppm$/q' "$replay" >"$chest"
    dir=$(e2e_workdir)
    cp "$world"/* "$dir"/
    play "$dir" "$chest"
    saves | grep -q '^room 0$' || e2e_fail "the save at the chest is not in the hall: $(saves)"
    printf 'step 16\nwait 5\ntap F9\nwait 20\nshot chest-loaded.ppm\n' >"$again"
    play "$dir" "$again"
    python3 - "$dir" <<'PY' || e2e_fail "the chest did not open in its rectangle alone, or was shut after F9"
import struct, sys
from screenshot import load
folder = sys.argv[1]
w, h, closed = load(f"{folder}/chest-closed.ppm")
_, _, opened = load(f"{folder}/chest-open.ppm")
_, _, loaded = load(f"{folder}/chest-loaded.ppm")
# The open chest's patch in the east view (state 0, view 1), from the bottom left.
data = open(f"{folder}/hall.patch", "rb").read()
count, at, rect = struct.unpack_from("<I", data, 8)[0], 12, None
for _ in range(count):
    kind, index, view, x, y, pw, ph = struct.unpack_from("<7I", data, at)
    at += 28 + pw * ph * 8
    if (kind, index, view) == (1, 0, 1):
        rect = (x, h - y - ph, x + pw, h - y)
assert rect, "no patch of the open chest in the east view"
inside = outside = 0
for y in range(600):
    for x in range(w):
        i = (y * w + x) * 3
        if closed[i:i + 3] == opened[i:i + 3]:
            continue
        if rect[0] <= x < rect[2] and rect[1] <= y < rect[3]:
            inside += 1
        else:
            outside += 1
print(f"chest: {inside} pixels changed inside its rectangle {rect}, {outside} outside")
assert inside > 500 and outside == 0
same = sum(1 for i in range(0, 600 * w * 3, 3) if loaded[i:i + 3] == opened[i:i + 3])
print(f"after F9: {600 * w - same} pixels above the message line unlike the open chest's frame")
assert same == 600 * w
PY
fi
echo "ok"
