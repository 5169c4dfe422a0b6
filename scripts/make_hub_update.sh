#!/usr/bin/env bash
# make_hub_update.sh KEY.pem PACKAGE [CHANNEL]: packs the built hub (build/bin, or
# $KORVEL_BUILD_DIR/bin) as a signed update package, KorvelHubUpdate.pkg beside the catalog, and
# prints the catalog's "hub" entry for it, signed with the Ed25519 private key.
# make_hub_update.sh --public-key KEY.pem: prints the key's public half as the 64 hex digits
# KORVEL_HUB_UPDATE_KEY takes.
# A package (korvel-hub-v1) is the manifest's length in 4 bytes little-endian, the manifest (JSON:
# format, version, and each file's path, bytes and sha256) and the files' bodies in its order:
# the version folder versions/<version>/ and the root launchers korvel and KorvelHub.
set -euo pipefail
export LC_ALL=C  # lengths in bytes

fail() {
  echo "$1" >&2
  exit 1
}

public_key() {
  openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \n'
}

if [[ ${1:-} == --public-key ]]; then
  (($# == 2)) || fail "Usage: make_hub_update.sh --public-key KEY.pem"
  public_key "$2"
  echo
  exit 0
fi
(($# == 2 || $# == 3)) || fail "Usage: make_hub_update.sh KEY.pem PACKAGE [CHANNEL]"
key=$1 package=$2 channel=${3:-stable}
[[ $channel =~ ^[a-z]+$ ]] || fail "Expected a channel of lower-case letters, such as stable or preview."
[[ $(openssl pkey -in "$key" -noout -text 2>/dev/null | head -n 1) == ED25519\ Private-Key:* ]] ||
  fail "$key is not an Ed25519 private key (make one with openssl genpkey -algorithm ed25519)."
build_bin=${KORVEL_BUILD_DIR:-$(dirname -- "$(realpath -- "$0")")/../build}/bin
for name in KorvelHub korvel KorvelMcp KorvelHub.json hub-assets/nocturne.theme hub-assets/uiVS.spv \
  hub-assets/uiPS.spv korvel-launcher korvelhublauncher; do
  [[ -f $build_bin/$name ]] || fail "Build the hub first: $build_bin/$name is missing."
done
version=$(sed -n 's/^{"version":"\([0-9A-Za-z.+-]*\)".*/\1/p' "$build_bin/KorvelHub.json")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+([-+][0-9A-Za-z.+-]+)?$ ]] || fail "$build_bin/KorvelHub.json names no version."

# Each body in the package, as "PATH-IN-PACKAGE<tab>FILE".
files=()
while IFS= read -r -d '' file; do
  name=${file#"$build_bin"/}
  [[ $name != *[[:cntrl:]\"\\]* ]] || fail "$file has a name the package cannot hold."
  case $name in
  korvel-launcher) files+=("korvel"$'\t'"$file") ;;
  korvelhublauncher) files+=("KorvelHub"$'\t'"$file") ;;
  *) files+=("versions/$version/$name"$'\t'"$file") ;;
  esac
done < <(find "$build_bin" -type f -print0 | sort -z)
[[ -z $(find "$build_bin" ! -type f ! -type d) ]] || fail "$build_bin holds links or special files; a package holds files only."

manifest="{\"format\":\"korvel-hub-v1\",\"version\":\"$version\",\"files\":["
separator=
for entry in "${files[@]}"; do
  file=${entry#*$'\t'}
  manifest+="$separator{\"path\":\"${entry%%$'\t'*}\",\"bytes\":$(stat -c %s -- "$file"),\"sha256\":\"$(sha256sum <"$file" | cut -d' ' -f1)\"}"
  separator=,
done
manifest+="]}"

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
length=${#manifest}
printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((length & 255)) $((length >> 8 & 255)) $((length >> 16 & 255)) $((length >> 24 & 255)))" >"$work/package"
printf '%s' "$manifest" >>"$work/package"
for entry in "${files[@]}"; do cat -- "${entry#*$'\t'}" >>"$work/package"; done

bytes=$(stat -c %s -- "$work/package")
((bytes <= 268435456)) || fail "The package holds $bytes bytes: a hub update may hold 256 MiB at most."
sha256=$(sha256sum <"$work/package" | cut -d' ' -f1)
printf 'korvel-hub-update-v1\n%s\n%s\n%s\n%s\n' "$version" "$channel" "$sha256" "$bytes" >"$work/signed"
signature=$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$work/signed" | base64 -w 0)
mv -f -- "$work/package" "$package"
printf '{"version":"%s","channel":"%s","bytes":%s,"sha256":"%s","signature":"%s"}\n' \
  "$version" "$channel" "$bytes" "$sha256" "$signature"
