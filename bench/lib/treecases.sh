# Cases 12 to 16: sets that include subfolders, and one big flat folder, against cp -a and
# rsync -a. Sourced by bench/run, not run.

# write_tree_config FOLDER SOURCE DESTINATION SUBFOLDERS(True/False) CHANGED_ONLY(0/1)
write_tree_config() {
    write_config "$1" "$2" "$3" False ""
    printf '1\x19%s\x19%s\x19False\x19\x19\x19%s\r\n' "$2" "$3" "$4" >"$1/Harbelin/Folvex/syncset.data"
    [ "$5" = 1 ] && printf 'chgonly=1\n' >>"$1/Harbelin/Folvex.conf"
    return 0
}

# make_tree FOLDER TOP SUB FILES MAXBYTES: TOP × SUB folders of FILES files each, of 0 to
# MAXBYTES bytes (sizes spread evenly; all empty when MAXBYTES is 0).
make_tree() {
    python3 - "$@" <<'EOF'
import os, sys
root, top, sub, files, most = sys.argv[1], *map(int, sys.argv[2:])
data = os.urandom(most + 1)
k = 0
for t in range(top):
    for s in range(sub):
        d = os.path.join(root, "t%03d" % t, "s%03d" % s)
        os.makedirs(d)
        for f in range(files):
            with open(os.path.join(d, "f%03d.dat" % f), "wb") as out:
                if most:
                    out.write(data[: (k * 7919) % (most + 1)])
            k += 1
EOF
}

# change_files LISTFILE ROUND: gives each file named in LISTFILE new bytes and a time of its
# own for the round (whole seconds apart, so that no tool can take it for the old file).
change_files() {
    python3 - "$@" <<'EOF'
import os, sys, time
names = open(sys.argv[1]).read().split("\n")
stamp = int(time.time()) + 10 + int(sys.argv[2])
for i, name in enumerate(n for n in names if n):
    with open(name, "wb") as out:
        out.write(os.urandom(1 + (i * 31 + int(sys.argv[2])) % 700))
    os.utime(name, (stamp, stamp))
EOF
}

# The commands of cases 13 to 16: with FOLVEX_BENCH_BEFORE naming an earlier folvex-sync,
# that one runs in the same rounds too.
update_labels() {
    printf "%s\n" folvex rsync
    [ -n "${FOLVEX_BENCH_BEFORE:-}" ] && echo before
    return 0
}

# record_update CASE-NAME ID WALL-TARGET CPU-TARGET MEMORY-TARGET: the wall, CPU and
# memory ratios of an update case against rsync -a (and the earlier build).
record_update() {
    local name=$1 id=$2 m labels
    mapfile -t labels < <(update_labels)
    m="$(medians_text "$id" "${labels[@]}")"
    record "$name" "folvex (only new and changed) / rsync -a" "$(round_ratio "$id" folvex rsync)" "×" "$3" "$m"; echo
    echo "  medians: $m"
    record_usage "$name" "$id" folvex rsync "$4" "$5"
    [ -n "${FOLVEX_BENCH_BEFORE:-}" ] || return 0
    record "$name" "folvex / earlier folvex-sync" "$(round_ratio "$id" folvex before)" "×" "none" "$m"; echo
    record_usage "$name" "$id" folvex before "none" "none"
}

# Whether FOLDER's file system has room for FILES more files and MIB more MiB.
room_for() {
    local inodes space
    inodes=$(df -P -i "$1" | awk 'NR == 2 { print $4 }')
    space=$(df -P -k "$1" | awk 'NR == 2 { print int($4 / 1024) }')
    [[ $inodes =~ ^[0-9]+$ ]] || inodes=$2 # file systems without an inode count
    if [ "$inodes" -lt "$2" ] || [ "$space" -lt "$3" ]; then
        echo "  skipped: $1 has $inodes free inodes and $space MiB free, the case needs $2 and $3 MiB"
        return 1
    fi
}

tree_data() {
    t12=$work/t12
    [ -d "$t12/src" ] && return
    room_for "$work" "$(scaled 700000)" "$(scaled 3000)" || return 1
    echo "making a tree of 200,000 files of 0 to 700 bytes in 40 × 50 folders"
    make_tree "$t12/src" 40 50 "$(scaled 100)" 700
}

tree_copy() {
    case $2 in
    folvex) folvex_sync "$1/cfg" ;;
    before) folvex_sync "$1/cfg" "$FOLVEX_BENCH_BEFORE" ;;
    cpasync) usage cp -a "$t12/src/." "$1/dst/" && usage sync -f "$1/dst" ;;
    rsync) usage rsync -a "$t12/src/" "$1/dst/" ;;
    esac
}

case12_prepare() { empty_folder "$work/t12/copy/dst"; }
case12_run() { tree_copy "$work/t12/copy" "$1"; }
case12() {
    echo "case 12: tree, fresh copy"
    tree_data || return 0
    local d=$t12/copy m
    write_tree_config "$d/cfg" "$t12/src/" "$d/dst/" True 0
    measure case12 "$rounds" folvex cpasync
    case12_prepare && folvex_sync "$d/cfg" && same_files "$t12/src" "$d/dst"
    rm -rf "$d"
    m="$(medians_text case12 folvex cpasync)"
    record "case 12 tree fresh copy" "folvex / (cp -a + sync)" "$(round_ratio case12 folvex cpasync)" "×" "<=1.0" "$m"; echo
    echo "  medians: $m"
    record_usage "case 12 tree fresh copy" case12 folvex cpasync none none
}

