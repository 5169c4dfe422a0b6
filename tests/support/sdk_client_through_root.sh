#!/usr/bin/env bash
# sdk_client_through_root.sh NODE CLIENT BIN TOOLS VERSION: lays out an installation root of the built
# programs in a temporary folder (root launchers, current.txt, one version folder) and runs the
# MCP SDK client against the root's korvel, so the agent meets the adapter as users do.
set -euo pipefail
node=$1 client=$2 bin=$3 tools=$4 version=$5
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
folder="$root/versions/$version"
mkdir -p "$folder"
cp "$bin/korvel-launcher" "$root/korvel"
cp "$bin/korvelhublauncher" "$root/KorvelHub"
printf '%s' "$version" > "$root/current.txt"
cp "$bin/korvel" "$bin/KorvelMcp" "$folder/"
cp "$tools/hub/KorvelHub" "$folder/KorvelHub"
printf '{"version":"%s"}' "$version" > "$folder/KorvelHub.json"
"$node" "$client" "$root/korvel"
