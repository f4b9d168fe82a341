#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite in a normal
# build and again under AddressSanitizer and UndefinedBehaviorSanitizer (leaks
# checked), a few seconds of fuzzing of each file reader, the end-to-end tests of
# the real executable under Xvfb, and the Windows build under Wine where the cross
# compiler and Wine are installed.
#
# The fuzz targets and the Windows executable build beside the normal build (they
# share no files with it); every other stage runs alone, in the order it always has:
# the end-to-end tests and the Wine checks play in real time. The sanitizer build
# copies the normal build's path-traced sample world (GAME_SAMPLE_WORLD_FROM) and
# makes its own in draft as one of its tests. Every stage's failure makes the exit
# status 1; the command ends with each stage's wall and CPU seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
jobs=$(nproc)

# The side-by-side stages' output and exit status, one file each.
logs=$root/build-logs
rm -rf "$logs"
mkdir -p "$logs"
# timed NAME COMMAND...: runs the command; its wall and CPU seconds go to the times
# printed at the end.
TIMEFORMAT="%R s wall, %U s user CPU, %S s system CPU"
timed() {
    local name=$1
    shift
    { time "$@" 2>&3 3>&-; } 3>&2 2>"$logs/$name.time"
}
lanes=()
declare -A lane_pid
# lane NAME COMMAND...: runs the command in the background into NAME's log and status.
lane() {
    local name=$1
    shift
    (
        set +e
        timed "$name" "$@" >"$logs/$name.log" 2>&1
        echo $? >"$logs/$name.status"
    ) &
    lane_pid[$name]=$!
    lanes+=($!)
}
# lane_wait NAME: waits for NAME's lane and sets lane_result to its exit status.
lane_wait() {
    wait "${lane_pid[$1]}" 2>/dev/null || true
    lane_result=$(cat "$logs/$1.status" 2>/dev/null || echo 1)
}
# Nothing started is left running: an interrupted run stops its stages (each
# process below a lane, by its id); a run that ends waits for them.
stop_tree() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do stop_tree "$child"; done
    kill -TERM "$1" 2>/dev/null || true
}
trap 'for pid in "${lanes[@]}"; do stop_tree "$pid"; done; exit 1' INT TERM
trap 'wait' EXIT

# Whether the fuzzing and the Windows check can run at all (77: skipped).
fuzz_skip=
windows=
[ -x "$root/scripts/windows-check.sh" ] && windows=1

lane fuzz-build env JOBS="$jobs" "$root/scripts/fuzz.sh" -b
[ -z "$windows" ] || lane windows-build "$root/scripts/windows-check.sh" --build-only

# The normal build carries the benchmarks: the frame allocation guard runs in the suite.
timed configure cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BENCHMARKS=ON
timed build cmake --build build -j "$jobs"
timed sanitizer-configure \
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON -DGAME_SAMPLE_WORLD_FROM="$root/build"

# The fuzzing runs for its seconds alone, as the side-by-side stages would take its
# cores; its seeds take the normal build's sample world.
lane_wait fuzz-build
fuzz_built=$lane_result
if [ "$fuzz_built" -eq 0 ]; then
    set +e
    JOBS=$jobs timed fuzz "$root/scripts/fuzz.sh" -t 3 -p 0 >"$logs/fuzz.log" 2>&1
    echo $? >"$logs/fuzz.status"
    set -e
else
    fuzz_skip=$fuzz_built
fi

status=0
asan_built=0
timed sanitizer-build cmake --build build-asan -j "$jobs" || { echo "sanitizer build FAILED"; status=1; asan_built=1; }

# Leak checking is on. Mesa keeps process-wide allocations until exit; the tests'
# GL support keeps its libraries loaded so that tests/lsan-mesa.supp suppresses
# exactly those. The tests that go through fontconfig (whose configuration cache
# is never freed; the game's start-up among them), open windows through SDL outside that support, or run the tools'
# executables (each its own process, whose Mesa is unloaded before the check) run
# without it: their reports cannot be told from the game's. A power-of-two copy of
# a test ("pot." before its name) goes with the test. The story and saved-game
# tests start the whole game, as the frame driver's do, and so make its font; the
# story files' and story world's tests run roombuild's executable.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan-mesa.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The suites run without the leak check, one a line so that additions do not collide.
unchecked_suites=(
    BitmapFont
    FontLayer
    FrameDriver
    RecordedPlay
    LayerWindow
    LayerSignals
    LayerPacing
    MessageOverlay
    Messages
    MessageLine
    PaddedFrame
    Preview/PreviewProgram
    BackgroundFrame
    LaterDrawing
    ContactShadow
    HeadingLine
    WorldSettingsWrite
    Roombuild/RoombuildRun
    Story/StoryWorld
    StoryFile
    RoombuildSound
    Story
    StoryAbsent
    StoryFiles
    SavedGames
    SampleAdventure
    GameSoundTest
    CarriedPanel
    StoryAfter
    ModelHiding
)
unchecked="(^|\.)($(IFS='|'; echo "${unchecked_suites[*]}"))\."
if [ $asan_built -eq 0 ]; then
    echo "== tests, sanitizer build, leak checking on"
    timed sanitizer-tests ctest --test-dir build-asan -j "$jobs" --output-on-failure -E "$unchecked" || status=1
    echo "== tests, sanitizer build, fontconfig and window tests without leak checking"
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1 \
        timed sanitizer-tests-unchecked ctest --test-dir build-asan -j "$jobs" --output-on-failure -R "$unchecked" ||
        status=1
fi

echo "== fuzzing the file readers, a few seconds each, side by side"
if [ -z "$fuzz_skip" ]; then
    fuzz=$(cat "$logs/fuzz.status")
    cat "$logs/fuzz.log"
else
    fuzz=$fuzz_skip
    cat "$logs/fuzz-build.log"
fi
if [ "$fuzz" -eq 77 ]; then echo "fuzzing skipped (no clang with libFuzzer)";
elif [ "$fuzz" -ne 0 ]; then echo "fuzzing FAILED"; status=1; fi

# The end-to-end tests and the Wine checks play in real time under their screens'
# clocks: they run with none of this command's other stages beside them.
echo "== tests, normal build (with the end-to-end tests under Xvfb)"
timed normal-tests ctest --test-dir build -j "$jobs" --output-on-failure || status=1

if [ -n "$windows" ]; then
    echo "== the Windows build under Wine"
    lane_wait windows-build
    windows_built=$lane_result
    cat "$logs/windows-build.log"
    if [ "$windows_built" -eq 0 ]; then
        set +e
        timed windows "$root/scripts/windows-check.sh"
        win=$?
        set -e
    else
        win=$windows_built
    fi
    if [ "$win" -eq 77 ]; then echo "Windows check skipped (no cross compiler or Wine)";
    elif [ "$win" -ne 0 ]; then echo "Windows check FAILED"; status=1; fi
fi

echo "== times of the stages (fuzz-build and windows-build ran beside build)"
for name in configure fuzz-build windows-build build fuzz sanitizer-configure sanitizer-build sanitizer-tests \
    sanitizer-tests-unchecked normal-tests windows; do
    [ -s "$logs/$name.time" ] && echo "$name: $(tail -n 1 "$logs/$name.time")"
done
exit $status
