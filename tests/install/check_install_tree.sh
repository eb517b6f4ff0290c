#!/bin/sh
# Stages an installation of a build tree as the package does (DESTDIR, prefix
# /usr) and checks it: exactly the listed files, with the usual modes; desktop
# entries that desktop-file-validate passes and whose program and icon are
# installed; icons of the size their folder names; manual pages that man
# renders without a warning and that name their program.
#   check_install_tree.sh BUILD_DIR INSTALLED_FILES_LIST
set -eu
build=$1
list=$2

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
usr="$stage/usr"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The files, and nothing outside the prefix.
expected=$(sed 's/#.*//; /^[[:space:]]*$/d' "$list" | sort)
actual=$(cd "$usr" && find . ! -type d | sed 's|^\./||' | sort)
if [ "$expected" != "$actual" ]; then
    fail "the installed files differ from $list (< listed, > installed):"
    printf '%s\n' "$expected" >"$stage/expected"
    printf '%s\n' "$actual" >"$stage/actual"
    diff "$stage/expected" "$stage/actual" | grep '^[<>]' || true
fi
[ "$(ls "$stage")" = usr ] || fail "files outside the prefix: $(ls "$stage")"

# Modes: directories and programs 755, everything else 644.
for path in $(find "$stage" -mindepth 1); do
    mode=$(stat -c %a "$path")
    case "$path" in
    "$usr"/bin/*) want=755 ;;
    *) if [ -d "$path" ]; then want=755; else want=644; fi ;;
    esac
    [ "$mode" = "$want" ] || fail "${path#"$stage"} has mode $mode, not $want"
done

# Desktop entries.
for entry in "$usr"/share/applications/*.desktop; do
    name=${entry#"$stage"}
    verdict=$(desktop-file-validate "$entry" 2>&1) || fail "$name: desktop-file-validate fails"
    [ -z "$verdict" ] || fail "$name: desktop-file-validate says: $verdict"
    for key in Type Name Comment Exec Icon Categories; do
        grep -q "^$key=." "$entry" || fail "$name has no $key"
    done
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$usr/bin/$program" ] || fail "$name runs '$program', which is not installed in bin"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -n "$(find "$usr/share/icons/hicolor" -path "*/apps/$icon.png")" ] || fail "$name shows icon '$icon', which is not installed"
    grep -q '^Categories=\(.*;\)*Graphics;' "$entry" || fail "$name is not in the Graphics menu category"
done

# Icons: a PNG whose header gives the size in the folder's name.
for icon in "$usr"/share/icons/hicolor/*/apps/*; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
    [ "$signature" = 89504e470d0a1a0a ] || fail "${icon#"$stage"} is not a PNG"
    size=$(od -An -tu4 --endian=big -j16 -N8 "$icon" | awk '{print $1 "x" $2}')
    [ "$size" = "$folder" ] || fail "${icon#"$stage"} is $size, in the $folder folder"
done

# Manual pages: every program has one, it renders without a warning (the
# way lintian renders it), and its NAME line names the program.
for program in "$usr"/bin/*; do
    program=$(basename "$program")
    page="$usr/share/man/man6/$program.6.gz"
    if [ ! -f "$page" ]; then
        fail "$program has no manual page"
        continue
    fi
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "${page#"$stage"}: man warns: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^ *$program - ." ||
        fail "${page#"$stage"} does not name $program in its NAME section"
done

# The programs find the layer's Wayland module from where they are installed:
# with a compositor named that does not exist, the reason they give comes
# from the loaded module.
for program in "$usr"/bin/*; do
    reason=$(env -i PATH=/usr/bin:/bin WAYLAND_DISPLAY=quorlane-no-compositor "$program" 2>&1 >/dev/null) || true
    case "$reason" in
    *'cannot connect to Wayland compositor "quorlane-no-compositor"'*) ;;
    *) fail "${program#"$stage"} does not load its Wayland module: $reason" ;;
    esac
done

if [ "$failures" -ne 0 ]; then
    echo "installation: $failures check(s) failed"
    exit 1
fi
echo "installation: $(echo "$actual" | wc -l) files, all checks pass"
