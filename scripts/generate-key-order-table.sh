#!/usr/bin/env bash
# Writes src/platform/KeyOrderTable.cpp, the weights behind the Windows key
# order that the builds for other systems compare keys with: cross-builds
# tools/key-order-table with MinGW-w64 and runs it under Wine for English
# (United States), whose sort keys it reads. Run after a change of the
# comparison's model or of the Wine the table should match; the Windows
# stage of the tests (scripts/test-windows.sh) checks the committed table
# against the system's comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh cmake ninja-build g++-mingw-w64-x86-64-posix wine64

build=build/windows
jobs=${VI36_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVI36_GUI=OFF -DVI36_BENCH=OFF -DVI36_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target key-order-table

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
export WINEPREFIX="$root/$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The English (United States) locale, the one the table is made for.
export LANG=en_US.UTF-8 LC_ALL=
"$wine" wineboot --init >/dev/null 2>&1 || true

table=src/platform/KeyOrderTable.cpp
"$wine" "$build/tools/key-order-table/key-order-table.exe" >"$table.new"
mv "$table.new" "$table"
echo "wrote $table"
