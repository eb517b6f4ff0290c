#!/bin/sh
# Configures and builds everything in build/: the two programs, the tests and
# the benchmark, in RelWithDebInfo unless BUILD_TYPE names another build type.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DBUILD_TESTING=ON -DQUORLANE_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"
