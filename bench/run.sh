#!/bin/sh
# Builds the project in Release (in build-bench/) and runs the whole benchmark
# on a private 800x600 Xvfb: both demos against their bare Xlib + GLX
# references, and the layer's message calls. Prints the table of figures and
# goals and writes it to build-bench/bench-results.md. About 20 minutes.
# With --wayland, the same on a private headless Weston against bare
# wayland-client + EGL references, without the X11-only figures; the table
# goes to build-bench/bench-results-wayland.md. With --wayland
# --framed-references, against the same references framed by libdecor, as the
# demos' windows are; the table goes to bench-results-wayland-framed.md.
#   bench/run.sh [--wayland [--framed-references]] [--rounds N] [--startup-rounds N] [--only picture,startup,fps,allocations,instructions,layer]
set -eu
cd "$(dirname "$0")/.."

wayland=
framed=
if [ "${1:-}" = --wayland ]; then
    wayland=--wayland
    shift
    if [ "${1:-}" = --framed-references ]; then
        framed=--framed-references
        shift
    fi
fi

tools/install_dependencies.sh build run headless bench

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUORLANE_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target bench_harness >/dev/null

if [ -n "$wayland" ]; then
    work="$PWD/build-bench/bench-work-wayland${framed:+-framed}"
    results="build-bench/bench-results-wayland${framed:+-framed}.md"
    mkdir -p "$work"
    . bench/private_weston.sh
    trap 'stop_private_weston' EXIT INT TERM
    start_private_weston 800 600 "$work/weston.log"
else
    work="$PWD/build-bench/bench-work"
    results="build-bench/bench-results.md"
    mkdir -p "$work"
    . tools/private_xvfb.sh
    start_private_xvfb 800x600x24 "$work/xvfb.log"
    trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT INT TERM
fi
# Mesa keeps its compiled shaders here rather than in the user's cache: every
# run of the bench starts from an empty cache, which its first runs (the
# picture checks) fill before anything is measured.
MESA_SHADER_CACHE_DIR="$work/mesa-shader-cache"
rm -rf "$MESA_SHADER_CACHE_DIR"
export MESA_SHADER_CACHE_DIR

# What renders, and the state of the sources measured, for the table's heading.
if [ -n "$wayland" ]; then
    # The compositor renders with the same llvmpipe as its clients.
    BENCH_RENDERER="Weston $(weston --version 2>/dev/null | sed 's/^weston //'), $(sed -n 's/.*GL renderer: *//p' "$work/weston.log" | head -n1)"
else
    BENCH_RENDERER=$(glxinfo -B 2>/dev/null | sed -n 's/^OpenGL renderer string: //p; s/^OpenGL version string: .*\(Mesa [0-9.]*\).*/\1/p' | tr '\n' ' ' | sed 's/ $//')
fi
export BENCH_RENDERER
if commit=$(git rev-parse --short HEAD 2>/dev/null); then
    if [ -n "$(git status --porcelain -- win32 glwindow primitives cubes bench 2>/dev/null)" ]; then
        commit="$commit with uncommitted changes"
    fi
    BENCH_SOURCES="commit $commit"
    export BENCH_SOURCES
fi

build-bench/bench_harness $wayland $framed --work-dir "$work" --output "$results" "$@"
