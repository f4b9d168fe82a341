#!/usr/bin/env bash
# The Windows game window under Wine, with no world files at all: a window titled
# "Title of the game" at 0,0 sized 1024x768, which Escape, sent as real key events,
# ends with exit status 0; so does Alt+F4.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

dir=$(wine_workdir)
# Each run is recorded (a file of its own), so the check knows when it has drawn frames.
wine_start_game "$dir" GAME_RECORD=run-1.replay
geometry=$(xdotool getwindowgeometry "$GAME_WINDOW")
echo "$geometry"
echo "$geometry" | grep -q 'Position: 0,0' || wine_fail "window not at 0,0"
echo "$geometry" | grep -q 'Geometry: 1024x768' || wine_fail "window not 1024x768"
[ "$(wine_window_count 'Title of the game')" -eq 1 ] || wine_fail "more than one game window"
wine_wait_frames "$dir/run-1.replay" 10
kill -0 "$GAME_PID" 2>/dev/null || wine_fail "the game ended by itself"
wine_escape_exit
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"

# Alt+F4 goes through the system's default handling, which destroys the window.
wine_start_game "$dir" GAME_RECORD=run-2.replay
wine_wait_frames "$dir/run-2.replay" 3
wine_key "$GAME_WINDOW" alt+F4
wine_wait_exit 60
status=$?
[ $status -eq 0 ] || wine_fail "Alt+F4: exit status $status"
echo "ok"
