#!/usr/bin/env bash
# The world folder as the first argument: started from elsewhere with the sample
# world's folder, absolute or relative, the game plays that world. Without it, in a
# folder with no Room.txt, one line on standard error names the folder and the
# screen stays black. A folder that cannot be entered ends the game at once with
# status 1 and a line saying so.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"
dir=$(e2e_workdir)
ln -s "$world" "$dir/linked-world"

# Starts the game in folder $1 with the remaining arguments; waits for its window.
start_in() {
    local folder=$1
    shift
    (cd "$folder" && exec "$GAME_EXE" "$@") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    GAME_PID=$!
    local i
    for i in $(seq 1 100); do
        xdotool search --name '^Title of the game$' >/dev/null 2>&1 && return 0
        kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended before its window appeared: $(cat "$E2E_TMP/game.err")"
        sleep 0.1
    done
    e2e_fail "no window titled 'Title of the game'"
}

# Pixels of the top half of the screen unlike the middle camera's picture.
unlike_hall() {
    convert "$1" -crop 1024x380+0+0 +repage "$E2E_TMP/top.png"
    convert "$world/hall-middle.bmp" -crop 1024x380+0+0 +repage "$E2E_TMP/hall-top.png"
    compare -metric AE -fuzz 6% "$E2E_TMP/top.png" "$E2E_TMP/hall-top.png" null: 2>&1 | cut -d' ' -f1
}

shows_hall() { [ "$(unlike_hall "$1")" -lt 20000 ]; }

for argument in "$world" "linked-world"; do
    start_in "$dir" "$argument"
    e2e_wait_screen 30 "$E2E_TMP/argument.png" shows_hall "$E2E_TMP/argument.png"
    unlike=$(unlike_hall "$E2E_TMP/argument.png")
    echo "adventure $argument: $unlike pixels of the top half unlike the hall's middle view"
    [ "$unlike" -lt 20000 ] || e2e_fail "adventure $argument does not show the sample world"
    [ ! -s "$E2E_TMP/game.err" ] || e2e_fail "unexpected output: $(cat "$E2E_TMP/game.err")"
    e2e_escape_exit 30 || e2e_fail "Escape: exit status $?"
done

# No argument, no Room.txt: one line naming the folder, a black screen, running on.
empty=$(e2e_workdir)
start_in "$empty"
for i in $(seq 1 300); do [ -s "$E2E_TMP/game.err" ] && break; sleep 0.1; done
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended with no Room.txt"
cat "$E2E_TMP/game.err"
[ "$(wc -l <"$E2E_TMP/game.err")" -eq 1 ] || e2e_fail "not one line on standard error"
grep -qF "no Room.txt in $empty" "$E2E_TMP/game.err" || e2e_fail "the line does not name $empty"
e2e_screenshot "$E2E_TMP/empty.png"
lit=$(convert "$E2E_TMP/empty.png" -threshold 1% -format '%[fx:int(mean*w*h)]' info:)
[ "$lit" -eq 0 ] || e2e_fail "$lit pixels are not black with no Room.txt"
e2e_escape_exit 30 || e2e_fail "Escape: exit status $?"

# A folder that is not there.
(cd "$dir" && exec "$GAME_EXE" no-such-world) >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err"
status=$?
cat "$E2E_TMP/game.err"
[ "$status" -eq 1 ] || e2e_fail "a missing world folder gave status $status"
grep -q "^adventure: cannot open the world folder no-such-world: " "$E2E_TMP/game.err" ||
    e2e_fail "no line naming the missing folder"
[ "$(wc -l <"$E2E_TMP/game.err")" -eq 1 ] || e2e_fail "not one line on standard error"
echo "ok"
