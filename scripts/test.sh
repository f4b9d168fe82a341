#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite in a normal
# build and again under AddressSanitizer and UndefinedBehaviorSanitizer (leaks
# checked), a few seconds of fuzzing of each file reader, the end-to-end tests of
# the real executable under Xvfb, and the Windows build under Wine where the cross
# compiler and Wine are installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
jobs=$(nproc)

# The normal build carries the benchmarks: the frame allocation guard runs in the suite.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BENCHMARKS=ON
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON
cmake --build build-asan -j "$jobs"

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
status=0
echo "== tests, sanitizer build, leak checking on"
ctest --test-dir build-asan -j "$jobs" --output-on-failure -E "$unchecked" || status=1
echo "== tests, sanitizer build, fontconfig and window tests without leak checking"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1 \
    ctest --test-dir build-asan -j "$jobs" --output-on-failure -R "$unchecked" || status=1

echo "== fuzzing the file readers, a few seconds each, side by side"
set +e
JOBS=$jobs "$root/scripts/fuzz.sh" -t 3 -p 0
fuzz=$?
set -e
if [ $fuzz -eq 77 ]; then echo "fuzzing skipped (no clang with libFuzzer)";
elif [ $fuzz -ne 0 ]; then echo "fuzzing FAILED"; status=1; fi
echo "== tests, normal build (with the end-to-end tests under Xvfb)"
ctest --test-dir build -j "$jobs" --output-on-failure || status=1

if [ -x "$root/scripts/windows-check.sh" ]; then
    echo "== the Windows build under Wine"
    set +e
    "$root/scripts/windows-check.sh"
    win=$?
    set -e
    if [ $win -eq 77 ]; then echo "Windows check skipped (no cross compiler or Wine)";
    elif [ $win -ne 0 ]; then echo "Windows check FAILED"; status=1; fi
fi
exit $status
