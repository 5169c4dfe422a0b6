#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
korvel_install_missing
korvel_install_backports_mesa
korvel_install_sdk_client build
korvel_install_backports_mesa
korvel_build build
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

# The fuzzers live in their own clang build with sanitizers.
cmake -S . -B build-fuzz -G Ninja -DKORVEL_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j "$(nproc)"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/json-corpus/* "$corpus"/
build-fuzz/tests/fuzz/json_fuzz -seed=1 -runs="${KORVEL_FUZZ_RUNS:-2000000}" -max_len=4096 \
  -print_final_stats=1 "$corpus"
# Account pictures: no input may crash the PNG decoder or make it take much memory.
avatar_corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$avatar_corpus"' EXIT
cp tests/fuzz/avatar-corpus/* "$avatar_corpus"/
build-fuzz/tests/fuzz/avatar_fuzz -seed=1 -runs="${KORVEL_FUZZ_RUNS:-300000}" -max_len=4096 -malloc_limit_mb=64 \
  -print_final_stats=1 "$avatar_corpus"
# Theme files: no text may crash the reader, and what it accepts stays within the ranges.
theme_corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$avatar_corpus" "$theme_corpus"' EXIT
cp tests/fuzz/theme-corpus/* "$theme_corpus"/
build-fuzz/tests/fuzz/theme_fuzz -seed=1 -runs="${KORVEL_FUZZ_RUNS:-500000}" -max_len=2048 \
  -print_final_stats=1 "$theme_corpus"
# Pictures from outside: the image decoder under its budget.
image_corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$avatar_corpus" "$theme_corpus" "$image_corpus"' EXIT
cp tests/fuzz/image-corpus/* "$image_corpus"/
build-fuzz/tests/fuzz/image_fuzz -seed=1 -runs="${KORVEL_FUZZ_RUNS:-300000}" -max_len=4096 -malloc_limit_mb=64 \
  -print_final_stats=1 "$image_corpus"
echo "All tests passed."
