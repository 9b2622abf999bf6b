#!/usr/bin/env bash
# Cross-builds the core, vi36dova-cli, qdbtool and the core's tests for 64-bit
# Windows with MinGW-w64 (statically linked) and runs them under Wine: every
# test program, then vi36dova-cli.exe on the bundled sample, whose output is
# compared with the Linux build's. Installs the cross compiler and Wine when
# they are missing. Run as root on Debian 12. Ends with one line
# "windows: N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh cmake ninja-build g++ g++-mingw-w64-x86-64-posix wine64 googletest libcli11-dev

build=build/windows
# VI36_HOST_BUILD names a Linux build folder that already holds vi36dova-cli
# and qdbtool (the test command passes its own); otherwise they are built here.
host=${VI36_HOST_BUILD:-build/windows-host}
jobs=${VI36_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVI36_GUI=OFF -DVI36_BENCH=OFF -DVI36_FUZZ=OFF \
  -DVI36_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
# The Linux programs the end-to-end run is compared with.
if [ -z "${VI36_HOST_BUILD:-}" ]; then
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVI36_GUI=OFF \
    -DVI36_TESTS=OFF -DVI36_BENCH=OFF -DVI36_FUZZ=OFF >/dev/null
  cmake --build "$host" -j "$jobs" --target vi36dova-cli qdbtool
fi

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo wineserver)
export WINEPREFIX="$root/$build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko prompts while the prefix is made; the locale is the
# English (United States) one, whose ANSI code page is Windows-1252.
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=en_US.UTF-8 LC_ALL=
unset DISPLAY
"$wine" wineboot --init >/dev/null 2>&1 || true
# Let the prefix finish setting itself up before the first test starts programs.
"$wineserver" -w || true

passed=0
failed=0
logs="$root/$build/test-logs"
mkdir -p "$logs"
# The tests find the sources and the build by their Linux paths, which Wine
# resolves on the drive of the working folder (Z:, the root of the Linux tree).
cd "$root/$build"
for program in tests/test_*.exe; do
  name=$(basename "$program" .exe)
  if timeout 900 "$wine" "$program" --gtest_brief=1 >"$logs/$name.log" 2>&1; then
    status=passed
    passed=$((passed + 1))
  else
    status=FAILED
    failed=$((failed + 1))
    cat "$logs/$name.log"
  fi
  # A program that crashed prints no summary; that must not end the script.
  summary=$(grep -E '^\[  (PASSED|FAILED)  \] [0-9]+ test|tests? ran' "$logs/$name.log" | tr '\n' ' ' || true)
  echo "$name: $status $summary"
done
cd "$root"

# End to end: the sample migrated by the Windows program and by the Linux one.
e2e="$build/e2e"
rm -rf "$e2e"
mkdir -p "$e2e/windows" "$e2e/linux"
cp -r samples "$e2e/windows/samples"
cp -r samples "$e2e/linux/samples"
cli_status=0
(cd "$e2e/windows" && timeout 600 "$wine" "$root/$build/src/cli/vi36dova-cli.exe" \
  --password-file samples/tr35-password.txt samples\\tr35 tr36 >out.txt 2>err.txt) ||
  cli_status=$?
linux_status=0
(cd "$e2e/linux" && "$root/$host/src/cli/vi36dova-cli" \
  --password-file samples/tr35-password.txt samples/tr35 tr36 >out.txt 2>err.txt) ||
  linux_status=$?
if bash "$root/scripts/compare-migrations.sh" "$root/$host/tools/qdbtool/qdbtool" \
  "$e2e/linux/tr36" "$e2e/windows/tr36" && [ "$cli_status" = "$linux_status" ]; then
  echo "vi36dova-cli.exe end to end: passed (exit status $cli_status, as on Linux)"
  passed=$((passed + 1))
else
  echo "vi36dova-cli.exe end to end: FAILED (exit status $cli_status, Linux $linux_status)"
  cat "$e2e/windows/err.txt"
  failed=$((failed + 1))
fi

# Ends this prefix's Wine server (it would linger a few seconds otherwise).
"$wineserver" -k 2>/dev/null || true
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
