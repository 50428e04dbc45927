# Paired, alternating rounds. Sourced by bench/run, not run.

# Flushes what earlier commands left dirty, so that no command pays for another's writes.
settle() {
    sync
}

# measure ID ROUNDS LABEL...: one untimed warm-up round, then ROUNDS rounds; in every round
# each command runs once, in an order rotated by one place per round. Before each timed
# command ID_prepare LABEL empties or restores the destination (untimed) and the disk
# settles; the time of ID_run LABEL goes to $work/times/ID.LABEL, one line per round.
measure() {
    local id=$1 n=$2 r i label t0 t1
    shift 2
    local labels=("$@") count=$#
    mkdir -p "$work/times"
    for label in "${labels[@]}"; do
        : >"$work/times/$id.$label"
        "${id}_prepare" "$label"
        settle
        "${id}_run" "$label"
    done
    for ((r = 0; r < n; r++)); do
        for ((i = 0; i < count; i++)); do
            label=${labels[(i + r) % count]}
            "${id}_prepare" "$label"
            settle
            t0=$EPOCHREALTIME
            "${id}_run" "$label"
            t1=$EPOCHREALTIME
            awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }' >>"$work/times/$id.$label"
        done
    done
}

# The median time in seconds of a command of a case.
median_time() {
    median <"$work/times/$1.$2"
}

# The median of the per-round ratios of command a to command b of a case.
round_ratio() {
    median_ratio "$work/times/$1.$2" "$work/times/$1.$3"
}

# "cp 0.210 s, cp+sync 0.450 s" for the commands of a case.
medians_text() {
    local id=$1 text= label
    shift
    for label in "$@"; do
        text+="${text:+, }$(display_name "$label") $(fmt "$(median_time "$id" "$label")") s"
    done
    echo "$text"
}
