#!/usr/bin/env bash
# An author's start anywhere: a recorded play whose start line puts the player in
# the study (room 2) carrying the iron key shows the study's low view at once, and
# a save made there names the study and the key; a later game of the world, started
# as usual in the hall, loads that save (F9) and shows the study again, so the
# world's files were not changed by the start. GAME_START says the same as the
# start line and a bad one is said and play starts in the hall; a recording made
# with it writes the start line down.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
export XDG_DATA_HOME="$E2E_TMP/data"
mkdir -p "$XDG_DATA_HOME"

# Pixels above the message line unlike a view's picture.
unlike() { "$BINARY_DIR/tests/picture_measure" unlike "$1" "$world/$2" | grep -o '^[0-9]*'; }

cat >"$E2E_TMP/start.replay" <<'REPLAY'
start study.txt 0 2.8 iron_key
wait 40
tap F5
wait 10
REPLAY
e2e_replay "$world" "$E2E_TMP/start.replay" "$E2E_TMP/started.ppm" GAME_UNCAPPED=1
study=$(unlike "$E2E_TMP/started.ppm" study-low.bmp)
hall=$(unlike "$E2E_TMP/started.ppm" hall-middle.bmp)
echo "started: $study pixels unlike the study's low view, $hall unlike the hall's middle view"
[ "$study" -lt 30000 ] && [ "$hall" -gt 100000 ] || e2e_fail "the start line did not put the player in the study"
save=$(find "$XDG_DATA_HOME/adventure" -type f | head -n 1)
[ -n "$save" ] || e2e_fail "no save was made"
grep -qx 'room 2' "$save" || e2e_fail "the save is not of the study: $(cat "$save")"
grep -qx 'carried iron_key' "$save" || e2e_fail "the save does not carry the iron key: $(cat "$save")"

cat >"$E2E_TMP/load.replay" <<'REPLAY'
wait 40
tap F9
wait 40
REPLAY
e2e_replay "$world" "$E2E_TMP/load.replay" "$E2E_TMP/loaded.ppm" GAME_UNCAPPED=1
study=$(unlike "$E2E_TMP/loaded.ppm" study-low.bmp)
echo "loaded: $study pixels unlike the study's low view"
[ "$study" -lt 30000 ] || e2e_fail "the save made after the start did not load: $(cat "$E2E_TMP/game.err")"

# GAME_START as the start line; a room file the world lacks is said, and play
# starts in the hall as usual.
cat >"$E2E_TMP/wait.replay" <<'REPLAY'
wait 40
REPLAY
e2e_replay "$world" "$E2E_TMP/wait.replay" "$E2E_TMP/env.ppm" GAME_UNCAPPED=1 "GAME_START=study.txt 0 2.8"
[ "$(unlike "$E2E_TMP/env.ppm" study-low.bmp)" -lt 30000 ] || e2e_fail "GAME_START did not put the player in the study"
e2e_replay "$world" "$E2E_TMP/wait.replay" "$E2E_TMP/bad.ppm" GAME_UNCAPPED=1 "GAME_START=attic.txt 0 0"
grep -qF 'GAME_START: Room.txt names no room file "attic.txt"; play starts as usual' "$E2E_TMP/game.err" ||
    e2e_fail "a bad GAME_START was not said: $(cat "$E2E_TMP/game.err")"
[ "$(unlike "$E2E_TMP/bad.ppm" hall-middle.bmp)" -lt 30000 ] || e2e_fail "a bad GAME_START did not start in the hall"
# A recording made with GAME_START writes the start line, so its replay starts there.
e2e_replay "$world" "$E2E_TMP/wait.replay" "$E2E_TMP/recorded.ppm" GAME_UNCAPPED=1 "GAME_START=study.txt 0 2.8 iron_key" \
    "GAME_RECORD=$E2E_TMP/recorded.replay"
grep -qx 'start study.txt 0 2.8 iron_key' "$E2E_TMP/recorded.replay" ||
    e2e_fail "the recording has no start line: $(head -n 5 "$E2E_TMP/recorded.replay")"
e2e_replay "$world" "$E2E_TMP/recorded.replay" "$E2E_TMP/replayed.ppm" GAME_UNCAPPED=1
[ "$(unlike "$E2E_TMP/replayed.ppm" study-low.bmp)" -lt 30000 ] || e2e_fail "the recording's replay did not start in the study"
echo "GAME_START and the start line put play in the study; its save loads"
