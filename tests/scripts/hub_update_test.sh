#!/usr/bin/env bash
# hub_update_test.sh SOURCE_DIR BUILD_DIR: the build, packed and signed by scripts/make_hub_update.sh
# with a key made here, updates an older installation that scripts/install.sh laid out, through
# tools/hub_update_driver (the hub's install step over the library): another key's entry and a
# changed package are refused with the root untouched, an update killed after its rename is
# finished by a retry, and the root's KorvelHub and korvel then run the new version.
set -euo pipefail
source_dir=$1 build_dir=$2
driver=$build_dir/tools/hub_update_driver
work=$(mktemp -d)
source "$source_dir/tests/scripts/hub_program.sh"
trap 'stop_x_server; rm -rf "$work"' EXIT

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_RUNTIME_DIR=$work/run XDG_CACHE_HOME=$work/cache KORVEL_HUB_HOME=$work/storage KORVEL_CLOUD_URL=http://127.0.0.1:9
mkdir -p "$HOME" "$KORVEL_HUB_HOME"
root=$work/root
record=$XDG_DATA_HOME/Korvel/HubInstall.json
version=$(sed -n 's/^{"version":"\([^"]*\)".*/\1/p' "$build_dir/bin/KorvelHub.json")
KORVEL_BUILD_DIR=$build_dir "$source_dir/scripts/install.sh" "$root" >/dev/null

# The installation as the version before this one left it.
old=${version%.*}.$((${version##*.} - 1))
mv "$root/versions/$version" "$root/versions/$old"
printf '{"version":"%s"}' "$old" >"$root/versions/$old/KorvelHub.json"
printf '%s' "$old" >"$root/current.txt"
sed -i "s/\"displayVersion\":\"$version\"/\"displayVersion\":\"$old\"/" "$record"

openssl genpkey -algorithm ed25519 -out "$work/publisher.pem" 2>/dev/null
openssl genpkey -algorithm ed25519 -out "$work/other.pem" 2>/dev/null
key=$("$source_dir/scripts/make_hub_update.sh" --public-key "$work/publisher.pem")
other_key=$("$source_dir/scripts/make_hub_update.sh" --public-key "$work/other.pem")
package=$work/catalog/KorvelHubUpdate.pkg
mkdir -p "$work/catalog"
entry=$(KORVEL_BUILD_DIR=$build_dir "$source_dir/scripts/make_hub_update.sh" "$work/publisher.pem" "$package")
printf '{"format":"korvel-releases-v1","releases":[],"hub":%s}' "$entry" >"$work/catalog/catalog.json"
check "the entry is signed" grep -q '"signature":"[A-Za-z0-9+/]\{86\}=="' <<<"$entry"

untouched() {
  [[ $(cat "$root/current.txt") == "$old" && $(ls -A "$root/versions") == "$old" ]] && grep -qF "\"displayVersion\":\"$old\"" "$record"
}

# driver KEY [STEP]: the driver's output; with a step, whether it stopped there, killed then.
driver() {
  if (($# == 1)); then
    "$driver" "$work/catalog/catalog.json" stable "$1" "$root" "$package" || true
    return
  fi
  "$driver" "$work/catalog/catalog.json" stable "$1" "$root" "$package" "$2" >"$work/driver.out" &
  local pid=$! tries state=
  for ((tries = 0; tries < 1200; tries++)); do
    state=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) || break
    [[ $state != T ]] || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [[ $state == T ]]
}

check "another key's entry is refused" test "$(driver "$other_key")" == "Hub update signature is not trusted"
check "the refused entry leaves the root" untouched

cp "$package" "$work/package.saved"
printf 'X' | dd of="$package" bs=1 seek=100000 conv=notrunc status=none
check "a changed package is refused" test "$(driver "$key")" == "Hub installer SHA-256 mismatch"
check "the changed package leaves the root" untouched
mv "$work/package.saved" "$package"

check "the update stops after its rename" driver "$key" renamed
check "the update killed after its rename did not finish" test "$(cat "$root/current.txt")" == "$old"
check "a retry finishes the update" test "$(driver "$key")" == done
check "current.txt names the new version" test "$(cat "$root/current.txt")" == "$version"
check "the record names the new version" grep -qF "\"displayVersion\":\"$version\"" "$record"
check "the new version is the build's" cmp -s "$root/versions/$version/KorvelHub" "$build_dir/bin/KorvelHub"
check "the old version stays beside it" test "$(ls -A "$root/versions" | tr '\n' ' ')" == "$old $version "

check "the root korvel runs" test "$("$root/korvel" storage 2>&1)" == "$KORVEL_HUB_HOME"
start_x_server
close_boxes "$work/fakes"
# The old version's hub would leave a mark instead of a picture.
printf '#!/bin/sh\ntouch "%s"\n' "$work/old-version-ran" >"$root/versions/$old/KorvelHub"
"$root/KorvelHub" --hidden --page settings --capture "$work/shot.png" >"$work/hub.out" 2>&1 ||
  { cat "$work/hub.out"; check "the root KorvelHub runs" false; }
check "the root KorvelHub starts the new version" whole_png "$work/shot.png"
check "the old version's hub did not run" test ! -e "$work/old-version-ran"
((failures == 0))
