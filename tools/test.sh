#!/bin/sh
# Installs what is missing, builds, and runs every test: the Windows cross
# build and its inspection, the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), the Debian package installed and
# removed once, then the whole suite of the normal build, whose summary comes
# last; its "windows" tests run the cross-built programs under Wine and its
# "wayland" tests run the demos on a private headless Weston. Any failure
# fails the run; under CI (CI=true) so does any part that cannot run here.
set -eu
cd "$(dirname "$0")/.."
tools/install_dependencies.sh build run headless package test bench cross windows
tools/build.sh
status=0
tools/cross_build.sh || status=1
tools/sanitizer_tests.sh || status=1
tests/install/install_remove_test.sh build || status=1
cd build
ctest --output-on-failure --timeout 300 -j 2 || status=1
exit $status
