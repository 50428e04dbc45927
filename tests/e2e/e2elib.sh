# Shared by the end-to-end scripts: source it after setting $work (the scratch folder).

# Says why the test failed, with folvex's output and its event log, and ends it.
# Scripts may define report_more to add what they know.
fail() {
    echo "FAIL: $*"
    [ -f "$work/folvex.out" ] && sed 's/^/folvex: /' "$work/folvex.out"
    [ -f "$work/events.log" ] && sed 's/^/log: /' "$work/events.log"
    declare -F report_more >/dev/null && report_more
    exit 1
}

# Polls a condition (a command) for up to $1 tenths of a second.
wait_for() {
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# A child process has ended once it is gone or a zombie waiting for us.
process_ended() {
    [ ! -e "/proc/$1/stat" ] || [ "$(awk '{print $3}' "/proc/$1/stat")" = Z ]
}

# Waits up to 20 s for folvex ($folvex_pid) to end by itself, with status 0 and the
# shutdown as the last line of its event log.
expect_clean_end() {
    wait_for 200 process_ended "$folvex_pid" || fail "folvex did not end $1"
    wait "$folvex_pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "folvex ended with status $status"
    grep -q " - Folvex shutdown"$'\r'"\?$" <(tail -n1 "$work/events.log") || fail "the shutdown was not logged"
}

# The X display numbers to try, in order: FOLVEX_TEST_DISPLAYS="first-last" keeps the tests to
# a range of their own; by default they start somewhere in 90-399, so that tests run side by
# side seldom try the same one.
display_numbers() {
    local first=$((90 + RANDOM % 300)) last=399
    if [[ "${FOLVEX_TEST_DISPLAYS:-}" =~ ^([0-9]+)-([0-9]+)$ ]]; then
        first=${BASH_REMATCH[1]}
        last=${BASH_REMATCH[2]}
    fi
    seq "$first" "$last"
}

# Whether someone holds display number $1.
display_taken() {
    [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ]
}
