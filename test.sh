#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
korvel_install_missing
korvel_build build
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

# The JSON reader's fuzzer lives in its own clang build with sanitizers.
cmake -S . -B build-fuzz -G Ninja -DKORVEL_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j "$(nproc)"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/json-corpus/* "$corpus"/
build-fuzz/tests/fuzz/json_fuzz -seed=1 -runs="${KORVEL_FUZZ_RUNS:-2000000}" -max_len=4096 \
  -print_final_stats=1 "$corpus"
echo "All tests passed."
