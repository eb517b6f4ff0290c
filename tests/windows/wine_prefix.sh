#!/bin/sh
# The private Wine prefix of one test run, for the ctest fixture "wine_prefix":
#   wine_prefix.sh create DIR   makes a new prefix in DIR (wineboot -i) and
#                               ends the processes that made it
#   wine_prefix.sh remove DIR   ends every process of the prefix and removes DIR
# Without wine, "create" fails under CI (CI=true) and is skipped (exit code 77)
# elsewhere, saying why either way.
set -eu
action=$1
prefix=$2

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No prompts to install .NET or the HTML engine, no menu entries in the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# wineserver -k ends the prefix's server and every process attached to it.
end_processes() {
    if [ -d "$prefix" ] && command -v wineserver >/dev/null 2>&1; then
        timeout 30 wineserver -k 2>/dev/null || true
    fi
}

case "$action" in
create)
    if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
        echo "wine is not installed: 'tools/install_dependencies.sh windows' installs it (tools/packages/windows)"
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
    end_processes
    rm -rf "$prefix"
    started=$(date +%s%N)
    timeout 120 wineboot -i
    # wineboot returns before the services it started have settled; -w waits for them.
    timeout 60 wineserver -w || true
    end_processes
    [ -f "$prefix/system.reg" ] || { echo "wineboot made no prefix in $prefix"; exit 1; }
    echo "Wine prefix made in $((($(date +%s%N) - started) / 1000000)) ms: $prefix"
    ;;
remove)
    end_processes
    rm -rf "$prefix"
    ;;
*)
    echo "usage: $0 create|remove DIR" >&2
    exit 2
    ;;
esac
