#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test (unit, service and whole-app
# scenarios). Set MEMORY_SANITIZE=1 for an AddressSanitizer + UBSan build in build-asan/.
# Then builds the whole tree again with clang and libc++ in build-clang/ and runs the tests
# there too, so the code stays portable to the clang toolchains of browsers and phones
# (MEMORY_SKIP_CLANG=1 leaves that out while iterating; CI always runs it). With
# MEMORY_WEB_TESTS=1, last, the browser build and its tests in chromium (scripts/test-web.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" all
# Everything the tests start is installed now: a server that cannot start fails its tests.
export MEMORY_TESTS_NEED_SERVICES=1
if [ "${MEMORY_SANITIZE:-0}" = 1 ]; then
  dir=$root/build-asan
  "$root/scripts/build.sh" "$dir" -DMEMORY_SANITIZE=ON -DMEMORY_BUILD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=$root/build
  "$root/scripts/build.sh" "$dir"
fi
(cd "$dir" && ctest --output-on-failure -j"$(nproc)" --timeout 300)

if [ "${MEMORY_SANITIZE:-0}" != 1 ] && [ "${MEMORY_SKIP_CLANG:-0}" != 1 ]; then
  # Debian's GoogleTest and cpp-httplib are compiled for libstdc++: this build compiles
  # GoogleTest from /usr/src/googletest and uses cpp-httplib's header-only form from its Debian
  # source package (--as-needed then drops the libstdc++ copy from the link), built with poll()
  # as Debian builds its library (select() cannot watch descriptors past 1023).
  httplib=$("$root/scripts/source-package.sh" cpp-httplib)
  clang_dir=$root/build-clang
  "$root/scripts/build.sh" "$clang_dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS=-stdlib=libc++ -I$httplib -DCPPHTTPLIB_USE_POLL" "-DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -Wl,--as-needed" \
    "-DCMAKE_CXX_STANDARD_LIBRARIES=-lz -lbrotlienc -lbrotlidec" \
    -DMEMORY_GTEST_SOURCE=/usr/src/googletest -DMEMORY_BUILD_BENCH=OFF
  (cd "$clang_dir" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
fi

if [ "${MEMORY_SANITIZE:-0}" != 1 ] && [ "${MEMORY_WEB_TESTS:-0}" = 1 ]; then
  "$root/scripts/test-web.sh" "$dir"
fi
