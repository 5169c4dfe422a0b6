#!/bin/sh
# Runs a test program on a private session bus with an unlocked keyring of its own, with HOME
# and the XDG folders in a temporary folder, so that no test reaches the user's keyring.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
unset DISPLAY WAYLAND_DISPLAY
# CI has no standard input: the keyring's password comes through a pipe.
dbus-run-session -- sh -c '
  printf pw | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  daemon=$!
  tries=0
  until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; do
    tries=$((tries + 1))
    if [ "$tries" -ge 250 ]; then
      echo "The test keyring did not start." >&2
      kill "$daemon"
      exit 1
    fi
    sleep 0.02
  done
  export KORVEL_TEST_KEYRING_BUS="$DBUS_SESSION_BUS_ADDRESS"
  status=0
  "$@" || status=$?
  kill "$daemon"
  wait "$daemon" 2>/dev/null || true
  exit "$status"
' sh "$@"
