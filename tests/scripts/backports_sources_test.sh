#!/usr/bin/env bash
# backports_sources_test.sh SOURCE_DIR: the backports source scripts/prepare.sh writes names the
# machine's own mirror, and with none configured it fails naming where it looked.
set -euo pipefail
# shellcheck source=../../scripts/prepare.sh
source "$1/scripts/prepare.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
korvel_debian_sources=$work/debian.sources
korvel_sources_list=$work/sources.list
korvel_backports_sources=$work/backports.sources

security822=$'Types: deb\nURIs: file:///srv/apt/debian-security\nSuites: bookworm-security\n'
mirror822=$'Types: deb\nURIs: file:///srv/apt/mirror/debian\nSuites: bookworm bookworm-updates\n'"$security822"
security_line=$'deb file:///srv/apt/debian-security bookworm-security main\n'
mirror_line=$'# deb file:///srv/apt/commented/debian bookworm main\ndeb-src file:///srv/apt/source/debian bookworm main\n'$security_line$'deb file:///srv/apt/list/debian bookworm main\n'

failures=0
# check NAME DEBIAN_SOURCES SOURCES_LIST EXPECTED: "absent" leaves a file out; EXPECTED is the
# mirror the written source must name, or "fails".
check() {
  local name=$1 debian=$2 list=$3 expected=$4 status=0 got
  rm -f "$korvel_debian_sources" "$korvel_sources_list" "$korvel_backports_sources"
  if [ "$debian" != absent ]; then printf '%s' "$debian" >"$korvel_debian_sources"; fi
  if [ "$list" != absent ]; then printf '%s' "$list" >"$korvel_sources_list"; fi
  korvel_write_backports_sources 2>"$work/stderr" || status=$?
  if [ "$expected" = fails ]; then
    local message="No Debian mirror to take bookworm-backports from: neither $korvel_debian_sources nor $korvel_sources_list names one apart from the security archive; configure the machine's Debian source first."
    if ((status == 0)) || [ "$(cat "$work/stderr")" != "$message" ] || [ -e "$korvel_backports_sources" ]; then
      echo "$name: expected the failure \"$message\", got status $status, \"$(cat "$work/stderr")\" and$([ -e "$korvel_backports_sources" ] || echo " no") backports source."
      failures=$((failures + 1))
    fi
    return
  fi
  got=$(awk '/^URIs:/ { print $2 }' "$korvel_backports_sources" 2>/dev/null || true)
  if ((status != 0)) || [ "$got" != "$expected" ]; then
    echo "$name: expected a backports source on $expected, got status $status and \"$got\" ($(cat "$work/stderr"))."
    failures=$((failures + 1))
  fi
}

check "deb822 mirror" "$mirror822" "$mirror_line" file:///srv/apt/mirror/debian
check "one-line mirror behind a security-only deb822 file" "$security822" "$mirror_line" file:///srv/apt/list/debian
check "one-line mirror alone" absent "$mirror_line" file:///srv/apt/list/debian
check "no source files" absent absent fails
check "security archives only" "$security822" "$security_line" fails
check "empty files" "" "" fails
((failures == 0))
