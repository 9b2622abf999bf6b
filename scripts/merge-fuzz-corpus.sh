#!/usr/bin/env bash
# Adds to the repository's fuzz corpus (fuzz/corpus/<name>/) what the test
# runs of the fuzzers in a build folder found worth keeping, for a developer
# to look at and commit:
# - from each working corpus (<build>/fuzz/corpus/<name>/), the inputs that
#   reach code the kept ones do not, as libFuzzer's -merge=1 chooses them
#   (the fewest and smallest that add coverage);
# - each input that once made a fuzzer fail (<build>/fuzz/artifacts/<name>/)
#   and now passes, a fault since mended, so that the test run replays it
#   and the fault cannot come back unseen. One that still fails is named
#   and left where it is: mend the fault first.
# Usage: scripts/merge-fuzz-corpus.sh [BUILD_FOLDER] (default build/test, as
# scripts/test.sh makes it). Ends with how many files git sees added.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
if [ ! -d "$build/fuzz" ]; then
  echo "no fuzzers in $build (configure with -DVI36_FUZZ=ON and run the tests)" >&2
  exit 1
fi
still_failing=0
for fuzzer in "$build"/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  name=${name#fuzz_}
  kept=fuzz/corpus/$name
  work=$build/fuzz/corpus/$name
  artifacts=$build/fuzz/artifacts/$name
  mkdir -p "$kept"
  scratch=$(mktemp -d)
  before=$(find "$kept" -type f | wc -l)
  if [ -d "$work" ]; then
    "$fuzzer" -merge=1 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$scratch/" \
      "$kept" "$work" >"$scratch/merge.log" 2>&1 || {
      cat "$scratch/merge.log" >&2
      echo "$name: the merge failed" >&2
      exit 1
    }
  fi
  added=$(($(find "$kept" -type f | wc -l) - before))
  faults=0
  if [ -d "$artifacts" ]; then
    for input in "$artifacts"/*; do
      [ -f "$input" ] || continue
      if "$fuzzer" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$scratch/" "$input" \
        >/dev/null 2>&1; then
        sum=$(sha1sum "$input" | cut -d' ' -f1)
        cp "$input" "$kept/fault-$sum"
        rm -f "$input"
        faults=$((faults + 1))
      else
        echo "$name: $input still fails; not added" >&2
        still_failing=1
      fi
    done
  fi
  rm -rf "$scratch"
  echo "$name: $added inputs that add coverage, $faults mended faults"
done
echo "fuzz/corpus: $(git status --porcelain --untracked-files=all -- fuzz/corpus | wc -l) new files to commit"
exit "$still_failing"
