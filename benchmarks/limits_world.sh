#!/usr/bin/env bash
# Makes a world whose character is at the game's limits (65,536 triangles, 256
# bones, 4,096 keyframes) from a built world with the sample character: the sample's
# triangles over and over, each copy on a bone of its own that follows, with no
# offset, the sample bone the original follows (so every copy walks as the
# original does), and the sample's walk repeated to 4,096 keyframes. Usage:
# benchmarks/limits_world.sh OUT_FOLDER [WORLD] (WORLD: default build-bench/sample-world).
# Then: build-bench/benchmarks/game_benchmark --world OUT_FOLDER --only frames
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: limits_world.sh OUT_FOLDER [WORLD]}
world=${2:-$root/build-bench/sample-world}
mkdir -p "$out"
cp -r "$world"/. "$out"/
python3 - "$world" "$out" <<'PY'
import sys
world, out = sys.argv[1], sys.argv[2]
TRIANGLES, BONES, KEYFRAMES = 65536, 256, 4096

words = open(world + "/terror.txt").read().split()
at = 0
def take(n):
    global at
    part = words[at:at + n]
    at += n
    return part
count = int(take(1)[0])
corners = [take(6) for _ in range(3 * count)]
groups = int(take(1)[0])
texture = None
for g in range(groups):
    name, n = take(2)
    texture = texture or name
    take(int(n))
bone_count = int(take(1)[0])
bones = [take(7) for _ in range(bone_count)]
copies_per_bone = (BONES - bone_count) // bone_count

lines = [str(TRIANGLES)]
for t in range(TRIANGLES):
    copy, original = divmod(t, count)
    for c in corners[3 * original:3 * original + 3]:
        b = int(c[0])
        # Copy 0 keeps its bone; copy k > 0 goes on the k-th extra bone under it.
        k = copy % (copies_per_bone + 1)
        bone = b if k == 0 else bone_count + bone_count * (k - 1) + b
        lines.append(" ".join([str(bone)] + c[1:]))
lines.append("1")
lines.append("%s %d" % (texture, TRIANGLES))
lines.extend(" ".join(str(i) for i in range(s, min(s + 16, TRIANGLES))) for s in range(0, TRIANGLES, 16))
lines.append(str(BONES))
lines.extend(" ".join(b) for b in bones)
for j in range(BONES - bone_count):
    # Extra bone j follows sample bone j % bone_count exactly.
    lines.append("%d 0 0 0 0 0 0" % (j % bone_count))
open(out + "/terror.txt", "w").write("\n".join(lines) + "\n")

words = open(world + "/run.txt").read().split()
per, keyframes = int(words[0]), int(words[1])
rows = [words[2 + 6 * i:8 + 6 * i] for i in range(keyframes * per)]
lines = ["%d %d" % (BONES, KEYFRAMES)]
for k in range(KEYFRAMES):
    frame = rows[(k % keyframes) * per:(k % keyframes + 1) * per]
    for b in range(BONES):
        lines.append(" ".join(frame[b]) if b < bone_count else "0 0 0 0 0 0")
open(out + "/run.txt", "w").write("\n".join(lines) + "\n")
print("limits_world: %s: %d triangles, %d bones, %d keyframes" % (out, TRIANGLES, BONES, KEYFRAMES))
PY
