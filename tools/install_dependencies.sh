#!/bin/sh
# Installs the Debian packages that the given roles need and the machine lacks:
#   tools/install_dependencies.sh ROLE...
# Each role's packages are listed in tools/packages/ROLE, one a line ("#"
# starts a comment). A package named NAME:i386 needs the i386 architecture,
# which is added first when dpkg does not have it yet. Nothing runs, and no
# privileges are asked for, when no package is missing; otherwise apt-get
# updates its lists and installs the missing ones, through sudo unless root.
set -eu
lists="$(cd "$(dirname "$0")" && pwd)/packages"

if [ $# -eq 0 ]; then
    echo "usage: $0 ROLE... (roles: $(ls "$lists" | paste -sd ' '))" >&2
    exit 2
fi

wanted=""
for role in "$@"; do
    if [ ! -f "$lists/$role" ]; then
        echo "$0: no role '$role' (roles: $(ls "$lists" | paste -sd ' '))" >&2
        exit 2
    fi
    wanted="$wanted $(sed 's/#.*//' "$lists/$role")"
done

missing=""
for package in $(echo "$wanted" | tr -s ' \t\n' '\n' | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -n "$missing" ] || exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
case "$missing " in
*:i386\ *)
    if [ "$(dpkg --print-architecture)" != i386 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    ;;
esac
$sudo apt-get update -q
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
