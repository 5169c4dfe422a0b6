# Sourced by the script tests that run an installed hub: counted checks, a private Xvfb with
# lavapipe for the hub to draw on, and the wait for the picture the hub captures.
failures=0
x_server=

# check NAME COMMAND...: counts and names a command that fails.
check() {
  local name=$1
  shift
  if ! "$@"; then
    echo "FAILED: $name"
    failures=$((failures + 1))
  fi
}

# Starts Xvfb on a display it picks and names it in DISPLAY; stop_x_server ends it.
start_x_server() {
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null & echo "pid $!")
  read -r _ x_server <&3
  read -r display <&3
  export DISPLAY=:$display
  VK_ICD_FILENAMES=$(ls /usr/share/vulkan/icd.d/lvp_icd*.json | head -n 1)
  export VK_ICD_FILENAMES
}

stop_x_server() {
  [[ -z $x_server ]] || kill "$x_server" 2>/dev/null || true
}

# Whether a whole PNG file appears there within two minutes: the root KorvelHub leaves the
# version's running, so its picture is what shows that it ran.
whole_png() {
  local tries
  for ((tries = 0; tries < 1200; tries++)); do
    [[ -f $1 && $(tail -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 49454e44ae426082 ]] && return 0
    sleep 0.1
  done
  return 1
}

# close_boxes FOLDER: a box that waits for its OK would hold the hub, so a zenity first on PATH
# closes every box at once.
close_boxes() {
  mkdir -p "$1"
  printf '#!/bin/sh\nexit 1\n' >"$1/zenity"
  chmod +x "$1/zenity"
  export PATH=$1:$PATH
}
