#!/usr/bin/env bash
# install_test.sh SOURCE_DIR BUILD_DIR: scripts/install.sh lays out an installation of the build in
# a temporary HOME, whose korvel on PATH and root KorvelHub run (the hub on a private Xvfb and
# lavapipe), whose desktop entries start the root's hub by the Desktop Entry quoting rules and
# handle korvel-project links; --uninstall then leaves exactly what was there before, and files
# the installer did not write are neither replaced nor removed.
set -euo pipefail
source_dir=$1 build_dir=$2
install=$source_dir/scripts/install.sh
work=$(mktemp -d)
source "$source_dir/tests/scripts/hub_program.sh"
trap 'stop_x_server; rm -rf "$work"' EXIT

start_x_server
close_boxes "$work/fakes"

# Every entry below the folder with its type and, for files, its content's digest.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | sort | while read -r type path; do
    if [[ $type == f ]]; then echo "$type $path $(sha256sum <"$path" | cut -d' ' -f1)"; else echo "$type $path"; fi
  done)
}

# The program a desktop entry's Exec line starts, its first argument read by the rules: the
# string value's escapes, then a quoted argument in which only \" \` \$ \\ are escapes and " ` $
# appear only escaped, then %% for each percent sign. Nothing when the line breaks a rule.
exec_program() {
  local line value program= quoted=0 i c
  line=$(grep -m1 '^Exec=' "$1")
  value=${line#Exec=}
  value=${value//\\\\/\\}
  [[ ${value:0:1} == '"' ]] || return 0
  for ((i = 1; i < ${#value}; i++)); do
    c=${value:i:1}
    if [[ $c == \\ ]]; then
      i=$((i + 1))
      c=${value:i:1}
      [[ $c == [\"\`\$\\] ]] || return 0
      program+=$c
    elif [[ $c == '"' ]]; then
      quoted=1
      break
    elif [[ $c == [\`\$] ]]; then
      return 0
    elif [[ $c == % ]]; then
      i=$((i + 1))
      [[ ${value:i:1} == % ]] || return 0
      program+=%
    else
      program+=$c
    fi
  done
  ((quoted)) && printf '%s' "$program"
}


# run_case NAME FOREIGN: one installation into a fresh HOME; FOREIGN puts a korvel command and a
# link handler entry of someone else's in the installer's way first.
run_case() {
  local name=$1 foreign=$2
  local home=$work/$name/home
  local root="$work/$name/Korvel \$HOME \"quoted\" 50% it's \`here\`"
  mkdir -p "$home"
  export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$work/$name/run
  export XDG_CACHE_HOME=$work/$name/cache KORVEL_HUB_HOME=$work/$name/storage KORVEL_CLOUD_URL=http://127.0.0.1:9
  mkdir -p "$KORVEL_HUB_HOME"
  if ((foreign)); then
    mkdir -p "$XDG_DATA_HOME/Korvel/Hub"
    echo '{}' >"$XDG_DATA_HOME/Korvel/Hub/hub.json"
    mkdir -p "$home/.local/bin" "$XDG_DATA_HOME/applications"
    printf '#!/bin/sh\necho someone else\n' >"$home/.local/bin/korvel"
    chmod +x "$home/.local/bin/korvel"
    printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%u\n' >"$XDG_DATA_HOME/applications/korvel-hub-link.desktop"
  fi
  snapshot "$home" >"$work/$name/before"

  KORVEL_BUILD_DIR=$build_dir "$install" "$root" >"$work/$name/install.out" 2>&1 ||
    { cat "$work/$name/install.out"; check "$name: install" false; return; }
  local version
  version=$(sed -n 's/^{"version":"\([^"]*\)".*/\1/p' "$build_dir/bin/KorvelHub.json")
  check "$name: current.txt names the version" test "$(cat "$root/current.txt")" == "$version"
  check "$name: the version folder holds the build's programs" cmp -s "$root/versions/$version/KorvelHub" "$build_dir/bin/KorvelHub"
  check "$name: the root launchers are the build's" cmp -s "$root/KorvelHub" "$build_dir/bin/korvelhublauncher"
  check "$name: the root korvel is the build's" cmp -s "$root/korvel" "$build_dir/bin/korvel-launcher"
  check "$name: the record names the root" grep -qF "\"displayVersion\":\"$version\"" "$XDG_DATA_HOME/Korvel/HubInstall.json"
  check "$name: the menu entry starts the root's hub" \
    test "$(exec_program "$XDG_DATA_HOME/applications/korvel-hub.desktop")" == "$root/KorvelHub"

  # The root korvel through the command on PATH: it names the storage folder it was given.
  if ((foreign)); then
    check "$name: the other korvel is left" test "$("$home/.local/bin/korvel")" == "someone else"
    check "$name: the other link handler is left" grep -qx 'Exec=other %u' "$XDG_DATA_HOME/applications/korvel-hub-link.desktop"
  else
    check "$name: korvel on PATH runs the root's" test "$(PATH=$home/.local/bin:$PATH korvel storage 2>&1)" == "$KORVEL_HUB_HOME"
    check "$name: the link entry starts the root's hub with the link" \
      test "$(exec_program "$XDG_DATA_HOME/applications/korvel-hub-link.desktop")" == "$root/KorvelHub"
    check "$name: the link entry passes the link" grep -q -- '--open-project-link %u$' "$XDG_DATA_HOME/applications/korvel-hub-link.desktop"
    check "$name: links go to the hub" test "$(xdg-mime query default x-scheme-handler/korvel-project)" == korvel-hub-link.desktop
  fi
  # The root KorvelHub starts the version's and leaves it running: its picture is the proof.
  (cd "$work" && "$root/KorvelHub" --hidden --capture "$work/$name/shot.png") >"$work/$name/hub.out" 2>&1 ||
    { cat "$work/$name/hub.out"; check "$name: the root KorvelHub runs" false; }
  check "$name: the root KorvelHub draws its window" whole_png "$work/$name/shot.png"

  "$install" --uninstall "$root" >"$work/$name/uninstall.out" 2>&1 ||
    { cat "$work/$name/uninstall.out"; check "$name: uninstall" false; }
  check "$name: the root is gone" test ! -e "$root"
  snapshot "$home" >"$work/$name/after"
  check "$name: uninstall leaves HOME as it was" diff "$work/$name/before" "$work/$name/after"
  check "$name: the Hub storage folder is kept" test -d "$KORVEL_HUB_HOME"
}

run_case fresh 0
run_case foreign 1
((failures == 0))
