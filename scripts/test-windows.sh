#!/usr/bin/env bash
# Cross-builds the core, vi36dova-cli, qdbtool, the program with windows
# vi36dova.exe and the tests for 64-bit Windows with MinGW-w64 (statically
# linked) and runs them under Wine on a virtual X display: every test
# program, then vi36dova-cli.exe on the bundled sample, whose output is
# compared with the Linux build's, as is the output of the sample's run
# through vi36dova.exe's windows (made by test_win32); each build's qdbtool
# verifies the other's files. Pictures of the windows land in
# build/windows/screenshots. Installs the cross compiler, Wine and the X
# server when they are missing. Run as root on Debian 12.
# Ends with one line "windows: N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh cmake ninja-build g++ g++-mingw-w64-x86-64-posix wine64 googletest libcli11-dev \
  xvfb xauth fonts-wine

build=build/windows
# VI36_HOST_BUILD names a Linux build folder that already holds vi36dova-cli
# and qdbtool (the test command passes its own); otherwise they are built here.
host=${VI36_HOST_BUILD:-build/windows-host}
# Jobs for the builds: the processors, or VI36_JOBS on a shared machine.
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
# The windows appear on a virtual X display of their own, ended with the script.
xvfb_display=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$xvfb_display" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$xvfb_display"' EXIT
for _ in $(seq 100); do [ -s "$xvfb_display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$xvfb_display")"
"$wine" wineboot --init >/dev/null 2>&1 || true
# Wine draws the windows' title bars itself (there is no window manager).
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 || true
# Let the prefix finish setting itself up before the first test starts programs.
"$wineserver" -w || true
# One Wine server for the whole stage, kept until its end: a server that
# ends a moment after its last program can meet the next program's start,
# which then fails with "recvmsg: Connection reset by peer" (seen once in
# the key-order step, its first put lost).
"$wineserver" -p </dev/null >/dev/null 2>&1
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$xvfb_display"; "$wineserver" -k 2>/dev/null || true' EXIT
# test_win32 leaves its run of the sample here and its pictures of the windows.
export VI36_GUI_RUN_FOLDER="$root/$build/e2e-gui"
export VI36_SCREENSHOT_FOLDER="$root/$build/screenshots"
rm -rf "$VI36_GUI_RUN_FOLDER" "$VI36_SCREENSHOT_FOLDER"
mkdir -p "$VI36_SCREENSHOT_FOLDER"

passed=0
failed=0
logs="$root/$build/test-logs"
mkdir -p "$logs"
# The test programs one after another. Run through CTest several at once
# under one Wine prefix, a program ended at once with no output in one stage
# of ten here, and in most stages the program that happened to start Wine's
# own background processes was reported ended only with the last one (those
# processes held its output open). The tests find the sources and the build
# by their Linux paths, which Wine resolves on the drive of the working
# folder (Z:, the root of the Linux tree).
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

# The sample's run through the windows (test_win32) against the Linux command line's.
if [ -d "$VI36_GUI_RUN_FOLDER/tr36" ] && bash "$root/scripts/compare-migrations.sh" \
  "$root/$host/tools/qdbtool/qdbtool" "$e2e/linux/tr36" "$VI36_GUI_RUN_FOLDER/tr36"; then
  echo "vi36dova.exe end to end: passed (the windows' run equals the command line's)"
  passed=$((passed + 1))
else
  echo "vi36dova.exe end to end: FAILED (see test_win32's log)"
  failed=$((failed + 1))
fi
# One key order: keys holding the characters Windows' word sort passes over
# or weighs apart, put by each build's qdbtool, are listed in the same order
# and verified by the other build's qdbtool; so are the migrations' mailboxes.
order="$root/$build/key-order"
rm -rf "$order"
mkdir -p "$order"
linux_qdbtool="$root/$host/tools/qdbtool/qdbtool"
windows_qdbtool="$root/$build/tools/qdbtool/qdbtool.exe"
order_status=0
for key in ab a-b a_b "a'b" -ab Ab-c co-op coop "it's" its itself 1-0 10 9 _x "a b" "a~b"; do
  printf '%s' "$key" | "$linux_qdbtool" put "$order/linux.kmx" -- "$key" || order_status=1
  (cd "$order" && printf '%s' "$key" | "$wine" "$windows_qdbtool" put windows.kmx -- "$key") ||
    order_status=1
done
keys_of() { cut -f2 | tr -d '\r'; }
if ! diff <("$linux_qdbtool" list "$order/linux.kmx" | keys_of) \
  <(cd "$order" && "$wine" "$windows_qdbtool" list windows.kmx | keys_of); then
  echo "qdbtool: the builds list the keys in different orders"
  order_status=1
fi
"$linux_qdbtool" verify "$order/windows.kmx" || order_status=1
(cd "$order" && "$wine" "$windows_qdbtool" verify linux.kmx) || order_status=1
while read -r mailbox; do
  "$linux_qdbtool" verify "$mailbox" >/dev/null || order_status=1
done < <(find "$e2e/windows/tr36" -name '*.kmx')
while read -r mailbox; do
  (cd "$(dirname "$mailbox")" && "$wine" "$windows_qdbtool" verify "$(basename "$mailbox")" \
    >/dev/null) || order_status=1
done < <(find "$e2e/linux/tr36" -name '*.kmx')
if [ "$order_status" = 0 ]; then
  echo "key order across the builds: passed (each qdbtool verifies the other's files)"
  passed=$((passed + 1))
else
  echo "key order across the builds: FAILED"
  failed=$((failed + 1))
fi
# The pictures as PNG files where ImageMagick is at hand.
if command -v convert >/dev/null; then
  for picture in "$VI36_SCREENSHOT_FOLDER"/*.bmp; do
    [ -e "$picture" ] && convert "$picture" "${picture%.bmp}.png" && rm -f "$picture"
  done
fi

# Ends this prefix's Wine server (it would linger a few seconds otherwise).
"$wineserver" -k 2>/dev/null || true
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
