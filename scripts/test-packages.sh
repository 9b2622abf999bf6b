#!/usr/bin/env bash
# Builds the packages (scripts/package.sh) and checks them as a user gets
# them: the zip's contents and size, that its programs are stripped, carry
# their version resource and manifest and import no DLL beyond Windows' own,
# and that they run from an unpacked copy under Wine (--version, and a
# migration of the sample equal to the Linux one); the .deb's fields and
# contents, lintian without errors, and its programs run from a copy unpacked
# with dpkg-deb -x (never installed on this machine). Installs what is
# missing. Run as root on Debian 12. Ends with one line
# "packages: N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh lintian unzip wine64 binutils-mingw-w64-x86-64

work=$root/build/package-test
rm -rf "$work"
mkdir -p "$work/logs"
passed=0
failed=0

# check NAME COMMAND...: runs one check, its output kept in a log that is
# shown when it fails.
check() {
  local name=$1
  shift
  local log="$work/logs/${name//[^A-Za-z0-9._-]/_}.log"
  if "$@" >"$log" 2>&1; then
    echo "$name: passed"
    passed=$((passed + 1))
  else
    echo "$name: FAILED"
    sed 's/^/    /' "$log"
    failed=$((failed + 1))
  fi
}

if ! timeout 3600 bash scripts/package.sh >"$work/logs/package.log" 2>&1; then
  echo "package.sh: FAILED"
  tail -n 40 "$work/logs/package.log"
  echo "packages: 0 passed, 1 failed"
  exit 1
fi
echo "package.sh: passed"
passed=$((passed + 1))

version=$(build/package-linux/src/cli/vi36dova-cli --version)
version=${version#vi36dova-cli }
zip=dist/vi36dova-$version-win64.zip
deb=dist/vi36dova_${version}_amd64.deb
folder=vi36dova-$version-win64
objdump=x86_64-w64-mingw32-objdump
mib=$((1024 * 1024))

# The Windows programs the zip must hold: the desktop one once it is built.
# The console programs print "<name> <version>" for --version; the desktop
# program carries its version in its version resource, checked below, and
# its windows are driven by the Windows test stage.
programs=(qdbtool vi36dova-cli)
if [ -n "$(find build/package-windows -name vi36dova.exe -not -path '*/cpack/*' -print -quit)" ]; then
  programs+=(vi36dova)
fi

zip_contents() {
  local expected actual
  expected=$( (echo "$folder/README.txt"; printf "$folder/%s.exe\n" "${programs[@]}") | sort)
  actual=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
  echo "expected:"; echo "$expected"; echo "in $zip:"; echo "$actual"
  [ "$expected" = "$actual" ]
}
check "zip holds ${programs[*]} and README.txt" zip_contents

at_most() { # FILE BYTES
  local size
  size=$(stat -c %s "$1")
  echo "$1: $size bytes ($((size * 100 / mib)) hundredths of a MiB), limit $2"
  [ "$size" -le "$2" ]
}
check "zip at most 6 MiB" at_most "$zip" $((6 * mib))

unzip -q "$zip" -d "$work/zip"
unpacked=$work/zip/$folder

# Windows' own DLLs (and the API sets that stand for them).
system_dll() {
  case "${1,,}" in
    kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | comdlg32.dll | shell32.dll | \
      shlwapi.dll | ole32.dll | oleaut32.dll | advapi32.dll | msvcrt.dll | ucrtbase.dll | \
      uxtheme.dll | dwmapi.dll | shcore.dll | version.dll | bcrypt.dll | ws2_32.dll | \
      imm32.dll | winmm.dll | api-ms-win-*.dll) return 0 ;;
    *) return 1 ;;
  esac
}
system_dlls_only() { # EXE
  local dlls dll status=0
  dlls=$("$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p')
  echo "$1 imports:"; echo "$dlls"
  [ -n "$dlls" ] || return 1
  while read -r dll; do
    system_dll "$dll" || { echo "not a Windows DLL: $dll"; status=1; }
  done <<<"$dlls"
  return "$status"
}
stripped() { # EXE
  "$objdump" -h "$1" | grep -E '\.debug|\.stab' && return 1
  [ -z "$(x86_64-w64-mingw32-nm "$1" 2>/dev/null)" ]
}
# The version resource and the manifest, read back from the program's
# resource section by the resource compiler.
resources() { # EXE NAME
  local rc="$work/$2.rc"
  x86_64-w64-mingw32-windres -J coff -O rc -i "$1" -o "$rc"
  grep -E 'FILEVERSION|"(FileVersion|ProductVersion|OriginalFilename)"' "$rc"
  grep -Eq "FILEVERSION ${version//./, }(, 0)*\$" "$rc" &&
    grep -q "VALUE \"FileVersion\", \"$version\"" "$rc" &&
    grep -q "VALUE \"OriginalFilename\", \"$2.exe\"" "$rc" &&
    grep -q '^1 24' "$rc" &&
    # The manifest is written out as a string of its bytes: it is looked
    # for in the program itself.
    grep -q 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$1" &&
    grep -q 'PerMonitorV2' "$1"
}
for program in "${programs[@]}"; do
  exe=$unpacked/$program.exe
  check "$program.exe imports only Windows DLLs" system_dlls_only "$exe"
  check "$program.exe stripped" stripped "$exe"
  check "$program.exe version resource and manifest" resources "$exe" "$program"
done
if [[ " ${programs[*]} " == *" vi36dova "* ]]; then
  check "vi36dova.exe at most 3 MiB" at_most "$unpacked/vi36dova.exe" $((3 * mib))
fi

# The .deb: its fields, its files, lintian, and its programs run unpacked.
deb_fields() {
  dpkg-deb -f "$deb" Package Version Architecture Depends
  [ "$(dpkg-deb -f "$deb" Package)" = vi36dova ] &&
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] &&
    [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] &&
    dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>=' &&
    dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6'
}
check "deb fields and computed dependencies" deb_fields

