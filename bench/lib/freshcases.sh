# Cases 17 and 18: new files into an empty destination, in a tree and as two big files.
# Sourced by bench/run, not run.

# Case 17: case 2's 20,000 files of 4 KiB spread over 200 folders (10 × 20, two levels
# deep), a set that includes subfolders, against cp -a + sync -f on the destination.
case17_prepare() { empty_folder "$c17/dst"; }
case17_run() {
    case $1 in
    folvex) folvex_sync "$c17/cfg" ;;
    *) plain_copy "$c17" "$1" ;;
    esac
}
case17() {
    c17=$work/c17
    echo "case 17: making 20,000 files of 4 KiB in 200 folders"
    local t s m
    for ((t = 0; t < 10; t++)); do
        for ((s = 0; s < 20; s++)); do
            make_files "$c17/src/$(printf 't%02d/s%02d' "$t" "$s")" "$(scaled 100)" 4096
        done
    done
    write_tree_config "$c17/cfg" "$c17/src/" "$c17/dst/" True 0
    measure case17 "$rounds" folvex cpasync
    case17_prepare && case17_run folvex && same_files "$c17/src" "$c17/dst"
    m="$(medians_text case17 folvex cpasync)"
    record "case 17 small files in a tree" "folvex / (cp -a + sync)" "$(round_ratio case17 folvex cpasync)" "×" \
        "<=0.8" "$m"; echo
    echo "  medians: $m"
    record_usage "case 17 small files in a tree" case17 folvex cpasync none none
    rm -rf "$c17"
}

# Case 18: two new files of 256 MiB, against cp + sync.
case18_prepare() { empty_folder "$c18/dst"; }
case18_run() { plain_copy "$c18" "$1"; }
case18() {
    c18=$work/c18
    echo "case 18: making 2 files of 256 MiB"
    make_files "$c18/src" 2 "$(scaled $((256 << 20)))"
    local m
    measure_plain case18 "$c18" folvex cpsync
    record "case 18 two big files" "folvex / (cp + sync)" "$(round_ratio case18 folvex cpsync)" "×" "<=0.8" "$m"; echo
    echo "  medians: $m"
    record_usage "case 18 two big files" case18 folvex cpsync none none
    rm -rf "$c18"
}
