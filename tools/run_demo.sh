#!/bin/sh
# Installs what is missing, builds the two programs, and runs one demo:
#   tools/run_demo.sh [primitives_demo|cubes_demo]
# With a display, the demo opens its window there. Without one, it runs on a
# private virtual display: a PNG screenshot of its window is saved, Escape
# ends it, and the screenshot's path and the exit code are printed. Either
# way the command exits with the demo's exit code.
# Only the packages of the build and run roles are needed (and those of the
# headless role without a display); with all of them present nothing asks
# for privileges. Neither the tests nor the benchmark are built.
set -eu
cd "$(dirname "$0")/.."
demo="${1:-primitives_demo}"
case "$demo" in
primitives_demo | cubes_demo) ;;
*) echo "usage: $0 [primitives_demo|cubes_demo]" >&2; exit 2 ;;
esac

display_answers() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# Whether the display answers is known only once xdpyinfo is there; a
# DISPLAY that turns out dead adds the headless role afterwards.
if [ -n "${DISPLAY:-}" ] && { ! command -v xdpyinfo >/dev/null 2>&1 || display_answers; }; then
    tools/install_dependencies.sh build run
else
    tools/install_dependencies.sh build run headless
fi
display_answers || tools/install_dependencies.sh headless

# A build tree that already exists (tools/test.sh makes one with the tests)
# is reused as it is configured; only the two programs are brought up to date.
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQUORLANE_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build -j "$(nproc)" --target primitives_demo cubes_demo >/dev/null
program="$PWD/build/$demo"

if display_answers; then
    exec "$program"
fi

exec tools/run_headless.sh "$program" "$PWD/build/screenshots/$demo.png"
