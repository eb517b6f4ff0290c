#!/bin/sh
# Makes the Debian package of a build tree with CPack and checks it: lintian
# reports no error and no warning; the control fields are filled in, with the
# dependencies dpkg-shlibdeps found; it holds exactly the listed files below
# /usr.
#   check_package.sh BUILD_DIR INSTALLED_FILES_LIST
set -eu
build=$1
list=$2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    echo "FAIL: cpack could not make the package"
    exit 1
fi
deb=$(find "$out" -maxdepth 1 -name '*.deb')

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

echo "lintian $(basename "$deb"):"
lintian --fail-on error,warning --info "$deb" 2>/dev/null || fail "lintian reports errors or warnings"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quorlane-demos ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[ "$(field Recommends)" = libdecor-0-plugin-1-cairo ] || fail "Recommends is '$(field Recommends)'"
field Maintainer | grep -q '^[^<]\+ <[^@>]\+@[^>]\+>$' || fail "Maintainer is '$(field Maintainer)'"
# What the programs link, as dpkg-shlibdeps names it.
for library in libc6 libstdc++6 libx11-6 libxrandr2 libgl1 libglu1-mesa libwayland-client0 libegl1 libdecor-0-0 \
    libxkbcommon0; do
    field Depends | tr ',|' '\n\n' | grep -q "^ *$library\( \|$\)" || fail "Depends lacks $library: $(field Depends)"
done

expected=$(sed 's/#.*//; /^[[:space:]]*$/d' "$list" | sort)
actual=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
if [ "$expected" != "$actual" ]; then
    fail "the package's files differ from $list:"
    printf '%s\n' "$actual"
fi

if [ "$failures" -ne 0 ]; then
    echo "package: $failures check(s) failed"
    exit 1
fi
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $(field Depends)"
