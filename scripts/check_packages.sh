#!/usr/bin/env bash
# Fails naming each Debian package whose files a build used but which scripts/prepare.sh neither
# installs nor brings in through what it installs: a package that merely happens to be on this
# machine would be missing on a fresh one.
#
# Usage: scripts/check_packages.sh [--without PACKAGE]... BUILD_DIR...
#   --without PACKAGE  checks as if the scripts did not install PACKAGE (how the check is tested)
#
# What a build used, outside the source tree and the build folder: every header in ninja's
# dependency log, every file CMake read while configuring, every program the build ran, every
# file the compiler drivers pass to the assembler and the linker (start files, libraries behind
# -l, the linker itself), and every shared library the built programs load, through the dynamic
# loader or by name through dlopen. The programs CMake merely found (its toolchain probes, the
# tests' Node, which may come from elsewhere) count only where a build command runs them.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=prepare.sh
source "$source_dir/scripts/prepare.sh"

without=()
build_dirs=()
while (($#)); do
  case $1 in
    --without) without+=("$2"); shift 2 ;;
    *) build_dirs+=("$1"); shift ;;
  esac
done
if ((${#build_dirs[@]} == 0)); then
  echo "Name the build folders to check: scripts/check_packages.sh [--without PACKAGE]... BUILD_DIR..." >&2
  exit 2
fi

listed=("${KORVEL_PACKAGES[@]}" "$KORVEL_BACKPORTS_PACKAGE" "${KORVEL_NODE_PACKAGES[@]}")
for package in "${without[@]}"; do
  found=
  for i in "${!listed[@]}"; do
    if [ "${listed[$i]}" = "$package" ]; then unset 'listed[i]'; found=yes; fi
  done
  if [ -z "$found" ]; then
    echo "Package $package is not one that scripts/prepare.sh installs, so it cannot be left out." >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# used: one "path<TAB>how the build used it" a line.
used=$work/used
: >"$used"
note() { awk -v how="$1" 'NF { print $0 "\t" how }' >>"$used"; }

# The files a compiler driver's -### plan names: its programs, the absolute files among their
# arguments, and each -l library found along the -L folders as the linker searches them.
driver_plan_files() {
  awk '
    /^ / {
      gsub(/"/, "")
      n = split($0, word, " ")
      print "program\t" word[1]
      ndirs = 0
      for (i = 2; i <= n; i++) {
        if (word[i] ~ /^-L\//) dirs[++ndirs] = substr(word[i], 3)
        else if (word[i] ~ /^-l./) libs[substr(word[i], 3)] = 1
        else if (word[i] ~ /^\//) print "file\t" word[i]
        else if (word[i] == "-plugin" && word[i + 1] ~ /^\//) print "file\t" word[++i]
      }
      for (lib in libs) print "lib\t" lib "\t" join(dirs, ndirs)
      delete libs
    }
    function join(list, count,   text, i) {
      for (i = 1; i <= count; i++) text = text (i > 1 ? ":" : "") list[i]
      return text
    }' | while IFS=$'\t' read -r kind name dirs; do
    case $kind in
      program) if [[ $name == /* ]]; then echo "$name"; else command -v "$name" || true; fi ;;
      file) if [ -f "$name" ]; then echo "$name"; fi ;;
      lib)
        local dir
        IFS=: read -ra search <<<"$dirs"
        for dir in "${search[@]}"; do
          if [ -e "$dir/lib$name.so" ]; then echo "$dir/lib$name.so"; break; fi
          if [ -e "$dir/lib$name.a" ]; then echo "$dir/lib$name.a"; break; fi
        done
        ;;
    esac
  done
}

# The shared libraries a program or library loads, as the dynamic loader finds them.
loaded_libraries() {
  ldd "$@" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// && $2 ~ /^\(0x/ { print $1 }'
}

programs=$work/programs
: >"$programs"
for dir in "${build_dirs[@]}"; do
  dir=$(cd "$dir" && pwd)
  ninja -C "$dir" -t deps | awk -v dir="$dir" '/^    / { sub(/^ +/, ""); print ($0 ~ /^\// ? $0 : dir "/" $0) }' |
    sort -u | note header
  ninja -C "$dir" -t query build.ninja | awk '/^  outputs:/ { exit } /^    (\| )?\// { print $NF }' | note configure
  driver=$(awk -F= '/^CMAKE_CXX_COMPILER:/ { print $2 }' "$dir/CMakeCache.txt")
  command -v ninja | note program
  "$driver" -print-prog-name=ld | while read -r ld; do command -v "$ld" || true; done | note program
  # Each command's programs; each link run again as the driver's plan only, and one compile too.
  compiled=
  ninja -C "$dir" -t commands | sed 's/ && /\n/g' >"$work/commands"
  awk '$1 ~ /^\// { print $1 }' "$work/commands" | sort -u | note program
  while read -r command; do
    [[ $command == "$driver "* ]] || continue
    if [[ $command == *" -c "* ]]; then
      [ -z "$compiled" ] || continue
      compiled=yes
    else
      awk '{ for (i = 1; i < NF; i++) if ($i == "-o") print $(i + 1) }' <<<"$command" |
        while read -r output; do
          if [[ $output != /* ]]; then output=$dir/$output; fi
          echo "$output"
        done >>"$programs"
    fi
    (cd "$dir" && eval "$command -###") 2>&1 | driver_plan_files | note linked
  done <"$work/commands"
done

# What the built programs load: their own libraries, and those they open by name at run time.
mapfile -t built < <(sort -u "$programs" | while read -r path; do if [ -x "$path" ]; then echo "$path"; fi; done)
if ((${#built[@]})); then
  loaded_libraries "${built[@]}" | sort -u | note loaded
  for program in "${built[@]}"; do
    objcopy -O binary --only-section=.rodata "$program" /dev/stdout 2>/dev/null |
      grep -aoE 'lib[A-Za-z0-9_+-]+\.so\.[0-9]+' || true
  done | sort -u >"$work/opened_names"
  ldconfig -p | awk 'NR == FNR { wanted[$1] = 1; next } $1 in wanted && /x86-64/ { print $NF }' \
    "$work/opened_names" - | sort -u >"$work/opened"
  note opened <"$work/opened"
  if [ -s "$work/opened" ]; then
    mapfile -t opened <"$work/opened"
    loaded_libraries "${opened[@]}" | sort -u | note opened
  fi
fi

# Each file once, outside the tree and the build folders, with the names dpkg may know it by: as
# named, fully resolved, and each under its other name across the /usr merge.
sort -t$'\t' -k1,1 -u "$used" >"$work/unique"
cut -f1 "$work/unique" | xargs -r -d '\n' realpath -s -m -- >"$work/named"
cut -f1 "$work/unique" | xargs -r -d '\n' realpath -m -- >"$work/resolved"
excluded=$(realpath "$source_dir" "${build_dirs[@]}" | paste -sd '\t')
paste "$work/named" <(cut -f2 "$work/unique") "$work/resolved" | awk -F'\t' -v OFS='\t' -v excluded="$excluded" '
  BEGIN { roots = split(excluded, root, "\t") }
  function inside(path,   i) {
    for (i = 1; i <= roots; i++) if (index(path "/", root[i] "/") == 1) return 1
    return 0
  }
  function other(path) {
    if (path ~ /^\/usr\/(lib|lib32|lib64|libx32|bin|sbin)\//) return substr(path, 5)
    if (path ~ /^\/(lib|lib32|lib64|libx32|bin|sbin)\//) return "/usr" path
    return ""
  }
  inside($1) || inside($3) { next }
  { print $1, $2, $1, other($1), $3, other($3) }' >"$work/files"

# Which packages own each name, from one dpkg call.
cut -f3- "$work/files" | tr '\t' '\n' | awk 'NF' | sort -u >"$work/names"
xargs -r -d '\n' dpkg-query -S <"$work/names" 2>/dev/null |
  awk '!/^diversion / { split($0, part, ": /"); print "/" part[2] "\t" part[1] }' >"$work/owners" || true

# The packages a fresh machine has: the scripts' own, everything they depend on as installed
# here, and the base system every Debian has.
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Essential}\t${Priority}\t${Pre-Depends}, ${Depends}\t${Provides}\n' |
  awk -F'\t' -v roots="${listed[*]}" '
    function bare(name) {
      sub(/\(.*\)/, "", name)
      sub(/:[a-z0-9]+/, "", name)
      gsub(/ /, "", name)
      return name
    }
    function known(name) { return (name in installed) || (name in providers) }
    function reach(name,   count, who, i) {
      if (name in installed) queue[++tail] = name
      count = split(providers[name], who, " ")
      for (i = 1; i <= count; i++) queue[++tail] = who[i]
    }
    $1 ~ /^ii/ {
      installed[$2] = 1
      depends[$2] = $5
      count = split($6, provided, ",")
      for (i = 1; i <= count; i++) providers[bare(provided[i])] = providers[bare(provided[i])] " " $2
      if ($3 == "yes" || $4 == "required") base[$2] = 1
    }
    END {
      count = split(roots, root, " ")
      for (i = 1; i <= count; i++) reach(root[i])
      for (name in base) reach(name)
      for (head = 1; head <= tail; head++) {
        name = queue[head]
        if (name in present) continue
        present[name] = 1
        print name
        # Of each group of alternatives, the first that this machine has is the one taken.
        groups = split(depends[name], group, ",")
        for (g = 1; g <= groups; g++) {
          alternatives = split(group[g], alternative, "|")
          for (a = 1; a <= alternatives; a++) {
            choice = bare(alternative[a])
            if (choice != "" && known(choice)) { reach(choice); break }
          }
        }
      }
    }' >"$work/present"

# One line for each package missing from that set, naming the files it supplied, and one for
# each file no package owns.
awk -F'\t' '
  FILENAME == ARGV[1] { present[$1] = 1; next }
  FILENAME == ARGV[2] { owners[$1] = owners[$1] ", " $2; next }
  {
    found = 0
    for (i = 3; i <= 6; i++) {
      if ($i == "" || !($i in owners)) continue
      count = split(owners[$i], package, ", ")
      for (p = 2; p <= count; p++) {
        name = package[p]
        sub(/:.*/, "", name)
        found = 1
        if (!(name in present) && index(files[name] "\n", "\n" $1 " (" $2 ")\n") == 0) {
          files[name] = files[name] "\n" $1 " (" $2 ")"
          if (!(name in order)) order[name] = ++packages
        }
      }
    }
    if (!found) stray[++strays] = $1 " (" $2 ")"
    checked++
  }
  END {
    for (name in order) {
      count = split(substr(files[name], 2), file, "\n")
      shown = file[1]
      for (i = 2; i <= count && i <= 3; i++) shown = shown ", " file[i]
      if (count > 3) shown = shown " and " count - 3 " more"
      line[order[name]] = "Package " name " is neither installed by scripts/prepare.sh nor pulled in by a package it installs, yet the build used its " shown "."
    }
    for (i = 1; i <= packages; i++) print line[i] > "/dev/stderr"
    for (i = 1; i <= strays; i++)
      print "No Debian package owns " stray[i] ", which the build used: a fresh machine will not have it." > "/dev/stderr"
    if (packages || strays) exit 1
    print "Every one of the " checked " files from outside the tree that the build used comes from a package scripts/prepare.sh installs."
  }' "$work/present" "$work/owners" "$work/files"
