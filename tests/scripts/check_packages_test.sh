#!/usr/bin/env bash
# check_packages_test.sh SOURCE_DIR BUILD_DIR: scripts/check_packages.sh passes on the build with
# the packages scripts/prepare.sh installs, names the package behind what the build used once one
# is left out of them, and names a header that no package owns.
set -euo pipefail
source_dir=$1 build_dir=$2
check=$source_dir/scripts/check_packages.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME WANTED_STATUS TEXT [ARGUMENT]...: the check's status, and TEXT in what it wrote.
expect() {
  local name=$1 wanted=$2 text=$3 status=0
  shift 3
  "$check" "$@" >"$work/out" 2>&1 || status=$?
  if ((status != wanted)) || ! grep -qF -- "$text" "$work/out"; then
    echo "$name: expected status $wanted and \"$text\", got status $status and:"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}

expect "the packages as listed" 0 "comes from a package scripts/prepare.sh installs" "$build_dir"
expect "without fontconfig's headers" 1 \
  "Package libfontconfig-dev is neither installed by scripts/prepare.sh nor pulled in by a package it installs, yet the build used its /usr/include/fontconfig/" \
  --without libfontconfig-dev "$build_dir"
expect "without harfbuzz's headers" 1 "Package libharfbuzz-dev is neither installed by scripts/prepare.sh" \
  --without libharfbuzz-dev "$build_dir"

# A project built in its own folder that includes a header from a folder beside it.
mkdir -p "$work/outside" "$work/project"
echo 'inline int stray() { return 1; }' >"$work/outside/stray.h"
echo '#include "stray.h"
int main() { return stray() - 1; }' >"$work/project/main.cc"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(stray CXX)\nadd_executable(stray main.cc)\ntarget_include_directories(stray PRIVATE %s)\n' \
  "$work/outside" >"$work/project/CMakeLists.txt"
cmake -S "$work/project" -B "$work/project" -G Ninja >/dev/null
cmake --build "$work/project" >/dev/null
expect "a header no package owns" 1 \
  "No Debian package owns $work/outside/stray.h (header), which the build used: a fresh machine will not have it." \
  "$work/project"
((failures == 0))
