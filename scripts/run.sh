#!/usr/bin/env bash
# Installs what is missing, builds the program folder and starts Nuvik.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR"
# Set-up: an empty data folder gets a copy of the base database the build made.
DATA_DIR=${NUVIK_DATA_DIR:-$HOME/NUVIK_Data}
if [ ! -e "$DATA_DIR/NUVIK.FDB" ]; then
  mkdir -p "$DATA_DIR"
  cp "$BUILD_DIR/stage/NUVIK.FDB" "$DATA_DIR/NUVIK.FDB"
  chmod 600 "$DATA_DIR/NUVIK.FDB"
fi
exec "$BUILD_DIR/stage/nuvik" "$@"
