#!/usr/bin/env bash
# Compares the export table of libsarvels.so or sarvels.dll with the list of names
# the library promises (cmake/export_names.txt): no name missing, none extra.
set -euo pipefail
lib=$1
expected=$(dirname "$0")/../cmake/export_names.txt
case "$lib" in
  *.dll) actual=$(x86_64-w64-mingw32-objdump -p "$lib" |
                  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
                  sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p') ;;
  *)     actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}') ;;
esac
diff_out=$(diff <(grep -v '^#' "$expected" | grep -v '^$' | sort) <(printf '%s\n' "$actual" | grep -v '^$' | sort) || true)
if [ -n "$diff_out" ]; then
  echo "export table of $(basename "$lib") differs from cmake/export_names.txt (< missing, > extra):"
  echo "$diff_out"
  exit 1
fi
echo "exports of $(basename "$lib"): $(printf '%s\n' "$actual" | grep -c . || true) names, as listed"
