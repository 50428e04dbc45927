# Paired, alternating rounds, with the CPU time and peak memory of every command and the
# flushes of every folvex run. Sourced by bench/run, not run.

# Flushes what earlier commands left dirty, so that no command pays for another's writes.
settle() {
    sync
}

# usage PROGRAM ARGUMENTS...: runs a program (not a shell function) under /usr/bin/time
# while a timed round runs, adding "user system peak-KiB" to the command's log. A command
# of a case made of several programs (cp, then sync) adds one line each: its CPU time is
# their sum, its peak the largest (of a program and of any child it waited for).
usage() {
    if [ -n "${usage_log:-}" ]; then
        /usr/bin/time -f '%U %S %M' -a -o "$usage_log" "$@"
    else
        "$@"
    fi
}

# The system calls that put data on the disk, counted in one untimed folvex run.
flush_calls=fsync,fdatasync,syncfs,sync_file_range

# folvex_sync CONFIG [PROGRAM [ARGUMENTS...]]: folvex-sync (or an earlier build PROGRAM)
# with the configuration folder CONFIG, by default as a run that asks nothing. While the
# flushes are counted it runs under strace instead of /usr/bin/time.
folvex_sync() {
    local config=$1 program=${2:-$sync_bin}
    shift $(($# > 1 ? 2 : 1))
    local arguments=("$@")
    [ ${#arguments[@]} -gt 0 ] || arguments=(--yes --quiet)
    mkdir -p -m 700 "$work/runtime"
    local command=(env XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime" "$program" "${arguments[@]}")
    if [ -n "${strace_log:-}" ]; then
        strace -f -c -o "$strace_log" -e trace="$flush_calls" "${command[@]}"
    else
        usage "${command[@]}"
    fi
}

# The commands that run folvex-sync, whose flushes are counted.
counts_flushes() {
    [[ " folvex before rev norev restore " == *" $1 "* ]]
}

# measure ID ROUNDS LABEL...: one untimed warm-up round (none with --quick), then ROUNDS
# rounds; in every round each command runs once, in an order rotated by one place per
# round. Before each timed command ID_prepare LABEL empties or restores the destination
# (untimed) and the disk settles; the wall time of ID_run LABEL goes to
# $work/times/ID.LABEL and its "CPU-seconds peak-KiB" to ID.LABEL.usage, one line per
# round. Then each folvex command runs once more, untimed, under strace, for its flushes.
measure() {
    local id=$1 n=$2 r i label t0 t1
    shift 2
    local labels=("$@") count=$#
    mkdir -p "$work/times"
    for label in "${labels[@]}"; do
        : >"$work/times/$id.$label"
        : >"$work/times/$id.$label.usage"
        rm -f "$work/times/$id.$label.flushes"
        [ "$warmup" = 1 ] || continue
        "${id}_prepare" "$label"
        settle
        "${id}_run" "$label"
    done
    for ((r = 0; r < n; r++)); do
        for ((i = 0; i < count; i++)); do
            label=${labels[(i + r) % count]}
            "${id}_prepare" "$label"
            settle
            usage_log=$work/times/$id.$label.last
            : >"$usage_log"
            t0=$EPOCHREALTIME
            "${id}_run" "$label"
            t1=$EPOCHREALTIME
            usage_log=
            awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }' >>"$work/times/$id.$label"
            # /usr/bin/time adds a line of its own before the counts of a program that failed.
            awk 'NF == 3 && $3 ~ /^[0-9]+$/ { cpu += $1 + $2; if ($3 > peak) peak = $3; n++ }
                END { if (n) printf "%.3f %d\n", cpu, peak; else print "nan nan" }' \
                "$work/times/$id.$label.last" >>"$work/times/$id.$label.usage"
        done
    done
    for label in "${labels[@]}"; do
        counts_flushes "$label" || continue
        "${id}_prepare" "$label"
        settle
        strace_log=$work/times/$id.$label.strace
        "${id}_run" "$label"
        strace_log=
        awk -v calls="$flush_calls" 'BEGIN { k = split(calls, name, ",") }
            { n[$NF] = $4 }
            END { for (i = 1; i <= k; i++) printf "%s%s %d", (i > 1 ? ", " : ""), name[i], n[name[i]] }' \
            "$work/times/$id.$label.strace" >"$work/times/$id.$label.flushes"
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

# "folvex 0.210 s (syncfs 2, fsync 0, ...), cp+sync 0.450 s" for the commands of a case.
medians_text() {
    local id=$1 text= label
    shift
    for label in "$@"; do
        text+="${text:+, }$(display_name "$label") $(fmt "$(median_time "$id" "$label")") s"
        [ -s "$work/times/$id.$label.flushes" ] && text+=" ($(cat "$work/times/$id.$label.flushes"))"
    done
    echo "$text"
}

# The timed rounds' CPU seconds (user + system) and peak MiB of a command, one a line.
cpu_times() { awk '{ print $1 }' "$work/times/$1.$2.usage"; }
peak_mib() { awk '{ printf "%.3f\n", $2 / 1024 }' "$work/times/$1.$2.usage"; }

# usage_text ID LABEL...: "folvex CPU 0.41 s peak 12.3 MiB, rsync CPU ..." (medians of the rounds).
usage_text() {
    local id=$1 text= label
    shift
    for label in "$@"; do
        text+="${text:+, }$(display_name "$label") CPU $(fmt "$(cpu_times "$id" "$label" | median)") s"
        text+=" peak $(fmt "$(peak_mib "$id" "$label" | median)" 1) MiB"
    done
    echo "$text"
}

# record_usage CASE-NAME ID A B CPU-TARGET MEMORY-TARGET: the medians of the per-round
# ratios of A's CPU time and peak memory to B's ("none" for a figure only recorded).
record_usage() {
    local name=$1 id=$2 a=$3 b=$4 u
    u=$(usage_text "$id" "$a" "$b")
    record "$name" "CPU $(display_name "$a") / $(display_name "$b")" \
        "$(median_ratio <(cpu_times "$id" "$a") <(cpu_times "$id" "$b"))" "×" "$5" "$u"; echo
    record "$name" "peak memory $(display_name "$a") / $(display_name "$b")" \
        "$(median_ratio <(peak_mib "$id" "$a") <(peak_mib "$id" "$b"))" "×" "$6" "$u"; echo
    echo "  $u"
}
