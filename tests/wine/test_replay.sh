#!/usr/bin/env bash
# Recorded play in the Windows build: the walk behind the table, replayed twice from
# GAME_REPLAY with GAME_SCREENSHOT, ends both times on the same pixels, and those
# are the pixels the Linux build's replay of the same file shows (where the Linux
# executable sits beside its sample world). Skipped when no sample world has been
# built.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

wine_sample_world
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(wine_workdir)
cp -r "$world"/. "$dir"/
cp "$root/tests/replays/behind-the-table.replay" "$dir/walk.replay"
wine_replay "$dir" walk.replay first.ppm
wine_replay "$dir" walk.replay second.bmp
cmp "$dir/first.ppm" <(python3 - "$dir/second.bmp" <<'PY'
import sys
bmp = open(sys.argv[1], "rb").read()[54:]
row = 1024 * 3
flipped = bytearray(b"".join(bmp[y * row:(y + 1) * row] for y in range(767, -1, -1)))
flipped[0::3], flipped[2::3] = flipped[2::3], flipped[0::3]
sys.stdout.buffer.write(b"P6\n1024 768\n255\n" + bytes(flipped))
PY
) || wine_fail "two replays of the same walk differ"
echo "two replays of the walk: the same pixels"
linux="$world/../adventure"
if [ -x "$linux" ]; then
    (cd "$dir" && GAME_REPLAY=walk.replay GAME_SCREENSHOT=linux.ppm GAME_UNCAPPED=1 timeout 120 "$linux") ||
        wine_fail "the Linux build's replay failed"
    cmp "$dir/first.ppm" "$dir/linux.ppm" || wine_fail "the Windows and the Linux builds' replays differ"
    echo "the Linux build's replay: the same pixels"
fi
