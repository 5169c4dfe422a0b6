#!/usr/bin/env bash
# install.sh [ROOT] | install.sh --uninstall [ROOT]: installs the built hub (build/bin, or
# $KORVEL_BUILD_DIR/bin) as an installation root for this user, or removes one it installed.
# The root holds the launchers korvel and KorvelHub, current.txt and versions/<version>; the
# record $XDG_DATA_HOME/Korvel/HubInstall.json names it, ~/.local/bin/korvel starts its korvel,
# and two desktop entries start its KorvelHub: one for the menu, one for korvel-project:// links.
# The default root is $XDG_DATA_HOME/Korvel/Program. Files it did not write are never replaced or
# removed, and the Hub storage folder is never touched.
set -euo pipefail

fail() {
  echo "$1" >&2
  exit 1
}

if [[ -n ${XDG_DATA_HOME:-} && ${XDG_DATA_HOME} == /* ]]; then data_home=$XDG_DATA_HOME; else data_home=$HOME/.local/share; fi
if [[ -n ${XDG_CONFIG_HOME:-} && ${XDG_CONFIG_HOME} == /* ]]; then config_home=$XDG_CONFIG_HOME; else config_home=$HOME/.config; fi
# The hub's named locks live here; an update of the hub takes the same installer lock.
if [[ -n ${XDG_RUNTIME_DIR:-} && ${XDG_RUNTIME_DIR} == /* ]]; then
  lock_folder=$XDG_RUNTIME_DIR/korvel
elif [[ -d /run/user/$UID && ! -L /run/user/$UID && -O /run/user/$UID ]]; then
  lock_folder=/run/user/$UID/korvel
else
  lock_folder=/tmp/korvel-$UID
fi

mode=install
if [[ ${1:-} == --uninstall ]]; then
  mode=uninstall
  shift
fi
(($# <= 1)) || fail "Usage: install.sh [--uninstall] [ROOT]"
[[ ${1:-} != -* ]] || fail "Usage: install.sh [--uninstall] [ROOT]"
root=${1:-$data_home/Korvel/Program}
[[ $root != *[[:cntrl:]]* ]] || fail "The installation folder's name holds a control character."
# The hub compares its own path with the record byte for byte, so the root is stored resolved.
root=$(realpath -m -- "$root")
[[ $root != / ]] || fail "Choose a folder other than / to install into."

record=$data_home/Korvel/HubInstall.json
storage=$data_home/Korvel/Hub
command_link=$HOME/.local/bin/korvel
applications=$data_home/applications
menu_entry=$applications/korvel-hub.desktop
link_entry=$applications/korvel-hub-link.desktop
mime_list=$config_home/mimeapps.list
mime_type=x-scheme-handler/korvel-project
marker="# Written by the Korvel Hub installer."
entry_marker="X-Korvel-Hub-Installer=true"
folders_file=.installer-folders  # in the root: the folders installing created, removed with it

# A desktop entry's Exec argument: quoted, with \ " \` and \$ escaped inside the quotes, % doubled
# as a field code would be read, then backslashes doubled again by the string value's escapes.
exec_argument() {
  local text=$1
  text=${text//\\/\\\\}
  text=${text//\"/\\\"}
  text=${text//\`/\\\`}
  text=${text//\$/\\\$}
  text=${text//%/%%}
  text=${text//\\/\\\\}
  printf '"%s"' "$text"
}

# A string value of a desktop entry.
entry_string() {
  local text=$1
  printf '%s' "${text//\\/\\\\}"
}

# A word of /bin/sh: single-quoted, each ' closed, escaped and reopened.
shell_word() {
  local quote="'\\''"
  printf "'%s'" "${1//\'/$quote}"
}

command_text() {
  printf '#!/bin/sh\n%s\nexec %s "$@"\n' "$marker" "$(shell_word "$root/korvel")"
}

menu_text() {
  printf '[Desktop Entry]\nType=Application\nName=Korvel Hub\nComment=Open and manage Korvel projects\n'
  printf 'Exec=%s\nPath=%s\nTerminal=false\nCategories=Development;\n%s\n' \
    "$(exec_argument "$root/KorvelHub")" "$(entry_string "$root")" "$entry_marker"
}

link_text() {
  printf '[Desktop Entry]\nType=Application\nName=Korvel Hub\nComment=Open a Korvel project link\n'
  printf 'Exec=%s --open-project-link %%u\nTerminal=false\nNoDisplay=true\nMimeType=%s;\n%s\n' \
    "$(exec_argument "$root/KorvelHub")" "$mime_type" "$entry_marker"
}

# Whether the file is one this installer wrote: it carries the marker line.
written_here() {
  [[ -f $1 && ! -L $1 ]] && grep -qxF -- "$2" "$1"
}

# Writes the text to the file through a file beside it, so that it is never seen half written.
write_atomically() {
  local file=$1 text=$2 mode=${3:-644}
  mkdir -p -- "$(dirname -- "$file")"
  local temporary
  temporary=$(mktemp -- "$file.XXXXXX")
  printf '%s' "$text" >"$temporary"
  chmod "$mode" -- "$temporary"
  mv -f -- "$temporary" "$file"
}

# Writes a file of ours unless a file it did not write is in the way.
write_owned() {
  local file=$1 text=$2 mark=$3 mode=${4:-644}
  if [[ -e $file || -L $file ]] && ! written_here "$file" "$mark"; then
    echo "Left $file as it is: the Korvel Hub installer did not write it." >&2
    return
  fi
  write_atomically "$file" "$text"$'\n' "$mode"
}

# Removes a file of ours that names this root: exactly what the installer would write for it.
remove_owned() {
  local file=$1 text=$2
  if [[ -f $file && ! -L $file && $(cat -- "$file"; printf x) == "${text}"$'\n'x ]]; then rm -f -- "$file"; fi
}

json_string() {
  local text=$1
  text=${text//\\/\\\\}
  text=${text//\"/\\\"}
  printf '"%s"' "$text"
}

record_root() {
  [[ -f $record ]] || return 0
  sed -n 's/.*"appPath":"\(\([^"\\]\|\\.\)*\)".*/\1/p' "$record" | sed 's/\\"/"/g; s/\\\\/\\/g'
}

# The folders above a path that do not exist yet, deepest first: the ones installing creates.
new_folders() {
  local folder=$1
  while [[ ! -e $folder && ! -L $folder ]]; do
    printf '%s\n' "$folder"
    folder=$(dirname -- "$folder")
  done
}

take_lock() {
  mkdir -p -m 700 -- "$lock_folder"
  exec 9>>"$lock_folder/Korvel.Hub.Installer"
  flock -n 9 || fail "Another Korvel Hub installation is running. Try again when it has finished."
}

install_root() {
  local build_bin=${KORVEL_BUILD_DIR:-$(dirname -- "$(realpath -- "$0")")/../build}/bin
  local name
  for name in KorvelHub korvel KorvelMcp KorvelHub.json hub-assets/nocturne.theme hub-assets/uiVS.spv \
    hub-assets/uiPS.spv korvel-launcher korvelhublauncher; do
    [[ -f $build_bin/$name ]] || fail "Build the hub first: $build_bin/$name is missing."
  done
  local version
  version=$(sed -n 's/^{"version":"\([0-9A-Za-z.+-]*\)".*/\1/p' "$build_bin/KorvelHub.json")
  [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+([-+][0-9A-Za-z.+-]+)?$ ]] || fail "$build_bin/KorvelHub.json names no version."
  [[ $root != "$storage" && $root != "$storage"/* && $storage != "$root"/* ]] ||
    fail "Choose an installation folder apart from the Hub storage folder $storage."
  if [[ -e $root && ! -f $root/current.txt ]] && [[ -n $(ls -A -- "$root" 2>/dev/null) || ! -d $root ]]; then
    fail "Choose an empty folder or an existing Korvel Hub installation: $root is neither."
  fi
  [[ ! -e $root/korvel.portable ]] || fail "$root is a portable Korvel Hub: choose another folder."

  take_lock
  local created
  created=$(for name in "$root" "$data_home/Korvel" "$HOME/.local/bin" "$applications" "$config_home"; do
    new_folders "$name"
  done)
  mkdir -p -- "$root/versions"
  [[ -z $created ]] || printf '%s\n' "$created" >>"$root/$folders_file"
  local staging
  staging=$(mktemp -d -- "$root/versions/.hub-staging-XXXXXX")
  trap 'rm -rf -- "$staging"' EXIT
  for name in "$build_bin"/*; do
    case ${name##*/} in
    korvel-launcher | korvelhublauncher) ;;
    *) cp -R --no-dereference --preserve=mode -- "$name" "$staging/" ;;
    esac
  done
  cp -- "$build_bin/korvel-launcher" "$root/.korvel.new"
  cp -- "$build_bin/korvelhublauncher" "$root/.KorvelHub.new"
  sync -f "$staging" 2>/dev/null || sync
  if [[ -e $root/versions/$version ]]; then
    local aside
    aside=$(mktemp -d -- "$root/versions/.hub-aside-XXXXXX")
    mv -T -- "$root/versions/$version" "$aside/old"
    rm -rf -- "$aside"
  fi
  mv -T -- "$staging" "$root/versions/$version"
  trap - EXIT
  mv -f -- "$root/.korvel.new" "$root/korvel"
  mv -f -- "$root/.KorvelHub.new" "$root/KorvelHub"
  write_atomically "$root/current.txt" "$version"
  write_atomically "$record" "{\"schema\":1,\"appPath\":$(json_string "$root"),\"displayVersion\":\"$version\"}
