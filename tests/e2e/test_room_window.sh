#!/usr/bin/env bash
# A room on screen in the real executable: "Room.txt" names one room of two views
# and a colour-keyed sprite. The first view's background fills the window upright,
# the sprite sits where its corners put it with the background showing through its
# dark surround, and walking into a camera box brings up the second view. A room
# that names a missing picture brings up the "Error" box; Return dismisses it and
# the game goes on to show its room; Escape then ends it with status 0.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

# write_pictures DIR: bg0.bmp (64 x 64 in four quadrants: red lower left, green lower
# right, blue upper left, white upper right), bg1.bmp (plain cyan) and sprite.bmp
# (16 x 16: a yellow 8 x 8 centre in a black surround four pixels wide).
write_pictures() {
    python3 - "$1" <<'PY'
import struct, sys
def bmp(path, w, h, colour):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h):
        line = bytearray()
        for x in range(w):
            r, g, b = colour(x, y)
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + data)
d = sys.argv[1]
def quadrants(x, y):
    if y < 32:
        return (255, 0, 0) if x < 32 else (0, 255, 0)
    return (0, 0, 255) if x < 32 else (255, 255, 255)
bmp(d + "/bg0.bmp", 64, 64, quadrants)
bmp(d + "/bg1.bmp", 16, 16, lambda x, y: (0, 255, 255))
bmp(d + "/sprite.bmp", 16, 16, lambda x, y: (255, 255, 0) if 4 <= x < 12 and 4 <= y < 12 else (0, 0, 0))
PY
}

# expect_pixel FILE X Y "R G B" WHAT: the screenshot's pixel (from the top left) is
# within 8 of the colour in every channel.
# pixel_near FILE X Y "R G B": true when the pixel is within 8 of R G B.
pixel_near() {
    local r g b wr wg wb d
    read -r r g b <<<"$(e2e_pixel "$1" "$2" "$3")"
    read -r wr wg wb <<<"$4"
    for d in $(( r - wr )) $(( g - wg )) $(( b - wb )); do [ "${d#-}" -le 8 ] || return 1; done
}
expect_pixel() {
    local got
    got=$(e2e_pixel "$1" "$2" "$3")
    read -r r g b <<<"$got"
    read -r wr wg wb <<<"$4"
    local d
    for d in $(( r - wr )) $(( g - wg )) $(( b - wb )); do
        [ "${d#-}" -le 8 ] || e2e_fail "$5: pixel $2,$3 is $got, expected $4"
    done
}

# error_box: the id of a visible window titled "Error", or nothing. The box names
# itself in a UTF-8 WM_NAME, which xdotool's --name search does not match, so the
# windows are listed by class and their names compared.
error_box() {
    local w
    for w in $(xdotool search --onlyvisible --class '.*' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Error" ] && { echo "$w"; return; }
    done
}

# Both views look straight down -z from the origin. The sprite spans (0.25, 0.25) to
# (1.25, 1.25) at z = -2, which the frustum puts at x 576 .. 832 and, from the top,
# y 144 .. 336. The camera box at x = 3 lies ahead of the player.
dir=$(e2e_workdir)
write_pictures "$dir"
printf '1 room0.txt\n' >"$dir/Room.txt"
cat >"$dir/room0.txt" <<'EOF'
2
bg0.bmp  0 0 0  0 0 0
bg1.bmp  0 0 0  0 0 0
1
3 0 0  2 10 2  2 1
1
0.25 0.25 -2  1.25 1.25 -2  sprite.bmp  1 1 1 1  1 1  100 0 100  1 1 1  A_yellow_tile
EOF

e2e_start_game "$dir"
shot="$E2E_TMP/view0.png"
e2e_wait_screen 30 "$shot" pixel_near "$shot" 704 240 "255 255 0"
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended by itself"
expect_pixel "$shot" 256 576 "255 0 0" "background lower left"
expect_pixel "$shot" 768 576 "0 255 0" "background lower right"
expect_pixel "$shot" 256 192 "0 0 255" "background upper left"
expect_pixel "$shot" 920 80 "255 255 255" "background upper right"
expect_pixel "$shot" 704 240 "255 255 0" "sprite centre"
expect_pixel "$shot" 602 317 "255 255 255" "background through the sprite's dark surround"
expect_pixel "$shot" 850 240 "255 255 255" "background right of the sprite"

# Walk forward (+x), Up held until the second view's background replaces the first:
# the camera box at x = 3 has been reached.
shot="$E2E_TMP/view1.png"
e2e_keydown Up
e2e_wait_screen 30 "$shot" pixel_near "$shot" 100 700 "0 255 255"
e2e_keyup Up
expect_pixel "$shot" 100 700 "0 255 255" "second view"
expect_pixel "$shot" 704 240 "255 255 0" "sprite in the second view"
e2e_escape_exit 30 || e2e_fail "Escape: exit status $?"

# A missing picture: the "Error" box comes up as a second window while the room is read.
dir=$(e2e_workdir)
write_pictures "$dir"
printf '1 room0.txt\n' >"$dir/Room.txt"
printf '2 bg0.bmp 0 0 0 0 0 0 missing.bmp 0 0 0 0 0 0 0 0\n' >"$dir/room0.txt"
e2e_start_game "$dir"
box=
for i in $(seq 1 100); do
    box=$(error_box)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || e2e_fail "no window titled 'Error' appeared"
[ "$box" != "$GAME_WINDOW" ] || e2e_fail "the box is not a window of its own"
xdotool search --onlyvisible --class '.*' 2>/dev/null | grep -qx "$GAME_WINDOW" || e2e_fail "the game window went away"
xdotool windowfocus --sync "$box" 2>/dev/null || true
e2e_key Return
for i in $(seq 1 50); do
    [ -z "$(error_box)" ] && break
    sleep 0.1
done
[ -z "$(error_box)" ] || e2e_fail "Return did not dismiss the box"
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended after the box"
xdotool windowfocus --sync "$GAME_WINDOW" 2>/dev/null || true
shot="$E2E_TMP/after_box.png"
e2e_wait_screen 30 "$shot" pixel_near "$shot" 256 576 "255 0 0"
expect_pixel "$shot" 256 576 "255 0 0" "background after the box"
expect_pixel "$shot" 920 80 "255 255 255" "background after the box"
e2e_escape_exit 30 || e2e_fail "Escape after the box: exit status $?"
echo "ok"
