#!/usr/bin/env bash
# SIGTERM and SIGINT (Ctrl+C in a terminal, kill, timeout) end the real game in a
# real window under Xvfb the way closing its window does: exit status 0, at once.
# The game is started with job control on, so that, as from a terminal, it does not
# inherit the ignored SIGINT that a script's background commands get. A signal that
# comes while the game is still reading its world (a room list of 16 GB, here a
# sparse file that is one endless word) ends it with status 0 within a second too. With
# GAME_DEBUG=1 the layer says in one line what the swaps got: Xvfb gives no vsync,
# so the layer paces them.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

world="$BINARY_DIR/sample-world"
[ -f "$world/Room.txt" ] || e2e_fail "no sample world in $world (build the sample_world target)"

for signal in TERM INT; do
    set -m
    (cd "$world" && GAME_DEBUG=1 exec "$GAME_EXE") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    GAME_PID=$!
    set +m
    for i in $(seq 1 100); do
        xdotool search --name '^Title of the game$' >/dev/null 2>&1 && break
        kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended before its window appeared"
        sleep 0.1
    done
    sleep 0.5  # loaded and drawing
    kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended by itself"
    start=$(date +%s%N)
    kill -"$signal" "$GAME_PID"
    while kill -0 "$GAME_PID" 2>/dev/null; do
        [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 5000 ] || e2e_fail "SIG$signal: still running after 5 s"
        sleep 0.01
    done
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    wait "$GAME_PID"
    status=$?
    GAME_PID=
    echo "SIG$signal ended the game in $elapsed ms with status $status"
    [ "$status" -eq 0 ] || e2e_fail "SIG$signal: exit status $status"
    [ "$elapsed" -lt 500 ] || e2e_fail "SIG$signal took $elapsed ms"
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
    set -m
    (cd "$big" && exec "$GAME_EXE") >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    GAME_PID=$!
    set +m
    for i in $(seq 1 100); do
        xdotool search --name '^Title of the game$' >/dev/null 2>&1 && break
        kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended before its window appeared"
        sleep 0.1
    done
    start=$(date +%s%N)
    kill -"$signal" "$GAME_PID"
    e2e_wait_exit 30
    status=$?
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    echo "SIG$signal during a long start-up ended the game in $elapsed ms with status $status"
    [ "$status" -eq 0 ] || e2e_fail "SIG$signal during start-up: exit status $status"
    [ "$elapsed" -lt 1000 ] || e2e_fail "SIG$signal during start-up took $elapsed ms"
done
echo "ok"
