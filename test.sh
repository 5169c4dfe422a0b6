#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
korvel_install_missing
korvel_install_backports_mesa
korvel_install_sdk_client build
korvel_build build
# A package this machine happens to have would be missing on a fresh one.
scripts/check_packages.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

# The fuzzers live in their own clang build with sanitizers.
cmake -S . -B build-fuzz -G Ninja -DKORVEL_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j "$(nproc)"
scripts/check_packages.sh build-fuzz

corpora=()
trap 'rm -rf "${corpora[@]}"' EXIT
# fuzz NAME RUNS MAX_LEN [libFuzzer options]: runs NAME_fuzz from a fixed seed over a copy of
# tests/fuzz/NAME-corpus, so the committed seeds stay as they are.
fuzz() {
  local name=$1 runs=$2 max_len=$3
  shift 3
  local corpus
  corpus=$(mktemp -d)
  corpora+=("$corpus")
  cp "tests/fuzz/$name-corpus"/* "$corpus"/
  "build-fuzz/tests/fuzz/${name}_fuzz" -seed=1 -runs="${KORVEL_FUZZ_RUNS:-$runs}" -max_len="$max_len" \
    -print_final_stats=1 "$@" "$corpus"
}
fuzz json 2000000 4096
# Account pictures: no input may crash the PNG decoder or make it take much memory.
fuzz avatar 300000 4096 -malloc_limit_mb=64
# Theme files: no text may crash the reader, and what it accepts stays within the ranges.
fuzz theme 500000 2048
# Pictures from outside: the image decoder under its budget.
fuzz image 300000 4096 -malloc_limit_mb=64
echo "All tests passed."
