#!/usr/bin/env bash
# Runs one database test script against a fresh copy of the base database (embedded engine):
#   run_sql_test.sh <base .FDB> <asserts.sql> <test.sql>
# The script fails on the first failed statement or assertion.
set -euo pipefail
base="$1"; asserts="$2"; test="$3"
isql="${ISQL:-isql-fb}"
work="$(mktemp -d "${TMPDIR:-/tmp}/nuvik-dbtest.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lock"
export FIREBIRD_LOCK="$work/lock"
cp "$base" "$work/t.fdb"
for script in "$asserts" "$test"; do
  if ! "$isql" -q -bail -user SYSDBA -i "$script" "$work/t.fdb" >"$work/log" 2>&1; then
    echo "--- $script failed:" >&2
    cat "$work/log" >&2
    exit 1
  fi
done
echo "ok: $(basename "$test")"
