#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for longer than CI does and prints the executions
# each reached; the aim is ten million executions per target without a finding.
#
#   bench/fuzz/run.sh [seconds per target, default 900] [target ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
SECS=${1:-900}
shift || true
exec bash scripts/fuzz.sh "$SECS" "$@"
