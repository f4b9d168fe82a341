#!/usr/bin/env bash
# The game's sound, heard from the real executable in a real window: SDL's disk
# audio driver writes what the game plays into a file, and the game's sound trace
# (GAME_SOUND_TRACE) says, frame by frame, where the device was, which keyframe the
# walk showed and whether a message was up.
#  1. The sample hall without its ambiences: standing, walking east to the notice
#     board, standing, then Space. Every frame at which the walk reaches a keyframe
#     that run.steps marks has a footstep starting in the capture within 50 ms of the
#     device's position at that frame; none starts while the player stands; the
#     chime starts within 50 ms of the frame that shows the notice.
#  2. The hall's room tone alone, standing: it is heard, and it loops without a
#     click (no step between two samples beyond the tone's own largest).
#  3. GAME_MUTE=1: the same walk and Space open no device at all (the disk driver
#     writes no capture) and the device's clock never moves.
#  4. The hall's footsteps alone: walking east into the wall and on into it, then
#     turning on the spot. A footstep starts only for a landing keyframe of a frame
#     in which the player's place changed: none while walking into the wall or
#     turning, though the walk animation goes on.
#  5. No audio device (a driver that does not exist): the game plays the walk, says
#     so in one line on standard error, shows no box (one would hold the replay up
#     until it is dismissed), and ends by itself with status 0.
# The play is recorded play (GAME_REPLAY); onsets are found by an energy detector
# over the capture (2.5 ms hops); which frames walked is read from the trace.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }

world="$BINARY_DIR/sample-world"
[ -f "$world/hall.sound" ] || e2e_fail "no sample world with sounds in $world (build the sample_world target)"

# Copies the sample world into $1, its hall.sound keeping only the lines that match $2.
world_in() {
    cp -r "$world"/. "$1"/
    grep -E "$2" "$world/hall.sound" >"$1/hall.sound"
}

# Replays $2 in the world in $1 with SDL's disk driver writing what the game plays
# into $1/heard.raw and the sound trace into $1/trace.txt; extra settings follow.
# The driver takes a buffer every 6 ms, a little slower than it plays (5.8 ms), as a
# real device keeps pace; at its default 5 ms it would run ahead of the game.
replay_heard() {
    local dir=$1 file=$2
    shift 2
    e2e_replay "$dir" "$file" "$dir/last.ppm" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/heard.raw" \
        SDL_DISKAUDIODELAY=6 GAME_SOUND_TRACE="$dir/trace.txt" "$@"
}

# Stand, walk east into the notice board's area (the east wall stops the walk),
# stand, read the notice, stand.
cat >"$E2E_TMP/walk.replay" <<'REPLAY'
step 16
wait 30
hold Up 165
wait 40
tap Space
wait 40
REPLAY
# Stand for five seconds.
printf 'step 16\nwait 300\n' >"$E2E_TMP/stand.replay"
# East for 2.5 s to the wall, 2.5 s more into it, then 3 s of turning on the spot.
printf 'step 16\nwait 30\nhold Up 320\nwait 20\nhold Right 190\nwait 20\n' >"$E2E_TMP/still.replay"

cat >"$E2E_TMP/judge.py" <<'PY'
import struct, sys

RATE = 44100
WITHIN = RATE * 50 // 1000


def capture(name):
    data = open(name, "rb").read()
    return list(struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2]))[0::2]


def trace(name):
    frames = []
    for line in open(name):
        w = line.split()
        if w and w[0] == "frame":
            # The last item, whether the place changed, is 1 in traces without it.
            frames.append((int(w[2]), int(w[3]), w[4] == "1", w[5] == "1", int(w[6]),
                           len(w) < 8 or w[7] == "1"))
    return frames


def dry_ends(frames):
    """Where the device, having run dry, was when the game wrote to it again: it
    plays what was written back to back, with silence of its own inserted whenever
    its position passes the end of what was written (the trace gives both)."""
    ends, silence = [], 0
    for position, key, moving, visible, written, moved in frames:
        if position > written + silence:
            silence = position - written
            ends.append(position)
    return ends


