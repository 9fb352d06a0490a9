#!/usr/bin/env bash
# Installs what is missing, builds the program folder and starts Nuvik.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR"
# The first start makes the working database in the data folder from the base database that the
# build staged beside the program.
exec "$BUILD_DIR/stage/nuvik" "$@"
