#!/usr/bin/env bash
# folvex in a Wayland session with no X server: weston without a screen, a private session
# bus with a StatusNotifierItem notification area (statusnotifier.py), no DISPLAY. The main
# window must come up, the tray icon register, the tray menu (chosen over D-Bus, as a panel
# does) open the box of a run without sets, hide and show the window and end the program; the
# Wayland platform must be the one loaded, not X11's, and nothing may warn about a display.
# Windows on the screen are read from the program's Wayland protocol log (waylandwindows.py).
# Skipped when weston, Qt's Wayland platform, the D-Bus tools or python3-dbus are missing.
# Usage: wayland_e2e.sh <path of folvex> <Qt's folder of platform plugins>.
# FOLVEX_E2E_SHOTS=<folder> keeps screenshots of weston's output.
set -u

folvex=${1:?usage: wayland_e2e.sh <path of folvex> <Qt platforms folder>}
plugins=${2:?usage: wayland_e2e.sh <path of folvex> <Qt platforms folder>}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2elib.sh"
skip_without_tools weston dbus-run-session dbus-daemon
if [ ! -e "$plugins/libqwayland-generic.so" ]; then
    echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"
    exit 77
fi
if ! /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null; then
    echo "SKIP: python3-dbus or python3-gi is not installed"
    exit 77
fi
# Everything below runs on a session bus of its own.
if [ -z "${FOLVEX_WAYLAND_E2E_BUS:-}" ]; then
    FOLVEX_WAYLAND_E2E_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
# No X server to fall back on: whatever tried one would fail and say so.
unset DISPLAY XAUTHORITY

work=$(mktemp -d)
# A run history of this test's own: tests running beside it write theirs elsewhere.
export XDG_STATE_HOME="$work/state"
trap end_display_session EXIT
runtime="$work/runtime"
mkdir -p "$runtime"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=folvex-e2e

# The protocol log is long: folvex.out keeps the program's other lines.
program_lines() {
    grep -v '^\[ *[0-9.]*\] ' "$work/wayland.log" >"$work/folvex.out" 2>/dev/null
}
report_more() {
    program_lines && sed 's/^/folvex: /' "$work/folvex.out"
    report_display_output weston watcher
    echo "windows on the screen:"
    windows
}

# The screenshot protocol is weston's debugging one, offered only when screenshots are kept.
debug=()
[ -n "${FOLVEX_E2E_SHOTS:-}" ] && debug=(--debug)
weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" --idle-time=0 \
    --width=1024 --height=768 "${debug[@]}" >"$work/weston.out" 2>&1 &
pids+=($!)
wait_for 100 test -S "$runtime/$WAYLAND_DISPLAY" || fail "weston did not start"
shot() {
    [ -n "${FOLVEX_E2E_SHOTS:-}" ] || return 0
    mkdir -p "$FOLVEX_E2E_SHOTS"
    (cd "$work" && rm -f wayland-screenshot-*.png && weston-screenshooter) &&
        mv "$work"/wayland-screenshot-*.png "$FOLVEX_E2E_SHOTS/wayland-$1.png"
}

notifier() {
    /usr/bin/python3 "$here/statusnotifier.py" "$@"
}
notifier watcher >"$work/watcher.out" 2>&1 &
pids+=($!)
wait_for 100 grep -q '^watching' "$work/watcher.out" || fail "the notification area did not start"

config="$work/config"
mkdir -p "$config/Harbelin/Folvex"
cat >"$config/Harbelin/Folvex.conf" <<CONF
[General]
advstar=0
advevlo=1
advevfi=$work/events.log
folvexe=0
CONF

XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$folvex" >"$work/wayland.log" 2>&1 &
folvex_pid=$!
pids+=($folvex_pid)

windows() {
    /usr/bin/python3 "$here/waylandwindows.py" "$work/wayland.log"
}
# The window made as number $1 is on the screen (1 the splash, 2 the main window).
on_screen() {
    windows | grep "^$1 Folvex " >/dev/null
}
off_screen() {
    ! on_screen "$1"
}
window_count() {
    windows | wc -l
}

wait_for 200 grep -qs "Folvex startup successful" "$work/events.log" || fail "folvex did not start"
wait_for 100 on_screen 2 || fail "the main window did not come up"
wait_for 200 off_screen 1 || fail "the splash did not leave"
main_size=$(windows | awk '$1 == 2 { print $3 }')
grep -q "platforms/libqwayland-generic.so" "/proc/$folvex_pid/maps" || fail "Qt's Wayland platform is not loaded"
! grep -q "platforms/libqxcb.so" "/proc/$folvex_pid/maps" || fail "Qt's X11 platform is loaded"

wait_for 100 grep -q '^registered ' "$work/watcher.out" || fail "the tray icon did not register"
service=$(awk '/^registered / { print $2; exit }' "$work/watcher.out")
notifier labels "$service" >"$work/labels.out" 2>&1 || fail "the tray menu cannot be read: $(cat "$work/labels.out")"
shot main

# The tray menu's Force Synchronization Now without sets: the box of a run without sets.
click() {
    notifier click "$service" "$1" >>"$work/clicks.out" 2>&1 || fail "cannot choose $1: $(cat "$work/clicks.out")"
}
click "Force Synchronization Now"
wait_for 100 grep -q "No synchronization sets detected" "$work/events.log" || fail "no run from the tray menu"
wait_for 100 on_screen 3 || fail "the box of the run did not come up"
on_screen 2 || fail "the main window left when the box came"
shot box

# Hide and Show from the tray menu: the window leaves the screen and comes back as it was.
click "Hide Folvex"
wait_for 100 off_screen 2 || fail "Hide Folvex left the main window on the screen"
on_screen 3 || fail "hiding the main window took the box along"
click "Show Folvex"
# Shown again, the main window is a new one to Wayland, of the size it had.
main_window_back() {
    windows | awk -v size="$main_size" '$1 > 3 && $3 == size { found = 1 } END { exit !found }'
}
wait_for 100 main_window_back || fail "Show Folvex did not bring the main window back"
[ "$(window_count)" -eq 2 ] || fail "not the main window and the box on the screen"

click "Exit Folvex"
expect_clean_end "from the tray menu"
program_lines
# Nothing reached for X11 or complained about the display or the platform.
! grep -iE "xcb|x11|display|qt.qpa|could not" "$work/folvex.out" ||
    fail "folvex warned about the display or the platform"
echo "PASS: folvex comes up in a Wayland session, its tray icon registers and its menu works"
exit 0
