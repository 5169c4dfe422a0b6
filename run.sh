#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main program with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
korvel_install_missing
korvel_install_backports_mesa
korvel_build build
if [ -x build/bin/korvel ]; then
  exec build/bin/korvel "$@"
fi
echo "korvel is not built yet. Programs built in build/bin:"
programs=$(ls build/bin 2>/dev/null || true)
echo "${programs:-none yet}"