"
  write_owned "$command_link" "$(command_text)" "$marker" 755
  write_owned "$menu_entry" "$(menu_text)" "$entry_marker"
  write_owned "$link_entry" "$(link_text)" "$entry_marker"
  if written_here "$link_entry" "$entry_marker"; then
    XDG_CONFIG_HOME=$config_home xdg-mime default "${link_entry##*/}" "$mime_type"
  fi
  echo "Installed Korvel Hub $version in $root."
  [[ :$PATH: == *":$HOME/.local/bin:"* ]] || echo "Add $HOME/.local/bin to PATH to run korvel from a terminal."
}

uninstall_root() {
  [[ -f $root/current.txt && -d $root/versions ]] || fail "No Korvel Hub installation is in $root."
  take_lock
  remove_owned "$command_link" "$(command_text)"
  remove_owned "$menu_entry" "$(menu_text)"
  remove_owned "$link_entry" "$(link_text)"
  if [[ -f $mime_list && ! -e $link_entry ]]; then
    sed -i "\\|^$mime_type=${link_entry##*/};\\?\$|d" "$mime_list"
    # xdg-mime leaves the section behind; a file holding nothing else says nothing.
    if ! grep -qv '^\[Default Applications\]$\|^[[:space:]]*$' "$mime_list"; then rm -f -- "$mime_list"; fi
  fi
  [[ $(record_root) != "$root" ]] || rm -f -- "$record"
  local created=
  [[ ! -f $root/$folders_file ]] || created=$(sort -ru -- "$root/$folders_file")
  rm -rf -- "$root/versions"
  rm -f -- "$root/korvel" "$root/KorvelHub" "$root/current.txt" "$root/.korvel.new" "$root/.KorvelHub.new" \
    "$root/$folders_file"
  rmdir -- "$root" 2>/dev/null || true
  local folder
  while IFS= read -r folder; do
    [[ -z $folder ]] || rmdir -- "$folder" 2>/dev/null || true
  done <<<"$created"
  echo "Removed Korvel Hub from $root."
}

if [[ $mode == install ]]; then install_root; else uninstall_root; fi
