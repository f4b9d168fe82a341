#!/usr/bin/env bash
# The README's "Making a room" steps, walked as a new author would: every command
# of the section is taken from README.md as written, in order, and run in a fresh
# folder that holds only the repository's build/ and sample-world/ (as links), so
# a step that cannot follow the one before it, or a command the README gets wrong,
# fails here. The last command plays the world made, in recorded play: it must show
# the first view's background, walking east (Up) must bring up the east camera's
# picture, and the run must end with status 0.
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
unlike() { e2e_measure unlike "$1" "$world/$2"; }

echo "\$ $play"
# The README's command, in recorded play (tests/replays/readme-walk.replay): one run
# in a real window, its screenshots taken by the file, its end the file's end. In a
# process group of its own: the command runs the game in a subshell, and the whole
# group is stopped on the way out.
(cd "$dir" && exec setsid env GAME_REPLAY="$SOURCE_DIR/tests/replays/readme-walk.replay" GAME_SCREENSHOT=end.ppm \
    GAME_UNCAPPED=1 bash -c "$play") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
GAME_PID=$!
trap 'kill -9 -- "-$GAME_PID" 2>/dev/null; e2e_cleanup' EXIT
e2e_wait_exit 120 || { cat "$E2E_TMP/game.err"; e2e_fail "the README's command ended with status $?"; }
for shot in start east end; do
    [ -s "$dir/$shot.ppm" ] || { cat "$E2E_TMP/game.err"; e2e_fail "the replay took no screenshot $shot.ppm"; }
done

# 1024 x 768 = 786432 pixels; the character and its heading line cover a few thousand.
middle=$(unlike "$dir/start.ppm" hall-middle.bmp)
east=$(unlike "$dir/start.ppm" hall-east.bmp)
echo "at the start: $middle pixels unlike the middle view, $east unlike the east view"
[ "$middle" -lt 40000 ] || e2e_fail "the start does not show the middle camera's picture ($middle pixels differ)"
[ "$east" -gt 200000 ] || e2e_fail "the start looks like the east view too ($east pixels differ)"

middle=$(unlike "$dir/east.ppm" hall-middle.bmp)
east=$(unlike "$dir/east.ppm" hall-east.bmp)
echo "after walking east: $middle pixels unlike the middle view, $east unlike the east view"
[ "$east" -lt 40000 ] || e2e_fail "walking east did not bring up the east camera's picture ($east pixels differ)"
echo "ok"