# Cases 13 and 14 bring a destination that holds the whole tree (made by rsync -a) up to date.
tree_update_setup() {
    tree_data || return 1
    local d=$t12/update
    [ -d "$d/dst" ] && return 0
    mkdir -p "$d/dst"
    rsync -a "$t12/src/" "$d/dst/"
    write_tree_config "$d/cfg" "$t12/src/" "$d/dst/" True 1
    (cd "$t12/src" && find . -type f | sort | awk -v s="$t12/src" 'NR % 100 == 1 { print s substr($0, 2) }') >"$d/changed"
    changed_round=0
}

case13_prepare() { :; }
case13_run() { tree_copy "$work/t12/update" "$1"; }
case13() {
    echo "case 13: tree, nothing changed"
    tree_update_setup || return 0
    measure case13 "$rounds" $(update_labels)
    same_files "$t12/src" "$t12/update/dst"
    record_update "case 13 tree nothing changed" case13 "<=0.5" "<=0.9" "<=2"
}

# Before each command 2,000 files of the tree (1 %, the same ones each time) get new bytes
# and a new time.
case14_prepare() {
    change_files "$t12/update/changed" "$changed_round"
    changed_round=$((changed_round + 1))
}
case14_run() { tree_copy "$work/t12/update" "$1"; }
case14() {
    echo "case 14: tree, 1 % changed"
    tree_update_setup || return 0
    measure case14 "$rounds" $(update_labels)
    case14_prepare && folvex_sync "$t12/update/cfg" && same_files "$t12/src" "$t12/update/dst"
    rm -rf "$t12/update"
    record_update "case 14 tree 1 % changed" case14 "<=0.6" "<=1.0" none
}

# Case 15: 100,000 files in one folder, a set without subfolders.
flat_run() {
    case $1 in
    folvex) folvex_sync "$t15/cfg" ;;
    before) folvex_sync "$t15/cfg" "$FOLVEX_BENCH_BEFORE" ;;
    rsync) usage rsync -a "$t15/src/" "$t15/dst/" ;;
    esac
}
case15_prepare() { :; }
case15_run() { flat_run "$1"; }
case15changed_prepare() {
    change_files "$t15/changed" "$changed_round"
    changed_round=$((changed_round + 1))
}
case15changed_run() { flat_run "$1"; }
case15() {
    echo "case 15: 100,000 files in one folder"
    t15=$work/t15
    room_for "$work" "$(scaled 250000)" "$(scaled 1000)" || return 0
    echo "making 100,000 files of 0 to 700 bytes in one folder"
    make_tree "$t15/top" 1 1 "$(scaled 100000)" 700
    mv "$t15/top/t000/s000" "$t15/src"
    rm -rf "$t15/top"
    mkdir -p "$t15/dst"
    rsync -a "$t15/src/" "$t15/dst/"
    write_tree_config "$t15/cfg" "$t15/src/" "$t15/dst/" False 1
    (cd "$t15/src" && ls -f | grep '\.dat$' | sort | awk -v s="$t15/src" 'NR % 100 == 1 { print s "/" $0 }') >"$t15/changed"
    changed_round=0
    measure case15 "$rounds" $(update_labels)
    record_update "case 15 flat nothing changed" case15 "<=0.5" "<=0.9" "<=1.5"
    measure case15changed "$rounds" $(update_labels)
    case15changed_prepare && folvex_sync "$t15/cfg" && same_files "$t15/src" "$t15/dst"
    record_update "case 15 flat 1 % changed" case15changed "<=0.6" "<=1.0" "<=2"
    rm -rf "$t15"
}

# Case 16: a tree of 1,000,000 empty files, nothing changed.
case16_prepare() { :; }
case16_run() {
    case $1 in
    folvex) folvex_sync "$t16/cfg" ;;
    before) folvex_sync "$t16/cfg" "$FOLVEX_BENCH_BEFORE" ;;
    rsync) usage rsync -a "$t16/src/" "$t16/dst/" ;;
    esac
}
case16() {
    echo "case 16: a tree of 1,000,000 files, nothing changed"
    t16=$work/t16
    room_for "$work" "$(scaled 2100000)" "$(scaled 2000)" || return 0
    echo "making 1,000,000 empty files in 100 × 100 folders, and their copy"
    make_tree "$t16/src" 100 100 "$(scaled 100)" 0
    mkdir -p "$t16/dst"
    rsync -a "$t16/src/" "$t16/dst/"
    write_tree_config "$t16/cfg" "$t16/src/" "$t16/dst/" True 1
    measure case16 "$rounds" $(update_labels)
    rm -rf "$t16"
    record_update "case 16 1,000,000 files nothing changed" case16 "<=0.6" "none" "<=1.5"
}
