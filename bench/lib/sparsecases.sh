# Case 10: sparse and dense files. Sourced by bench/run, not run.

# allocated_kib FILE: the space the file takes on its disk, in KiB.
allocated_kib() {
    du -k "$1" | cut -f1
}

# sparse_copy_sizes FOLDER LABEL: copies a 200 MiB file that holds 8 KiB of data with
# folvex-sync and with cp, both into FOLDER, and records what each copy takes on the disk.
sparse_copy_sizes() {
    local dir=$1 label=$2
    mkdir -p "$dir/src" "$dir/dst-folvex" "$dir/dst-cp"
    head -c 4096 /dev/urandom | dd of="$dir/src/sparse.img" bs=4096 conv=notrunc status=none
    head -c 4096 /dev/urandom | dd of="$dir/src/sparse.img" bs=4096 seek=25600 conv=notrunc status=none
    truncate -s 200M "$dir/src/sparse.img"
    write_config "$dir/cfg" "$dir/src/" "$dir/dst-folvex/" False ""
    folvex_sync "$dir/cfg"
    cmp "$dir/src/sparse.img" "$dir/dst-folvex/sparse.img"
    cp --preserve=mode,timestamps "$dir/src/sparse.img" "$dir/dst-cp/"
    local folvex cp
    folvex=$(allocated_kib "$dir/dst-folvex/sparse.img")
    cp=$(allocated_kib "$dir/dst-cp/sparse.img")
    record "case 10 sparse" "200 MiB with 8 KiB of data on $label: folvex's copy on disk" "$folvex" "KiB" "<=1024" \
        "source $(allocated_kib "$dir/src/sparse.img") KiB, cp's copy $cp KiB"
    echo
}

# sparse_on_image TYPE: the same on a loop-mounted image of TYPE (xfs, btrfs), as root.
sparse_on_image() {
    local type=$1 dir=$work/c10-$1 size=512M
    command -v "mkfs.$type" >/dev/null && [ "$(id -u)" -eq 0 ] || {
        echo "case 10: no mkfs.$type or not root: $type left out"
        return 0
    }
    mkdir -p "$dir/mnt"
    truncate -s "$size" "$dir/image"
    "mkfs.$type" -q -f "$dir/image" >/dev/null 2>&1
    mount -o loop "$dir/image" "$dir/mnt"
    sparse_copy_sizes "$dir/mnt" "$type"
    umount "$dir/mnt"
}

case10_prepare() { empty_folder "$c10/dst"; }
case10_run() {
    case $1 in
    folvex) folvex_sync "$c10/cfg" ;;
    before) folvex_sync "$c10/cfg" "$FOLVEX_BENCH_BEFORE" ;;
    *) plain_copy "$c10" "$1" ;;
    esac
}
# Dense files go the way they always went: 8 files of 64 MiB against cp + sync, and, with
# FOLVEX_BENCH_BEFORE naming an earlier folvex-sync, against that one in the same rounds.
case10() {
    c10=$work/c10
    echo "case 10: making 8 files of 64 MiB"
    make_files "$c10/src" 8 "$(scaled $((64 << 20)))"
    local labels=(folvex cpsync) m
    [ -x "${FOLVEX_BENCH_BEFORE:-}" ] && labels+=(before)
    measure_plain case10 "$c10" "${labels[@]}"
    record "case 10 dense" "folvex / (cp + sync)" "$(round_ratio case10 folvex cpsync)" "×" "<=1.05" "$m"; echo
    if [ -x "${FOLVEX_BENCH_BEFORE:-}" ]; then
        record "case 10 dense" "folvex / the earlier folvex-sync" "$(round_ratio case10 folvex before)" "×" "<=1.05" "$m"
        echo
    fi
    echo "  medians: $m"
    record_usage "case 10 dense" case10 folvex cpsync none none
    sparse_copy_sizes "$work/c10-work" "$(file_system_type "$work")"
    sparse_on_image xfs
    sparse_on_image btrfs
}
