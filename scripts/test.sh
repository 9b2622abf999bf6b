#!/usr/bin/env bash
# Installs what is missing, builds everything with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (the fuzzers included) and
# runs every test: unit tests, end-to-end runs, GUI tests offscreen and a
# bounded run of each fuzzer. Then the Windows build of the core and its
# tests runs under Wine (scripts/test-windows.sh), whatever CTest found, and
# last the packages are built and checked (scripts/test-packages.sh). Ends
# with CTest's summary, the line "windows: N passed, N failed" and the line
# "packages: N passed, N failed"; exits non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export CC=clang CXX=clang++
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVI36_SANITIZE=ON -DVI36_FUZZ=ON -DVI36_GUI=ON -DVI36_TESTS=ON >/dev/null
cmake --build build/test
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
# As many tests at once as the machine has processors; the tests that must
# run alone say so (RUN_SERIAL, RESOURCE_LOCK).
(cd build/test && ctest --output-on-failure -j"$(nproc)") || status=$?
unset CC CXX
# The end-to-end comparison uses the Linux programs just built and tested.
VI36_HOST_BUILD=build/test bash scripts/test-windows.sh || status=1
bash scripts/test-packages.sh || status=1
exit "$status"