def onsets(s, threshold):
    """An energy detector: the RMS of every 2.5 ms hop; a sound starts in a hop whose
    energy is above threshold and four times the most of the 40 ms before the hop
    ahead of it (a sound that begins late in one hop rises over two), and no other
    start is taken for 60 ms. The start is the first loud sample of those two hops."""
    hop = RATE // 400
    energy = []
    for i in range(0, len(s) - hop + 1, hop):
        energy.append((sum(v * v for v in s[i:i + hop]) / hop) ** 0.5)
    found, hold = [], 0
    for i, e in enumerate(energy):
        if i < hold:
            continue
        before = max(energy[max(0, i - 17):max(0, i - 1)], default=0.0)
        if e > threshold and e > 4 * before:
            j = max(0, i - 1) * hop
            while abs(s[j]) < threshold:
                j += 1
            found.append(j)
            hold = i + 24
    return found


def steps(world):
    marked = set()
    for line in open(world + "/run.steps"):
        w = line.split()
        if len(w) == 2 and w[0] == "land":
            marked.add(int(w[1]))
    return marked


mode, folder = sys.argv[1], sys.argv[2]
if mode == "silent":
    # Muted, no device is opened: nothing is captured and the trace's device
    # position stays at 0 on every frame.
    import os
    frames = trace(folder + "/trace.txt")
    problems = []
    if os.path.exists(folder + "/heard.raw"):
        problems.append("a device was opened while muted (the disk driver wrote a capture)")
    if len(frames) < 100:
        problems.append("the trace holds only %d frames" % len(frames))
    if any(position != 0 for position, key, moving, visible, written, moved in frames):
        problems.append("the device's clock moved while muted")
    print("muted: %d frames, no device opened" % len(frames) if not problems else "muted run")
    for p in problems:
        print("FAIL:", p)
    sys.exit(1 if problems else 0)
s = capture(folder + "/heard.raw")
if mode == "walk":
    frames, marked = trace(folder + "/trace.txt"), steps(folder)
    starts = onsets(s, 1000)
    landings, shown, last_key = [], [], None
    for position, key, moving, visible, written, moved in frames:
        if moving and moved and last_key is not None and key != last_key and key in marked:
            landings.append(position)
        last_key = key
    previous = False
    for position, key, moving, visible, written, moved in frames:
        if visible and not previous:
            shown.append(position)
        previous = visible
    problems = []
    if len(landings) < 6:
        problems.append("only %d footstep frames in the walk" % len(landings))
    if len(shown) != 1:
        problems.append("%d messages shown, not 1" % len(shown))
    explained, latest = set(), 0
    for kind, positions in (("footstep", landings), ("chime", shown)):
        for p in positions:
            near = [o for o in starts if p <= o <= p + WITHIN]
            if not near:
                problems.append("no %s starts within 50 ms of the frame at %d" % (kind, p))
            explained.update(near)
            latest = max([latest] + [o - p for o in near])
    # A sound the device broke off by running dry (a frame late on a loaded machine)
    # starts again where the game wrote to it again: the same sound resumed.
    resumed = set()
    ends = dry_ends(frames)
    for o in starts:
        if o in explained:
            continue
        if any(e <= o <= e + 768 for e in ends):
            resumed.add(o)
            continue
        problems.append("a sound starts at %d with no footstep or message behind it" % o)
    if resumed:
        print("%d sounds resumed after the device ran dry (%d times)" % (len(resumed), len(ends)))
    if landings and shown:
        standing = [o for o in starts if landings[-1] + WITHIN < o < shown[0] and o not in resumed]
        if standing:
            problems.append("sounds start while standing: %s" % standing)
    print("%d footsteps and %d chime heard, the latest %.1f ms after its frame" %
          (len(landings), len(shown), latest * 1000.0 / RATE))
elif mode == "still":
    frames, marked = trace(folder + "/trace.txt"), steps(folder)
    starts = onsets(s, 1000)
    walked, still, last_key = [], [], None
    for position, key, moving, visible, written, moved in frames:
        if moving and last_key is not None and key != last_key and key in marked:
            (walked if moved else still).append(position)
        last_key = key
    problems = []
    if len(walked) < 6:
        problems.append("only %d footstep frames while the place changed" % len(walked))
    if len(still) < 20:
        problems.append("only %d landing frames into the wall or turning" % len(still))
    resumed = [o for o in starts if any(e <= o <= e + 768 for e in dry_ends(frames))]
    for o in starts:
        if o in resumed or any(p <= o <= p + WITHIN for p in walked):
            continue
        problems.append("a sound starts at %d with no step of a changed place behind it" % o)
    for p in walked:
        if not any(p <= o <= p + WITHIN for o in starts):
            problems.append("no footstep starts within 50 ms of the frame at %d" % p)
    print("%d footsteps while walking; %d landing frames into the wall or turning, none heard" %
          (len(walked), len(still)))
