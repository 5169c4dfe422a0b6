#!/bin/sh
# Runs a test program on a private session bus with a keyring of its own (unlocked unless told),
# with HOME and the XDG folders in a temporary folder, so that no test reaches the user's keyring.
#   with_keyring.sh [--data DIR] [--locked] [--bus-folder DIR] program [argument...]
# --data keeps the keyring's files in DIR, where a later run finds them again; --locked starts
# the keyring without unlocking it, as after a reboot with no desktop session to unlock it;
# --bus-folder puts the bus's socket at DIR/<uid>/bus, as a user's session bus under /run/user.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
data="$scratch/data" unlock=--unlock busFolder=
while [ "$#" -gt 0 ]; do
  case "$1" in
    --data) data=$2; shift 2 ;;
    --locked) unlock=; shift ;;
    --bus-folder) busFolder=$2; shift 2 ;;
    *) break ;;
  esac
done
export HOME="$scratch/home" XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" KORVEL_TEST_KEYRING_UNLOCK="$unlock"
unset DISPLAY WAYLAND_DISPLAY
config=/usr/share/dbus-1/session.conf
if [ -n "$busFolder" ]; then
  mkdir -p "$busFolder/$(id -u)"
  config="$scratch/bus.conf"
  cat >"$config" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$busFolder/$(id -u)/bus</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
fi
# CI has no standard input: the keyring's password comes through a pipe.
dbus-run-session --config-file="$config" -- sh -c '
  if [ -n "$KORVEL_TEST_KEYRING_UNLOCK" ]; then
    printf pw | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  else
    gnome-keyring-daemon --foreground --components=secrets </dev/null >/dev/null 2>&1 &
  fi
  daemon=$!
  unset KORVEL_TEST_KEYRING_UNLOCK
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
