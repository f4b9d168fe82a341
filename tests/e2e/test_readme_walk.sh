#!/usr/bin/env bash
# The README's "Making a room" steps, walked as a new author would: every command
# of the section is taken from README.md as written, in order, and run in a fresh
# folder that holds only the repository's build/ and sample-world/ (as links), so
# a step that cannot follow the one before it, or a command the README gets wrong,
# fails here. The last command plays the world made: it must open the game's window
# showing the first view's background, walking east (Up) must bring up the east
# camera's picture, and Escape must end it with status 0.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

readme="$SOURCE_DIR/README.md"
[ -f "$readme" ] || e2e_fail "no README at $readme"
# The indented code lines of the section, without their four-space indent.
mapfile -t commands < <(awk '/^## /{inside = ($0 == "## Making a room")} inside && /^    [^ ]/{print substr($0, 5)}' "$readme")
[ "${#commands[@]}" -ge 6 ] || e2e_fail "the README's Making a room section has ${#commands[@]} commands"
play="${commands[${#commands[@]}-1]}"
case "$play" in *adventure*) ;; *) e2e_fail "the section's last command does not play the world: $play" ;; esac

dir=$(e2e_workdir)
ln -s "$BINARY_DIR" "$dir/build"
ln -s "$SOURCE_DIR/sample-world" "$dir/sample-world"

for ((i = 0; i < ${#commands[@]} - 1; ++i)); do
    command=${commands[$i]}
    case "$command" in *adventure*) e2e_fail "the game is started before the last step: $command" ;; esac
    echo "\$ $command"
    (cd "$dir" && bash -c "$command") >"$E2E_TMP/step.out" 2>"$E2E_TMP/step.err"
    status=$?
    cat "$E2E_TMP/step.out" "$E2E_TMP/step.err"
    [ $status -eq 0 ] || e2e_fail "step $((i + 1)) exited with $status: $command"
done
world="$dir/my-world"
for file in Room.txt hall.txt hall-middle.bmp hall-east.bmp terror.txt run.txt terror.bmp; do
    [ -f "$world/$file" ] || e2e_fail "the steps did not make my-world/$file"
done

compgen -G "$dir/*.png" >/dev/null || e2e_fail "the steps wrote no preview PNG"

# Pixels of a screenshot that differ from a picture of the world by more than a little.
unlike() { compare -metric AE -fuzz 6% "$1" "$world/$2" null: 2>&1 | cut -d' ' -f1; }

echo "\$ $play"
# In a process group of its own: the README's command runs the game in a subshell,
# and the whole group is stopped on the way out.
(cd "$dir" && exec setsid bash -c "$play") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
GAME_PID=$!
trap 'kill -9 -- "-$GAME_PID" 2>/dev/null; e2e_cleanup' EXIT
GAME_WINDOW=
for i in $(seq 1 100); do
    GAME_WINDOW=$(xdotool search --name '^Title of the game$' 2>/dev/null | head -n 1 || true)
    [ -n "$GAME_WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || { cat "$E2E_TMP/game.err"; e2e_fail "the game ended before its window appeared"; }
    sleep 0.1
done
[ -n "$GAME_WINDOW" ] || e2e_fail "no window titled 'Title of the game'"
xdotool windowfocus --sync "$GAME_WINDOW" 2>/dev/null || true
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended by itself"

# 1024 x 768 = 786432 pixels; the character and its heading line cover a few thousand.
shot="$E2E_TMP/start.png"
e2e_screenshot "$shot"
middle=$(unlike "$shot" hall-middle.bmp)
east=$(unlike "$shot" hall-east.bmp)
echo "at the start: $middle pixels unlike the middle view, $east unlike the east view"
[ "$middle" -lt 40000 ] || e2e_fail "the start does not show the middle camera's picture ($middle pixels differ)"
[ "$east" -gt 200000 ] || e2e_fail "the start looks like the east view too ($east pixels differ)"

# Three seconds of Up walk the player east, past x = 2.5, into the east camera's area.
e2e_keydown Up
sleep 3
e2e_keyup Up
sleep 0.3
shot="$E2E_TMP/east.png"
e2e_screenshot "$shot"
middle=$(unlike "$shot" hall-middle.bmp)
east=$(unlike "$shot" hall-east.bmp)
echo "after walking east: $middle pixels unlike the middle view, $east unlike the east view"
[ "$east" -lt 40000 ] || e2e_fail "walking east did not bring up the east camera's picture ($east pixels differ)"

e2e_key Escape
e2e_wait_exit 5 || e2e_fail "Escape: exit status $?"
echo "ok"