elif mode == "ambience":
    frames = trace(folder + "/trace.txt")
    # The room tone's own largest step, at the volume the hall plays it.
    data = open(folder + "/sounds/room-tone.wav", "rb").read()
    at = data.find(b"data") + 8
    wav = struct.unpack("<%dh" % ((len(data) - at) // 2), data[at: at + (len(data) - at) // 2 * 2])
    volume = float(sys.argv[3])
    largest = max(abs(wav[i] - wav[i - 1]) for i in range(1, len(wav)))
    seam = abs(wav[0] - wav[-1])
    allowed = volume * max(largest, seam) + 2
    start = frames[0][0]
    heard = s[start:]
    problems = []
    loud = sum(1 for v in heard if abs(v) > 300)
    if loud < len(heard) // 10:
        problems.append("the room tone is not heard (%d of %d samples above 300)" % (loud, len(heard)))
    loops = len(heard) // len(wav)
    if loops < 1:
        problems.append("the capture holds no whole loop (%d samples, the loop %d)" % (len(heard), len(wav)))
    gaps = 0
    for i in range(1, len(heard)):
        jump = abs(heard[i] - heard[i - 1])
        if jump <= allowed:
            continue
        if heard[i] == 0 or heard[i - 1] == 0:
            gaps += 1  # into or out of silence the device played with nothing queued
            continue
        problems.append("a jump of %d at sample %d (the tone's largest at this volume: %d)" % (jump, i, allowed))
        break
    print("room tone heard over %d loops; %d gaps of nothing queued" % (loops, gaps))
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY

# 1. Footsteps and the chime, with the hall's ambiences left out.
walk=$(e2e_workdir)
world_in "$walk" '^(sound|#|floor|on) '
replay_heard "$walk" "$E2E_TMP/walk.replay"
python3 "$E2E_TMP/judge.py" walk "$walk" || e2e_fail "the footsteps or the chime are not where the frames put them"

# 2. The room tone alone, standing.
air=$(e2e_workdir)
world_in "$air" '^(sound|#|ambience sounds/room-tone)'
volume=$(awk '$1 == "ambience" && $2 == "sounds/room-tone.wav" {print $3}' "$air/hall.sound")
replay_heard "$air" "$E2E_TMP/stand.replay"
python3 "$E2E_TMP/judge.py" ambience "$air" "$volume" || e2e_fail "the room tone is not heard, or it clicks"

# 3. Muted: nothing but silence.
muted=$(e2e_workdir)
world_in "$muted" '.'
replay_heard "$muted" "$E2E_TMP/walk.replay" GAME_MUTE=1
python3 "$E2E_TMP/judge.py" silent "$muted" || e2e_fail "GAME_MUTE=1 opened a device"

# 4. Footsteps only where the place changes: not into the wall, not turning.
still=$(e2e_workdir)
world_in "$still" '^(sound|#|floor) '
replay_heard "$still" "$E2E_TMP/still.replay"
python3 "$E2E_TMP/judge.py" still "$still" || e2e_fail "footsteps sound where the player's place does not change"

# 5. No audio device: one line, no box, the game plays the walk and ends well.
none=$(e2e_workdir)
world_in "$none" '.'
e2e_replay "$none" "$E2E_TMP/walk.replay" "$none/last.ppm" SDL_AUDIODRIVER=no-such-driver
cat "$E2E_TMP/game.err"
[ "$(wc -l <"$E2E_TMP/game.err")" -eq 1 ] || e2e_fail "not one line on standard error without a device"
grep -q "^adventure: no sound: " "$E2E_TMP/game.err" || e2e_fail "the line does not say there is no sound"
echo "ok: footsteps and chime on their frames, none in place, a seamless room tone, muting, and no device"
