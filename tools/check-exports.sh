#!/usr/bin/env bash
# Compares the export table of libsarvels.so or sarvels.dll with the list of names
# the library promises (cmake/export_names.txt): no name missing, none extra, 75
# Sarvel_ and 87 vrk_ names. The Sarvel_ names of the list are also those the public
# C header declares.
set -euo pipefail
lib=$1
root=$(dirname "$0")/..
expected=$root/cmake/export_names.txt
header=$root/src/api/sarvel_api.h
case "$lib" in
  *.dll) actual=$(x86_64-w64-mingw32-objdump -p "$lib" |
                  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
                  sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p') ;;
  *)     actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}') ;;
esac
listed=$(grep -v '^#' "$expected" | grep -v '^$' | sort)
status=0
diff_out=$(diff <(printf '%s\n' "$listed") <(printf '%s\n' "$actual" | grep -v '^$' | sort) || true)
if [ -n "$diff_out" ]; then
  echo "export table of $(basename "$lib") differs from cmake/export_names.txt (< missing, > extra):"
  echo "$diff_out"
  status=1
fi
declared=$(sed -n 's/^SARVEL_API .*\(Sarvel_[A-Za-z0-9_]*\)(.*/\1/p' "$header" | sort)
header_diff=$(diff <(printf '%s\n' "$listed" | grep '^Sarvel_') <(printf '%s\n' "$declared") || true)
if [ -n "$header_diff" ]; then
  echo "src/api/sarvel_api.h differs from cmake/export_names.txt (< not declared, > not listed):"
  echo "$header_diff"
  status=1
fi
for prefix_count in Sarvel_:75 vrk_:87; do
  prefix=${prefix_count%%:*} want=${prefix_count##*:}
  have=$(printf '%s\n' "$listed" | grep -c "^$prefix" || true)
  if [ "$have" != "$want" ]; then
    echo "cmake/export_names.txt lists $have names with prefix $prefix, the interface has $want"
    status=1
  fi
done
((status == 0)) && echo "exports of $(basename "$lib"): $(printf '%s\n' "$actual" | grep -c . || true) names, as listed"
exit $status
