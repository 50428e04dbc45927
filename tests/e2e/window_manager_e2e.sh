#!/usr/bin/env bash
# Runs a QtTest program on a virtual X display with openbox as its window manager, so that
# windows get real frames, places and owners. Without Xvfb or openbox the program runs
# offscreen, where its tests skip and say why.
# Usage: window_manager_e2e.sh <test program> [its arguments]
set -u

test_program=${1:?usage: window_manager_e2e.sh <test program> [arguments]}
shift
for tool in Xvfb openbox xwininfo xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: the tests skip"
        exec env QT_QPA_PLATFORM=offscreen "$test_program" "$@"
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/e2elib.sh"

report_more() {
    for f in xvfb openbox; do
        [ -s "$work/$f.out" ] && sed "s/^/$f: /" "$work/$f.out"
    done
}

window_manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# A display of our own with openbox on it, on a number nobody holds. Another program may
# take the same number at the same moment; then both are started again on another one.
start_display() {
    local n
    for n in $(display_numbers); do
        display_taken "$n" && continue
        export DISPLAY=":$n"
        Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
        xvfb_pid=$!
        if wait_for 100 sh -c "kill -0 $xvfb_pid 2>/dev/null && xwininfo -root >/dev/null 2>&1"; then
            # No user configuration: the window manager looks the same on every machine.
            env HOME="$work" XDG_CONFIG_HOME="$work/config" openbox >"$work/openbox.out" 2>&1 &
            openbox_pid=$!
            if wait_for 100 window_manager_ready && kill -0 "$xvfb_pid" 2>/dev/null; then
                pids+=("$xvfb_pid" "$openbox_pid")
                return 0
            fi
            kill "$openbox_pid" 2>/dev/null
        fi
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" "${openbox_pid:-}" 2>/dev/null
    done
    return 1
}
start_display || fail "Xvfb with openbox did not start"

mkdir -m 700 "$work/runtime"
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$test_program" "$@"
