# Case 11: folvex-sync removing old revisions by a set's rules, against rm of the same
# files. Sourced by bench/run, not run.

# 10,000 source files, and a destination that holds 20 revisions of each: the plain name
# and _2 to _19 from 100 days ago, and _20 the same as the source. With "Copy only new and
# changed files" on, no file is copied, and the rule "Remove revisions older than 30 days"
# removes 19 revisions of each file: 190,000 files. rm removes the same names (relative to
# the folder, as folvex does) from the same destination, restored before each command.
case11_data() {
    c11=$work/c11
    [ -d "$c11/template" ] && return
    echo "case 11: making 10,000 files with 20 revisions each"
    mkdir -p "$c11/src" "$c11/template"
    perl -e '
        my ($src, $dst, $count) = @ARGV;
        my $now = time;
        my ($old, $kept) = ($now - 100 * 86400, $now - 10 * 86400);
        open(my $list, ">", "$dst/../removed.txt") or die;
        for my $i (0 .. $count - 1) {
            my $base = sprintf("f%05d", $i);
            my $content = "file $i\n";
            for my $path ("$src/$base.dat", "$dst/${base}_20.dat") {
                open(my $f, ">", $path) or die; print $f $content; close($f);
                utime($kept, $kept, $path) or die;
            }
            for my $k (1 .. 19) {
                my $name = $k == 1 ? "$base.dat" : "${base}_$k.dat";
                open(my $f, ">", "$dst/$name") or die; print $f "old $k of $i\n"; close($f);
                utime($old, $old, "$dst/$name") or die;
                print $list "$name\n";
            }
        }' "$c11/src" "$c11/template" "$(scaled 10000)"
    mkdir -p "$c11/cfg/Harbelin/Folvex"
    # Revisions on; fields 7 to 9: no subfolders, no count limit, 30 days.
    printf '1\x19%s\x19%s\x19True\x19\x19\x19False\x190\x1930\r\n' "$c11/src/" "$c11/dst/" \
        >"$c11/cfg/Harbelin/Folvex/syncset.data"
    printf '[General]\nward404=0\nwardful=0\nwars404=0\nadvstar=0\nfolvexe=0\nchgonly=1\n' \
        >"$c11/cfg/Harbelin/Folvex.conf"
}

case11_prepare() {
    rm -rf "$c11/dst"
    cp -a "$c11/template" "$c11/dst"
}
case11_run() {
    case $1 in
    folvex) folvex_sync "$c11/cfg" ;;
    rm) (cd "$c11/dst" && usage xargs -a "$c11/removed.txt" rm -f --) ;;
    esac
}

# The destination holds exactly the newest revision of every file.
case11_check() {
    local left
    left=$(find "$c11/dst" -type f | wc -l)
    [ "$left" -eq "$(scaled 10000)" ] || { echo "case 11: $left files left, not $(scaled 10000)" >&2; return 1; }
    [ -z "$(find "$c11/dst" -type f ! -name '*_20.dat')" ] || { echo "case 11: a wrong file was left" >&2; return 1; }
}

case11() {
    case11_data
    measure case11 "$rounds" folvex rm
    case11_prepare && case11_run folvex && case11_check
    local m
    m="$(medians_text case11 folvex rm)"
    record "case 11 old revisions" "folvex (removing 190,000 old revisions) / rm of the same files" \
        "$(round_ratio case11 folvex rm)" "×" "<=1.2" "$m"; echo
    echo "  medians: $m"
    record_usage "case 11 old revisions" case11 folvex rm none none
}
