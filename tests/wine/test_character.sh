#!/usr/bin/env bash
# The whole game under Wine: a room seen from 10 units back, a character model
# ("terror.txt": a textured cross of two double-sided quads on one bone) with a
# two-keyframe "run.txt". The green character stands in the middle of the screen,
# and holding the Up arrow walks it towards +X, to the right on screen: Up is held
# until the run's recording (GAME_RECORD) shows 600 ms of frames, and the character
# must then stand where the recorded frames put it: where the game's replay of
# those frames draws it, not merely somewhere to the right.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

dir=$(wine_workdir)
dark="20 20 70"
wine_write_bmp "$dir/wine_dark.bmp" 64 64 "$dark" "$dark"
wine_write_bmp "$dir/wine_skin.bmp" 8 8 "40 220 60" "40 220 60"
printf '1\nwine_room.txt\n' >"$dir/Room.txt"
# One view: no rotation, the world pushed 10 units in front of the eye.
printf '1\nwine_dark.bmp 0 0 0 0 0 -10\n0\n0\n' >"$dir/wine_room.txt"
python3 - "$dir" <<'PY' || wine_fail "could not write the character"
import sys
folder = sys.argv[1]
# Two quads through the model's vertical axis (model +Z is up), each in both windings.
quads = [[(-20, 0, 0), (20, 0, 0), (20, 0, 40), (-20, 0, 40)],
         [(0, -20, 0), (0, 20, 0), (0, 20, 40), (0, -20, 40)]]
triangles = []
for a, b, c, d in quads:
    for tri in ((a, b, c), (a, c, d), (c, b, a), (d, c, a)):
        triangles.append(tri)
lines = [str(len(triangles))]
for tri in triangles:
    for x, y, z in tri:
        lines.append("0 %d %d %d 0.5 0.5" % (x, y, z))
lines.append("1")
lines.append("wine_skin.bmp %d %s" % (len(triangles), " ".join(str(i) for i in range(len(triangles)))))
lines.append("1")
lines.append("-1 0 0 0 0 0 0")
open(folder + "/terror.txt", "w").write("\n".join(lines) + "\n")
open(folder + "/run.txt", "w").write("1 2\n0 0 0 0 0 0\n0 0 0 0 0 0\n")
PY
# The files keep the bare LF line ends they are written with here (the C runtime's
# text-mode ftell goes wrong on such small files, which the readers must not rely
# on); WINE_LINE_ENDS=crlf gives them the CRLF ends of files made on Windows.
if [ "${WINE_LINE_ENDS:-lf}" = crlf ]; then
    sed -i 's/$/\r/' "$dir/Room.txt" "$dir/wine_room.txt" "$dir/terror.txt" "$dir/run.txt"
fi
green="g >= 150 and r < 120 and b < 120"

record=$dir/run.replay
wine_start_game "$dir" GAME_RECORD=run.replay
wine_wait_screen 30 "$dir/start.png" wine_pixel_near "$dir/start.png" 900 60 "$dark" ||
    wine_fail "the room never showed: pixel (900, 60) is ($(wine_pixel "$dir/start.png" 900 60))"
[ "$(wine_window_count Error)" -eq 0 ] || wine_fail "an Error box came up"
start=$(wine_match_box "$dir/start.png" 0 0 1024 768 "$green")
echo "character at start: count left top right bottom x y = $start"
set -- $start
[ "$1" -gt 2000 ] || wine_fail "no character on screen ($start)"
[ "$6" -ge 462 ] && [ "$6" -le 562 ] || wine_fail "character centre x $6, not near the middle"
[ "$7" -ge 334 ] && [ "$7" -le 434 ] || wine_fail "character centre y $7, not near the middle"
start_x=$6

# Up held for 600 ms of the game's frames, then let go; two frames after the
# release is recorded, the screen shows where the walk ended.
wine_focus "$GAME_WINDOW"
timeout 10 xdotool keydown Up
wine_wait_record_ms "$record" Up 600
timeout 10 xdotool keyup Up
wine_wait_record_ticks "$record" "up Up" 2
# The units walked with Up held: 0.003 a millisecond of each recorded frame, at most
# 0.4 in one frame (a "down Up" while it is held is the keyboard's repeat).
walked_units=$(awk '{ sub(/\r$/, "") } $1 == "down" && $2 == "Up" { if (!on) d = 0; on = 1; next } $1 == "up" && $2 == "Up" { on = 0 }
    on && $1 == "tick" { s = 0.003 * $2; d += s > 0.4 ? 0.4 : s } END { printf "%.4f\n", d }' "$record")
wine_screenshot "$dir/walked.png"
walked=$(wine_match_box "$dir/walked.png" 0 0 1024 768 "$green")
echo "character after Up: count left top right bottom x y = $walked; $walked_units units recorded"
wine_escape_exit
status=$?
[ $status -eq 0 ] || wine_fail "Escape: exit status $status"
python3 -c "import sys; sys.exit(0 if $walked_units >= 1.5 else 1)" || wine_fail "the recording shows a walk of $walked_units units"
# The recorded frames up to the Escape, played back: the last frame shows where they
# put the character.
tr -d '\r' <"$record" | sed '/^down Escape$/,$d' >"$dir/walk.replay"
wine_replay "$dir" walk.replay replayed.ppm
replayed=$(wine_match_box "$dir/replayed.ppm" 0 0 1024 768 "$green")
echo "character in the replay of the recording: count left top right bottom x y = $replayed"
set -- $replayed
want_x=$6
set -- $walked
[ "$1" -gt 500 ] || wine_fail "the character is not whole after the walk ($walked)"
[ $(( $6 - start_x )) -ge 30 ] || wine_fail "Up did not walk the character to the right ($walked)"
[ $(( $6 - want_x )) -le 1 ] && [ $(( want_x - $6 )) -le 1 ] ||
    wine_fail "the character stands at x $6, not where the recorded walk of $walked_units units puts it ($want_x)"
echo "ok"
