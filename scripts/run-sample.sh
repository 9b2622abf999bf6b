#!/usr/bin/env bash
# The main job: builds vi36dova-cli and migrates the bundled sample 3.5
# installation (samples/tr35) into out/tr36, then shows what it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVI36_TESTS=OFF >/dev/null
cmake --build build/release --target vi36dova-cli qdbtool

dest=out/tr36
rm -rf "$dest"
mkdir -p out
status=0
build/release/src/cli/vi36dova-cli --password-file samples/tr35-password.txt samples/tr35 "$dest" || status=$?

echo
echo "Files written below $dest:"
(cd "$dest" && find . -type f | sort)
echo
echo "The converted inbox, as the database tool sees it:"
build/release/tools/qdbtool/qdbtool info "$dest/Mail/Work/Inbox.kmx" || true
echo
echo "vi36dova-cli exit status: $status"
# A mailbox that fails on purpose in the sample gives status 1; anything above is a fault.
[ "$status" -le 1 ]
