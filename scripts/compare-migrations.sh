#!/usr/bin/env bash
# Compares two destination folders written by migrations of the same source:
# the same files, byte for byte, except "Mailboxes.txt", whose paths are
# compared as a set of mailbox records with "\" read as "/" and everything up
# to "tr36/" removed, "vi36dova-converted-files.txt", whose paths are compared
# with "\" read as "/", "Migration report.txt", which each run writes with its
# own time and folders, and the mailbox
# files, whose items are compared through qdbtool with the message
# boundaries (which carry the time of day) masked.
# Usage: compare-migrations.sh QDBTOOL EXPECTED_FOLDER ACTUAL_FOLDER
set -euo pipefail
qdbtool=$1
expected=$2
actual=$3

list() { (cd "$1" && find . -type f | sort); }
if ! diff <(list "$expected") <(list "$actual"); then
  echo "compare-migrations: the folders hold different files" >&2
  exit 1
fi

mask_boundaries() { sed -E 's/!TR36_xMailBoundary[0-9]+_[0-9]+/!TR36_xMailBoundary#/g'; }
status=0
while read -r file; do
  a="$expected/$file"
  b="$actual/$file"
  case "$file" in
    */Mailboxes.txt)
      # Three lines per mailbox, in the order the folders were listed, which
      # is the file system's own: the records are compared as a set.
      normalise() {
        tr '\\' '/' <"$1" | sed -E 's#^([A-Za-z]:)?[^\r]*tr36/##' | paste - - - | sort
      }
      if ! diff <(normalise "$a") <(normalise "$b"); then
        echo "compare-migrations: $file differs" >&2
        status=1
      fi
      ;;
    */vi36dova-converted-files.txt)
      # A digest and a path below the destination a line, the path with the
      # separator of the system that wrote it.
      if ! diff <(tr '\\' '/' <"$a" | sort) <(tr '\\' '/' <"$b" | sort); then
        echo "compare-migrations: $file differs" >&2
        status=1
      fi
      ;;
    "./Migration report.txt")
      # Each run's own section: its time, front end and folders differ by
      # design. Both runs left one.
      if [ ! -s "$b" ]; then
        echo "compare-migrations: $file is empty" >&2
        status=1
      fi
      ;;
    *.kmx)
      if ! diff <("$qdbtool" list "$a" | cut -f1-2) <("$qdbtool" list "$b" | cut -f1-2) >/dev/null; then
        echo "compare-migrations: $file lists different keys" >&2
        status=1
        continue
      fi
      while IFS=$'\t' read -r _ key _; do
        if ! cmp -s <("$qdbtool" get "$a" "$key" | mask_boundaries) \
          <("$qdbtool" get "$b" "$key" | mask_boundaries); then
          echo "compare-migrations: item $key of $file differs" >&2
          status=1
        fi
      done < <("$qdbtool" list "$a")
      ;;
    *)
      if ! cmp -s "$a" "$b"; then
        echo "compare-migrations: $file differs" >&2
        status=1
      fi
      ;;
  esac
done < <(list "$expected")
exit $status
