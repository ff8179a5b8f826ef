#!/usr/bin/env bash
# Builds the library and runs every test suite: native, under AddressSanitizer and
# UndefinedBehaviorSanitizer, the libFuzzer targets for a bounded time (clang; set
# SARVELS_FUZZ_SECONDS, default 60 per target), and the Windows build under Wine.
# Installs the Debian packages it needs when they are missing. Exits non-zero when
# any suite fails.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SARVELS_BUILD_DIR:-$root/build}
jobs=$(nproc)

# The Debian packages of every command this script runs and of the libraries the
# builds need. The Wine commands come from "wine"; "wine64" holds the 64-bit loader.
packages=(cmake ninja-build g++ binutils clang libclang-rt-14-dev googletest libgtest-dev
          libbenchmark-dev g++-mingw-w64-x86-64-posix mingw-w64 binutils-mingw-w64-x86-64
          wine wine64 libtsan2)
commands=(cmake:cmake ctest:cmake ninja:ninja-build g++:g++ nm:binutils clang++:clang
          x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
          x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64
          wine:wine wineboot:wine wineserver:wine)
source "$root/tools/require-commands.sh"
install_packages "${packages[@]}"
require_commands "${commands[@]}"

failed=()

configure_and_build() {  # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DSARVELS_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_ctest() {  # name, dir
  echo "== suite $1"
  if ! ctest --test-dir "$2" --output-on-failure --no-tests=error -j "$jobs"; then failed+=("$1"); fi
}

echo "== building native"
configure_and_build "$build/native" -DSARVELS_BENCH=ON
run_ctest native "$build/native"
"$root/tools/check-exports.sh" "$build/native/libsarvels.so" || failed+=(exports-linux)

echo "== building with sanitizers"
configure_and_build "$build/sanitize" -DSARVELS_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run_ctest sanitize "$build/sanitize"

echo "== building with ThreadSanitizer"
# The engine's test program holds the tests in which a second thread calls the
# exports that may run during a step (user break, busy, the readers of what a step
# writes). Only that program is built; it runs whole, in one process, and any report
# of ThreadSanitizer fails the suite.
tsan=$build/tsan
cmake -S "$root" -B "$tsan" -G Ninja -DSARVELS_WERROR=ON -DSARVELS_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tsan" -j "$jobs" --target test_engine
echo "== suite tsan"
if ! (cd "$tsan/tests" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./test_engine --gtest_brief=1); then
  failed+=(tsan)
fi

echo "== building fuzz targets"
fuzz=$build/fuzz
# target:kind; the kind names the seed and corpus folders. The INI targets share a
# dictionary of the files' tokens.
fuzz_targets=(radius_load_fuzz:load radius_buffer_fuzz:buffer profile_document_fuzz:profile
              program_file_fuzz:program fixed_parameter_fuzz:fixed)
fuzz_seeders=(radius_fuzz_seeds profile_fuzz_seeds)
# Warnings are gated by the gcc builds; clang here only finds inputs that crash.
cmake -S "$root" -B "$fuzz" -G Ninja -DSARVELS_WERROR=OFF -DSARVELS_FUZZ=ON -DSARVELS_TESTS=OFF \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzz" -j "$jobs" --target "${fuzz_seeders[@]}" "${fuzz_targets[@]%%:*}"
rm -rf "$fuzz/seeds"
for seeder in "${fuzz_seeders[@]}"; do "$fuzz/tools/fuzz/$seeder" "$fuzz/seeds"; done
for entry in "${fuzz_targets[@]}"; do
  target=${entry%%:*} kind=${entry#*:}
  dictionary=()
  case $kind in profile|program|fixed) dictionary=(-dict="$root/tools/fuzz/ini.dict") ;; esac
  echo "== suite fuzz-$kind (${SARVELS_FUZZ_SECONDS:-60} s)"
  mkdir -p "$fuzz/corpus/$kind" "$fuzz/artifacts"
  # New inputs go to the first folder; a crash writes its input to artifacts/ and
  # ends the run with a non-zero status.
  if ! "$fuzz/tools/fuzz/$target" -max_total_time="${SARVELS_FUZZ_SECONDS:-60}" -print_final_stats=1 \
       "${dictionary[@]}" -artifact_prefix="$fuzz/artifacts/$kind-" "$fuzz/corpus/$kind" "$fuzz/seeds/$kind" \
       >"$fuzz/$kind.log" 2>&1; then
    tail -n 60 "$fuzz/$kind.log"
    failed+=("fuzz-$kind")
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "$fuzz/$kind.log" || true
  fi
done

echo "== building for Windows"
configure_and_build "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"
"$root/tools/check-exports.sh" "$build/windows/sarvels.dll" || failed+=(exports-windows)
echo "== suite wine"
export WINEDEBUG=-all WINEPREFIX="$build/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || true
passed=0 wine_failed=0 programs=0
for exe in "$build"/windows/tests/test_*.exe; do
  echo "-- wine $(basename "$exe")"
  programs=$((programs + 1))
  log="$build/windows/$(basename "$exe" .exe).log"
  status=0
  (cd "$build/windows/tests" && wine "$exe" --gtest_brief=1) >"$log" 2>&1 || status=$?
  cat "$log"
  ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log")
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$log")
  passed=$((passed + ${ok:-0}))
  if ((status != 0)); then wine_failed=$((wine_failed + ${bad:-1})); fi
done
echo "== suite c-host-bits"
# The plain C host prints every result as the bits of its double: both builds must
# print the same.
if ! "$build/native/tests/test_c_host" >"$build/native/c_host.txt" ||
   ! (cd "$build/windows/tests" && wine test_c_host.exe) >"$build/windows/c_host.txt" 2>/dev/null ||
   ! diff <(tr -d '\r' <"$build/windows/c_host.txt") "$build/native/c_host.txt"; then
  failed+=(c-host-bits)
else
  echo "c host: $(wc -l <"$build/native/c_host.txt") lines, identical on both builds"
fi
echo "== suite package-windows"
# The installed Windows package: the example host and a vrk_ host cross-built
# against it alone, each run under Wine with the package's DLLs.
check_windows_package() {
  local pkg=$build/windows-package
  rm -rf "$pkg"
  cmake --install "$build/windows" --prefix "$pkg/prefix" >/dev/null || return 1
  local project
  for project in tools/example_host tests/package; do
    cmake -S "$root/$project" -B "$pkg/$(basename "$project")" -G Ninja \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_PREFIX_PATH="$pkg/prefix" \
          -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH >/dev/null || return 1
    cmake --build "$pkg/$(basename "$project")" >/dev/null || return 1
  done
  WINEPATH="$pkg/prefix/bin" wine "$pkg/package/vrk_host.exe" || return 1
  WINEPATH="$pkg/prefix/bin" wine "$pkg/example_host/sarvels_evaluate.exe" --json | grep -q '"code": 0,'
}
check_windows_package || failed+=(package-windows)
wineserver -k 2>/dev/null || true
echo "wine: $passed passed, $wine_failed failed"
if ((programs == 0)); then
  echo "wine: no Windows test program found in $build/windows/tests" >&2
  failed+=(wine)
fi
((wine_failed == 0)) || failed+=(wine)

if ((${#failed[@]})); then
  echo "FAILED suites: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
