#!/usr/bin/env bash
# Runs the file readers' fuzz targets (fuzz/: bitmap, room_list, room_file, model,
# animation, story_file, saved_game, wave, sound_side, depth_picture, room_patch; and the
# tools' readers: gltf for charimport, depth_image for depthconvert). Builds them
# with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ (-DGAME_FUZZ=ON), makes their seed
# corpora (fuzz/seeds.py: hand-made files and the built sample world's files from
# build/sample-world when it is there), then runs each target for a time or a
# number of runs, keeping what they learn in build-fuzz/corpus/. A finding (crash,
# leak, broken promise) is saved under build-fuzz/findings/<target>/ and makes the
# exit status 1; without clang or libFuzzer the script exits 77 (skipped).
#
#   scripts/fuzz.sh [-t SECONDS] [-r RUNS] [-p PARALLEL] [-b] [TARGET...]
#
# -t: seconds per target (default 60); -r: runs per target instead (e.g. 1000000);
# -p: targets run side by side (default 1; 0 runs them all at once); -b: only build
# the targets (the test command builds them beside the other builds, then runs them). The targets are
# every one fuzz/CMakeLists.txt builds unless named. JOBS sets the build's parallel jobs;
# FUZZ_BUILD another build folder (so a long run can go on while build-fuzz is rebuilt);
# FUZZ_FLAGS more libFuzzer flags for every target (e.g. -max_len=16384).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=60
runs=""
parallel=1
build_only=
while getopts "t:r:p:b" option; do
    case $option in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    p) parallel=$OPTARG ;;
    b) build_only=1 ;;
    *) echo "usage: $0 [-t SECONDS] [-r RUNS] [-p PARALLEL] [-b] [TARGET...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
targets=("$@")

cxx=$(command -v clang++-14 || command -v clang++ || true)
cc=$(command -v clang-14 || command -v clang || true)
if [ -z "$cxx" ] || [ -z "$cc" ]; then
    echo "fuzzing skipped: clang is not installed"
    exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "fuzzing skipped: clang has no libFuzzer (libclang-rt-14-dev)"
    exit 77
fi

build="${FUZZ_BUILD:-$root/build-fuzz}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_FUZZ=ON \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" > /dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" > /dev/null
[ -z "$build_only" ] || exit 0

# By default every target fuzz/CMakeLists.txt builds (a new target is added there
# alone); -p 0 runs them all at once.
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$build"/fuzz/fuzz_*; do
        [ -x "$program" ] && targets+=("$(basename "$program" | sed 's/^fuzz_//')")
    done
fi
[ "$parallel" -gt 0 ] || parallel=${#targets[@]}

rm -rf "$build/seeds"
python3 fuzz/seeds.py "$build/seeds" "$root/build/sample-world"
mkdir -p "$build/logs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one target; prints its line of the summary; status 1 on a finding.
run_target() {
    local target=$1
    local corpus="$build/corpus/$target" findings="$build/findings/$target" log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$build/seeds/$target"
    local limit=(-max_total_time="$seconds")
    [ -n "$runs" ] && limit=(-runs="$runs")
    local status=0
    # shellcheck disable=SC2086
    "$build/fuzz/fuzz_$target" "${limit[@]}" ${FUZZ_FLAGS:-} -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$build/seeds/$target" > "$log" 2>&1 || status=$?
    local executed
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ $status -eq 0 ]; then
        echo "fuzz $target: ${executed:-0} runs, no finding"
    else
        echo "fuzz $target: FINDING after ${executed:-?} runs; see $log and $findings/"
    fi
    return $status
}

status=0
running=0
for target in "${targets[@]}"; do
    if [ ! -x "$build/fuzz/fuzz_$target" ]; then
        echo "fuzz $target: no such target" >&2
        status=1
        continue
    fi
    run_target "$target" &
    running=$((running + 1))
    if [ $running -ge "$parallel" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
done
while [ $running -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
