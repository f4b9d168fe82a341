#!/usr/bin/env bash
# A message with spaces under Wine is laid out as on Linux: "A B C D E" put up by
# recorded play (Space in a message box round the start) shows five glyphs, each in
# the 20-pixel cell of its character, so the spaces keep their width and every glyph
# advances the same; where the Linux executable sits beside its sample world, its
# replay of the same file gives the same glyphs in the same cells. The face may
# differ (Wine chooses its own fixed-pitch face), so shapes are not compared: only
# the column positions of the glyphs.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

dir=$(wine_workdir)
dark="20 20 70"
wine_write_bmp "$dir/wine_dark.bmp" 64 64 "$dark" "$dark"
printf '1\nwine_room.txt\n' >"$dir/Room.txt"
printf '1\nwine_dark.bmp 0 0 0 0 0 0\n1\n0 0 0 8 8 8 3 A_B_C_D_E\n0\n' >"$dir/wine_room.txt"
printf 'step 16\nwait 10\ntap Space\nwait 5\n' >"$dir/read.replay"
wine_replay "$dir" read.replay wine.ppm

# columns FILE: the cell (from the message's first, at x 56) of each glyph's left edge.
columns() {
    python3 - "$1" <<'PY'
import sys
from screenshot import load
w, h, p = load(sys.argv[1])
lit = [any(min(p[(y * w + x) * 3:(y * w + x) * 3 + 3]) > 200 for y in range(620, 730)) for x in range(w)]
starts = [x for x in range(w) if lit[x] and (x == 0 or not lit[x - 1])]
# A glyph's strokes may part for a column or two; a glyph is what starts 6 or more
# columns after the last lit one.
glyphs, last = [], -100
for x in range(w):
    if lit[x]:
        if x - last > 6:
            glyphs.append(x)
        last = x
print(" ".join(str((x - 50) // 20) for x in glyphs))
PY
}
wine_cells=$(columns "$dir/wine.ppm")
echo "Wine: glyphs in cells $wine_cells"
[ "$wine_cells" = "0 2 4 6 8" ] || wine_fail "the glyphs are not one in each second cell: $wine_cells"

world=${WINE_SAMPLE_WORLD:-}
linux="$world/../adventure"
if [ -n "$world" ] && [ -x "$linux" ]; then
    (cd "$dir" && GAME_REPLAY=read.replay GAME_SCREENSHOT=linux.ppm GAME_UNCAPPED=1 timeout 120 "$linux") \
        >"$dir/linux.out" 2>&1 || wine_fail "the Linux build's replay failed"
    linux_cells=$(columns "$dir/linux.ppm")
    echo "Linux: glyphs in cells $linux_cells"
    [ "$linux_cells" = "$wine_cells" ] || wine_fail "Linux puts the glyphs in cells $linux_cells, Wine in $wine_cells"
fi
echo "ok"
