#!/usr/bin/env bash
# Builds the two packages a user downloads and writes them to dist/:
#   dist/vi36dova-<version>-win64.zip   the Windows programs (MinGW-w64,
#                                       static, stripped) and README.txt
#   dist/vi36dova_<version>_amd64.deb   the Linux programs, the desktop entry
#                                       and the manual pages, made by CPack
# <version> is the one the programs print for --version. Release builds go to
# build/package-linux and build/package-windows, which later runs reuse.
# Installs what is missing. Run as root on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh cmake ninja-build g++ pkg-config qt6-base-dev libcli11-dev \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 help2man dpkg-dev file

jobs=${VI36_JOBS:-$(nproc)}
linux=build/package-linux
windows=build/package-windows
options=(-DCMAKE_BUILD_TYPE=Release -DVI36_TESTS=OFF -DVI36_BENCH=OFF -DVI36_FUZZ=OFF)

cmake -S . -B "$linux" -G Ninja "${options[@]}" -DVI36_GUI=ON -DVI36_MAN_PAGES=ON >/dev/null
cmake --build "$linux" -j "$jobs"
cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  "${options[@]}" -DVI36_GUI=OFF >/dev/null
cmake --build "$windows" -j "$jobs"

version=$("$linux/src/cli/vi36dova-cli" --version)
version=${version#vi36dova-cli }
echo "Version: $version"

mkdir -p dist
rm -f dist/vi36dova-*-win64.zip dist/vi36dova_*_amd64.deb
(cd "$linux" && cpack -G DEB -B "$root/$linux/cpack" >/dev/null)
(cd "$windows" && cpack -G ZIP -B "$root/$windows/cpack" >/dev/null)
cp "$linux/cpack/vi36dova_${version}_amd64.deb" dist/
cp "$windows/cpack/vi36dova-${version}-win64.zip" dist/
ls -l "dist/vi36dova_${version}_amd64.deb" "dist/vi36dova-${version}-win64.zip"
