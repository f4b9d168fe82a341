#!/usr/bin/env bash
# Recorded play lands on the same pixels whatever the machine does: the walk behind
# the table replayed in a real window gives byte-identical screenshots uncapped,
# paced at the display's rate, and paced on one processor shared with two busy
# loops. A run recorded from real key events (GAME_RECORD) and replayed while
# recording again writes the same key messages before the same frames with the
# same times, and two replays of it show the same last frame.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
walk="$SOURCE_DIR/tests/replays/behind-the-table.replay"
command -v taskset >/dev/null || { echo "skipped: taskset is not installed"; exit 77; }

e2e_replay "$world" "$walk" "$E2E_TMP/uncapped-1.ppm" GAME_UNCAPPED=1
e2e_replay "$world" "$walk" "$E2E_TMP/uncapped-2.bmp" GAME_UNCAPPED=1
e2e_replay "$world" "$walk" "$E2E_TMP/paced.ppm"
# Two loops that keep the first processor busy while the game shares it with them.
busy=()
for i in 1 2; do
    taskset -c 0 bash -c 'while :; do :; done' &
    busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null; e2e_cleanup' EXIT
e2e_replay "$world" "$walk" "$E2E_TMP/loaded.ppm" taskset -c 0
kill "${busy[@]}" 2>/dev/null
wait "${busy[@]}" 2>/dev/null

cmp "$E2E_TMP/uncapped-1.ppm" "$E2E_TMP/paced.ppm" || e2e_fail "the paced replay differs from the uncapped one"
cmp "$E2E_TMP/uncapped-1.ppm" "$E2E_TMP/loaded.ppm" || e2e_fail "the replay on a loaded processor differs"
# The BMP holds the same pixels: bottom row first, BGR.
python3 - "$E2E_TMP/uncapped-1.ppm" "$E2E_TMP/uncapped-2.bmp" <<'PY' || e2e_fail "the BMP and the PPM of the same replay differ"
import sys
ppm = open(sys.argv[1], "rb").read()[16:]
bmp = open(sys.argv[2], "rb").read()[54:]
row = 1024 * 3
flipped = b"".join(bmp[y * row:(y + 1) * row] for y in range(767, -1, -1))
rgb = bytearray(flipped)
rgb[0::3], rgb[2::3] = flipped[2::3], flipped[0::3]
sys.exit(0 if bytes(rgb) == ppm else 1)
PY
echo "four replays of the walk: the same pixels"

# A real run recorded: Up held, a turn, Escape, all real key events, each key let go
# once the recording shows the frames it was meant to be held for.
dir=$(e2e_workdir)
record=$dir/real.replay
(cd "$world" && exec env GAME_RECORD="$record" "$GAME_EXE") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
GAME_PID=$!
for i in $(seq 1 100); do
    GAME_WINDOW=$(xdotool search --name '^Title of the game$' 2>/dev/null | head -n 1 || true)
    [ -n "$GAME_WINDOW" ] && break
    sleep 0.1
done
[ -n "$GAME_WINDOW" ] || e2e_fail "no game window"
xdotool windowfocus --sync "$GAME_WINDOW" 2>/dev/null || true
e2e_wait_record_lines "$record" "tick [0-9]*" 3
xdotool keydown Up
e2e_wait_record_ms "$record" Up 500
xdotool keydown Right
e2e_wait_record_ms "$record" Right 300
xdotool keyup Right
e2e_wait_record_lines "$record" "up Right" 1
e2e_wait_record_ms "$record" Up 1000
xdotool keyup Up
e2e_wait_record_lines "$record" "up Up" 1
e2e_key Escape
e2e_wait_exit 10 || e2e_fail "Escape: exit status $?"
grep -q '^down Up$' "$record" && grep -q '^up Right$' "$dir/real.replay" && grep -q '^down Escape$' "$dir/real.replay" ||
    e2e_fail "the recording lacks the key messages: $(grep -v '^tick' "$dir/real.replay" | tr '\n' ' ')"
frames=$(grep -c '^tick ' "$dir/real.replay")
echo "recorded $frames frames"
[ "$frames" -gt 20 ] || e2e_fail "the recording holds only $frames frames"

e2e_replay "$world" "$dir/real.replay" "$dir/again-1.ppm" GAME_RECORD="$dir/again.replay"
e2e_replay "$world" "$dir/real.replay" "$dir/again-2.ppm" GAME_UNCAPPED=1
cmp "$dir/again-1.ppm" "$dir/again-2.ppm" || e2e_fail "two replays of the recording differ"
# Up to the last frame the recording of the replay is the recording itself.
last() { grep -n '^tick ' "$1" | tail -n 1 | cut -d: -f1; }
head -n "$(last "$dir/real.replay")" "$dir/real.replay" >"$dir/real.cut"
head -n "$(last "$dir/again.replay")" "$dir/again.replay" >"$dir/again.cut"
diff "$dir/real.cut" "$dir/again.cut" >/dev/null || e2e_fail "replaying the recording recorded something else"
echo "ok"
