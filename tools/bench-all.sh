#!/usr/bin/env bash
# Builds the Google Benchmark programs of bench/ and runs each of them. Installs the
# Debian packages it needs when they are missing. Extra arguments go to every
# program (for example --benchmark_filter=Transform).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SARVELS_BUILD_DIR:-$root/build}/bench

packages=(cmake ninja-build g++ libbenchmark-dev)
commands=(cmake:cmake ninja:ninja-build g++:g++)
source "$root/tools/require-commands.sh"
install_packages "${packages[@]}"
require_commands "${commands[@]}"

cmake -S "$root" -B "$build" -G Ninja -DSARVELS_BENCH=ON -DSARVELS_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
programs=("$build"/bench/*_bench)
[ -x "${programs[0]}" ] || { echo "no benchmark program was built in $build/bench" >&2; exit 1; }
for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  "$program" "$@"
done
