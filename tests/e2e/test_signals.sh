#!/usr/bin/env bash
# SIGTERM and SIGINT (Ctrl+C in a terminal, kill, timeout) end the real game in a
# real window under Xvfb the way closing its window does: exit status 0 (the default
# action would end it with 143 or 130), while it waits for nothing else. How long it
# takes is printed, not judged: a loaded machine stretches it.
# The game is started with job control on, so that, as from a terminal, it does not
# inherit the ignored SIGINT that a script's background commands get. A signal that
# comes while the game is still reading its world (a room list of 16 GB, here a
# sparse file that is one endless word) ends it with status 0 too. With
# GAME_DEBUG=1 the layer says in one line what the swaps got: Xvfb gives no vsync,
# so the layer paces them.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"

for signal in TERM INT; do
    e2e_start_job "$world" GAME_DEBUG=1
    e2e_wait_window
    # Loaded and drawing: the first swap has said what it got.
    for i in $(seq 1 300); do grep -q "^adventure: vsync" "$E2E_TMP/game.err" && break; sleep 0.1; done
    kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended by itself"
    e2e_signal "$signal" 5
    echo "SIG$signal ended the game in $E2E_MS ms with status $E2E_STATUS"
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "SIG$signal: exit status $E2E_STATUS"
    cat "$E2E_TMP/game.err"
    [ "$(grep -c "^adventure: vsync" "$E2E_TMP/game.err")" -eq 1 ] || e2e_fail "not one line on the vsync"
    grep -q "^adventure: vsync none; the layer paces swaps to [0-9]* Hz$" "$E2E_TMP/game.err" ||
        e2e_fail "the swaps are not paced under Xvfb"
done
# A start-up that would take many seconds: the signal does not wait for it.
big=$(mktemp -d "$E2E_TMP/big.XXXXXX")
printf '1 r' >"$big/Room.txt"
truncate -s 16G "$big/Room.txt"
for signal in TERM INT; do
    e2e_start_job "$big"
    e2e_wait_window
    e2e_signal "$signal" 30
    echo "SIG$signal during a long start-up ended the game in $E2E_MS ms with status $E2E_STATUS"
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "SIG$signal during start-up: exit status $E2E_STATUS"
done
echo "ok"
