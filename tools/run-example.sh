#!/usr/bin/env bash
# Builds the library with its example host and evaluates one height image through
# the Sarvel_ interface: the built-in synthetic edge, or the arguments given (see
# `tools/run-example.sh --help`). Installs the Debian packages it needs when they
# are missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SARVELS_BUILD_DIR:-$root/build}/run

packages=(cmake ninja-build g++)
commands=(cmake:cmake ninja:ninja-build g++:g++)
source "$root/tools/require-commands.sh"
install_packages "${packages[@]}"
require_commands "${commands[@]}"

cmake -S "$root" -B "$build" -G Ninja -DSARVELS_TESTS=OFF >/dev/null
cmake --build "$build" --target sarvels_evaluate >/dev/null
exec "$build/sarvels_evaluate" "$@"