deb_files() {
  local listing missing=0 path
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for path in usr/bin/vi36dova usr/bin/vi36dova-cli usr/bin/qdbtool \
    usr/share/applications/vi36dova.desktop usr/share/icons/hicolor/32x32/apps/vi36dova.png \
    usr/share/man/man1/vi36dova-cli.1.gz usr/share/man/man1/qdbtool.1.gz \
    usr/share/doc/vi36dova/copyright; do
    grep -qx "./$path" <<<"$listing" || { echo "missing: $path"; missing=1; }
  done
  return "$missing"
}
check "deb holds the programs, desktop entry, icon and manual pages" deb_files

# Both packages carry the licence of LICENSE: the permission notice word for
# word (the .deb's copyright file indents it as its format asks).
licence_in_packages() {
  local notice
  notice=$(sed -n '/^Permission is hereby granted/,$p' LICENSE | tr -s ' \n' ' ')
  unzip -p "$zip" "$folder/README.txt" | tr -d '\r' | grep -q 'released under the MIT licence' || return 1
  unzip -p "$zip" "$folder/README.txt" | tr -d '\r' | tr -s ' \n' ' ' | grep -qF "$notice" || return 1
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vi36dova/copyright >"$work/copyright"
  grep -qx 'License: Expat' "$work/copyright" || return 1
  sed 's/^ \.$//; s/^ //' "$work/copyright" | tr -s ' \n' ' ' | grep -qF "$notice"
}
check "zip and deb carry the MIT licence of LICENSE" licence_in_packages

no_lintian_errors() {
  # Lintian warns that it runs as root; that is no finding about the package.
  timeout 600 lintian --fail-on error "$deb"
}
check "lintian reports no errors" no_lintian_errors

dpkg-deb -x "$deb" "$work/deb"
prints_version() { # PROGRAM NAME [RUNNER]
  local out
  out=$(timeout 120 ${3:-} "$1" --version | tr -d '\r')
  echo "$out"
  [ "$out" = "$2 $version" ]
}
manual_pages() {
  local page
  for page in vi36dova-cli qdbtool; do
    zcat "$work/deb/usr/share/man/man1/$page.1.gz" | grep -A1 '^\.SH NAME' | grep -q "^$page " || return 1
  done
}
desktop_program_starts() {
  # Kept running for three seconds on Qt's offscreen platform: its libraries
  # and plugins were found and the window came up.
  local status=0
  QT_QPA_PLATFORM=offscreen timeout 3 "$work/deb/usr/bin/vi36dova" || status=$?
  echo "exit status $status (124: still running when stopped)"
  [ "$status" = 124 ]
}
check "deb vi36dova-cli --version" prints_version "$work/deb/usr/bin/vi36dova-cli" vi36dova-cli
check "deb qdbtool --version" prints_version "$work/deb/usr/bin/qdbtool" qdbtool
check "deb manual pages name their programs" manual_pages
check "deb vi36dova starts" desktop_program_starts

# The zip's programs under Wine, from the unpacked copy.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo wineserver)
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=en_US.UTF-8 LC_ALL=
unset DISPLAY
timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || true
timeout 120 "$wineserver" -w || true
for program in qdbtool vi36dova-cli; do
  check "zip $program.exe --version under Wine" prints_version "$unpacked/$program.exe" "$program" "$wine"
done

# The sample migrated by the unpacked vi36dova-cli.exe and by the .deb's
# vi36dova-cli; the same files and the same exit status.
migrations_agree() {
  local e2e=$work/e2e windows_status=0 linux_status=0
  mkdir -p "$e2e/windows" "$e2e/linux"
  cp -r samples "$e2e/windows/samples"
  cp -r samples "$e2e/linux/samples"
  (cd "$e2e/windows" && timeout 600 "$wine" "$unpacked/vi36dova-cli.exe" \
    --password-file samples/tr35-password.txt samples\\tr35 tr36 >out.txt 2>err.txt) ||
    windows_status=$?
  (cd "$e2e/linux" && timeout 600 "$work/deb/usr/bin/vi36dova-cli" \
    --password-file samples/tr35-password.txt samples/tr35 tr36 >out.txt 2>err.txt) ||
    linux_status=$?
  echo "exit status: Windows $windows_status, Linux $linux_status"
  cat "$e2e/windows/err.txt"
  [ "$windows_status" = "$linux_status" ] &&
    bash scripts/compare-migrations.sh "$work/deb/usr/bin/qdbtool" "$e2e/linux/tr36" "$e2e/windows/tr36"
}
check "zip vi36dova-cli.exe migrates the sample as the deb's vi36dova-cli" migrations_agree

"$wineserver" -k 2>/dev/null || true
echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
