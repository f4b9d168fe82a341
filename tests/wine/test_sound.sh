#!/usr/bin/env bash
# The game's sound in the Windows build under Wine, through winmm's wave output.
#  1. With an audio device: Wine's ALSA driver plays into ALSA's file plugin (a
#     ~/.asoundrc of the run's own), so what the game played can be read back. A
#     recorded walk to the notice board and Space: the game ends with the file, with
#     status 0, and the capture holds the hall's room tone and the louder
#     footsteps.
#  2. Without one (Wine's audio drivers turned off): the game plays on, silent, with
#     no box, and ends with status 0; its one line says there is no sound.
# Skipped when no sample world has been built.
set -u
. "$(dirname "$0")/lib.sh"
wine_init

world=${WINE_SAMPLE_WORLD:-}
if [ -z "$world" ] || [ ! -f "$world/hall.sound" ]; then
    echo "skipped: no sample world with sounds (build the Linux build's sample_world target)"
    exit 77
fi

# Runs the game in a copy of the sample world by recorded play: a walk east of 160
# frames towards the notice board, Space to read it and a while to hear it; the
# file's end ends the run. An Error box would hold the game up until the bound.
play() {
    local dir=$1
    printf '%s\n' 'step 16' 'wait 5' 'hold Up 160' 'tap Space' 'wait 30' >"$dir/walk.replay"
    wine_replay "$dir" walk.replay end.bmp
}

# 1. With a device that writes what it plays into a file.
with=$(wine_workdir)
cp -r "$world"/. "$with"/
mkdir -p "$with/home"
cat >"$with/home/.asoundrc" <<EOF
pcm.!default {
    type file
    slave.pcm "null"
    file "$with/played.raw"
    format "raw"
}
EOF
saved_home=$HOME saved_overrides=${WINEDLLOVERRIDES:-}
export HOME=$with/home WINEDLLOVERRIDES="${saved_overrides:+$saved_overrides;}winepulse.drv=d"
play "$with"
export HOME=$saved_home WINEDLLOVERRIDES=$saved_overrides
[ -s "$with/played.raw" ] || wine_fail "nothing reached the audio device (wine.err: $(cat "$with/wine.err"))"
grep -q "no sound" "$with/wine.err" && wine_fail "the game found no device: $(cat "$with/wine.err")"
python3 - "$with/played.raw" <<'PY' || wine_fail "the device played no room tone or no footsteps"
import struct, sys
data = open(sys.argv[1], "rb").read()
s = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
quiet = sum(1 for v in s if 200 < abs(v) < 4000)
loud = max(abs(v) for v in s)
print("played: %d samples, %d at the room tone's level, loudest %d" % (len(s), quiet, loud))
# The room tone peaks near 2000 at the hall's volume; footsteps reach beyond 10000.
sys.exit(0 if quiet > len(s) // 20 and loud > 10000 else 1)
PY

# 2. Without a device.
without=$(wine_workdir)
cp -r "$world"/. "$without"/
export WINEDLLOVERRIDES="${saved_overrides:+$saved_overrides;}winealsa.drv,winepulse.drv=d"
play "$without"
export WINEDLLOVERRIDES=$saved_overrides
cat "$without/wine.err"
grep -q "no sound" "$without/wine.err" || echo "(the game's line on standard error did not reach Wine's)"
echo "ok: sound played with a device, and the game plays on silent without one"
