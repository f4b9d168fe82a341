#!/usr/bin/env bash
# Builds the game with its benchmarks (-DGAME_BENCHMARKS=ON, in build-bench/ unless
# BUILD_DIR says otherwise) and prints every speed figure we keep: the world files'
# reading and decoding, skinning against a plain loop, the hall's frame with and
# without its depth picture side by side, the frame that crosses a door against a
# normal one, mixing eight voices against the frame, and the real game against its
# floor program (frames standing and walking with and without depth pictures,
# start-up to the first frame, world files read, allocations per frame by our own
# code, the contact shadow on and off, a walk through every view and door with its
# first shows and door crossings against the median frame, standing still at the
# game's own pacing), first on SDL's offscreen driver and then, where xvfb-run is installed, on an
# X server as a real window would run.
# Arguments go to game_benchmark (--world DIR, --frames N, --repeats N,
# --only startup|frames|walk|paced). benchmarks/large_world.sh makes a world of ten
# rooms of ten views to give it with --world. Exits non-zero if our own code allocated during a frame.
# Figures are medians of runs side by side; on a busy machine run it twice.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
jobs=${JOBS:-6}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target game_benchmark skinning_benchmark world_files_benchmark \
    scenery_depth_benchmark patches_benchmark door_benchmark sound_benchmark >/dev/null

echo "== Reading and decoding the sample world's files (no rendering context)"
"$build/benchmarks/world_files_benchmark" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

echo
echo "== Skinning"
SDL_VIDEODRIVER=offscreen "$build/benchmarks/skinning_benchmark"

echo
echo "== The hall's frame with and without its depth picture, in turn (offscreen)"
SDL_VIDEODRIVER=offscreen GAME_SAMPLE_WORLD="$build/sample-world" "$build/benchmarks/scenery_depth_benchmark" \
    --benchmark_report_aggregates_only=true

echo
echo "== The hall's frame with three patches (the lantern, the chest and the study door open) and without its patch file, in turn (offscreen)"
SDL_VIDEODRIVER=offscreen GAME_SAMPLE_WORLD="$build/sample-world" "$build/benchmarks/patches_benchmark" \
    --benchmark_report_aggregates_only=true

status=0
echo
echo "== The frame that crosses a door against a normal frame (offscreen)"
SDL_VIDEODRIVER=offscreen "$build/benchmarks/door_benchmark" "$build/sample-world" || status=$?

echo
echo "== Mixing 8 voices against the frame (offscreen)"
SDL_VIDEODRIVER=offscreen "$build/benchmarks/sound_benchmark" "$build/sample-world" || status=$?

echo
echo "== The game against its floor, SDL offscreen driver (nothing is presented: the strictest)"
SDL_VIDEODRIVER=offscreen "$build/benchmarks/game_benchmark" "$@" || status=$?

if command -v xvfb-run >/dev/null 2>&1; then
    echo
    echo "== The game against its floor, in a window on an X server (Xvfb)"
    env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
        "$build/benchmarks/game_benchmark" "$@" || status=$?
else
    echo
    echo "(xvfb-run is not installed: no figures in an X window)"
fi
exit "$status"
