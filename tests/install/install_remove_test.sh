#!/bin/sh
# Installs the Debian package of a build tree with apt-get, as a user would,
# and checks that both programs run from PATH (on a private virtual display,
# ended with Escape), that their desktop entries, icons and manual pages are
# where menus and man look for them; then removes it and checks that nothing
# of it is left. Changes the machine, so it needs root and a machine where
# the package is not installed already; under CI (CI=true) a run that cannot
# happen fails.
#   install_remove_test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tools="$here/../../tools"
package=quorlane-demos

not_run() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: package install test cannot run: $1"
        exit 1
    fi
    echo "SKIPPED: package install test: $1"
    exit 0
}
installed() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; }

[ "$(id -u)" -eq 0 ] || not_run "installing a package needs root"
! installed || not_run "$package is installed on this machine already, and the test would remove it"

work=$(mktemp -d)
trap 'if installed; then apt-get remove -y -q "$package" >/dev/null 2>&1 || true; fi; rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack could not make the package"; exit 1; }
deb=$(find "$work" -maxdepth 1 -name '*.deb')

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

started=$(date +%s)
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: apt-get cannot install $deb"; exit 1; }
echo "installed $(basename "$deb") in $(($(date +%s) - started)) s"
files=$(dpkg-query -L "$package" | while read -r path; do [ -d "$path" ] || echo "$path"; done)

for program in primitives_demo cubes_demo; do
    [ "$(env -i PATH=/usr/local/bin:/usr/bin:/bin sh -c "command -v $program")" = "/usr/bin/$program" ] ||
        fail "$program is not found on PATH"
    status=0
    env -i PATH=/usr/local/bin:/usr/bin:/bin "$tools/run_headless.sh" "$program" "$work/$program.png" >/dev/null || status=$?
    [ "$status" -eq 0 ] || fail "$program from PATH ended with exit code $status"
    [ -s "$work/$program.png" ] || fail "$program from PATH left no screenshot"

    # Menus read the desktop entries in the applications folder of the data
    # directories (/usr/share by default), and their icons from the hicolor theme.
    entry=/usr/share/applications/$program.desktop
    if [ -f "$entry" ]; then
        desktop-file-validate "$entry" || fail "$entry does not validate"
        ! grep -q '^\(NoDisplay\|Hidden\)=true' "$entry" || fail "$entry is hidden from menus"
        [ -f "/usr/share/icons/hicolor/48x48/apps/$(sed -n 's/^Icon=//p' "$entry").png" ] ||
            fail "$entry shows an icon that is not installed"
    else
        fail "$entry is not installed"
    fi
    [ "$(man -w "$program" 2>/dev/null)" = "/usr/share/man/man6/$program.6.gz" ] || fail "man does not find $program(6)"
done

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q "$package" >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log"; fail "apt-get cannot remove $package"; }
! installed || fail "$package is still installed"
for path in $files; do
    [ ! -e "$path" ] || fail "$path is left after removal"
done

if [ "$failures" -ne 0 ]; then
    echo "package install test: $failures check(s) failed"
    exit 1
fi
echo "package install test: $(echo "$files" | wc -l) files installed, both programs ran from PATH, all gone after removal"
