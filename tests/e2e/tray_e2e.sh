#!/usr/bin/env bash
# Runs folvex under Xvfb beside trayer (a notification area): finds its tray icon,
# double-clicks it with QuickSync on and waits for the copies, opens the tray menu with the
# right button and leaves through "E&xit Folvex". The process must end.
# Usage: tray_e2e.sh <path of folvex>. FOLVEX_E2E_SHOTS=<folder> keeps screenshots.
set -u

folvex=${1:?usage: tray_e2e.sh <path of folvex>}
source "$(dirname "$0")/e2elib.sh"
skip_without_tools Xvfb trayer xdotool xwininfo

work=$(mktemp -d)
# A run history of this test's own: tests running beside it write theirs elsewhere.
export XDG_STATE_HOME="$work/state"
trap end_display_session EXIT

report_more() {
    report_display_output trayer
    [ -n "${DISPLAY:-}" ] && xwininfo -root -tree 2>&1 | grep -iE 'folvex|trayer|panel' | sed 's/^/window: /'
}

shot() {
    if [ -n "${FOLVEX_E2E_SHOTS:-}" ] && command -v import >/dev/null 2>&1; then
        mkdir -p "$FOLVEX_E2E_SHOTS"
        import -window root "$FOLVEX_E2E_SHOTS/$1.png"
    fi
}

panel_ready() {
    xwininfo -root -tree | grep -q '"panel"'
}
start_display_with trayer panel_ready \
    trayer --edge top --align right --widthtype pixel --width 160 --height 24 --SetDockType true ||
    fail "Xvfb with trayer did not start"

# The configuration: QuickSync and event logging on, one folder set.
config="$work/config"
mkdir -p "$config/Harbelin/Folvex" "$work/runtime" "$work/source" "$work/destination"
chmod 700 "$work/runtime"
cat >"$config/Harbelin/Folvex.conf" <<CONF
[General]
advquis=1
advstar=0
advstsp=0
advevlo=1
advevfi=$work/events.log
folvexe=0
CONF
printf 'one\n' >"$work/source/one.txt"
printf 'two\n' >"$work/source/two.txt"
printf '1\x19%s\x19%s\x19False\x19\x19\r\n' "$work/source/" "$work/destination/" \
    >"$config/Harbelin/Folvex/syncset.data"

# The X11 notification area is the one under test: no D-Bus session, no other tray.
env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb "$folvex" >"$work/folvex.out" 2>&1 &
folvex_pid=$!
pids+=($folvex_pid)

# The icon is the small "Folvex" window that trayer has taken in: in the window tree it
# reads '"Folvex": ("folvex" "Folvex")  22x22+0+0  +777+1' (size, then absolute place).
find_icon() {
    local line
    line=$(xwininfo -root -tree | awk '/"Folvex": \("folvex" "Folvex"\)/ {
        split($(NF-1), size, /[x+]/); split($NF, at, /\+/);
        if (size[1] >= 8 && size[1] <= 64 && size[2] >= 8 && size[2] <= 64 && at[3] < 24)
            { print at[2] + int(size[1] / 2), at[3] + int(size[2] / 2); exit }
    }')
    [ -n "$line" ] || return 1
    read -r icon_x icon_y <<<"$line"
}
# trayer may still move the icon while it lays itself out: wait until it stays put.
icon_settled() {
    find_icon || return 1
    local x=$icon_x y=$icon_y
    sleep 0.5
    find_icon && [ "$icon_x" = "$x" ] && [ "$icon_y" = "$y" ]
}
wait_for 200 icon_settled || fail "no tray icon"
wait_for 100 grep -q "Folvex startup successful" "$work/events.log" || fail "start-up not logged"
sleep 0.5
shot idle

# QuickSync: a double-click on the icon copies the files.
xdotool mousemove --sync "$icon_x" "$icon_y" click --repeat 2 --delay 100 1
wait_for 200 grep -q "Synchronization operation completed successfully" "$work/events.log" ||
    fail "the double-click did not synchronize"
cmp -s "$work/source/one.txt" "$work/destination/one.txt" || fail "one.txt was not copied"
cmp -s "$work/source/two.txt" "$work/destination/two.txt" || fail "two.txt was not copied"
[ "$(grep -c "Start synchronization operation" "$work/events.log")" -eq 1 ] ||
    fail "one double-click started more than one run"

# The synchronizing view lasts until the next tick; exit is refused until then.
sleep 1.5

# The right button opens the tray menu; "E&xit Folvex" ends the program.
# An open menu is a visible override-redirect window of folvex.
menu_open() {
    local id
    for id in $(xdotool search --onlyvisible --class folvex 2>/dev/null); do
        xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
icon_settled || fail "the tray icon went away"
xdotool mousemove --sync "$icon_x" "$icon_y" click 3
wait_for 50 menu_open || fail "the tray menu did not open"
shot tray-menu
xdotool key x
expect_clean_end "after E&xit Folvex"
echo "PASS: tray icon, QuickSync double-click, tray menu and exit"
exit 0
