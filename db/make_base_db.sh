#!/usr/bin/env bash
# Builds the base database from the schema scripts with Firebird's embedded engine:
#   make_base_db.sh <output .FDB> <script.sql>...
# The file is made in a private temporary folder (own lock folder, no server involved) and moved
# into place only when every script ran without error.
set -euo pipefail
out="$1"; shift
isql="${ISQL:-isql-fb}"
work="$(mktemp -d "${TMPDIR:-/tmp}/nuvik-basedb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lock"
export FIREBIRD_LOCK="$work/lock"
db="$work/NUVIK.FDB"
printf "SET SQL DIALECT 3;\nCREATE DATABASE '%s' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;\n" "$db" \
  > "$work/create.sql"
"$isql" -q -bail -i "$work/create.sql" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
for script in "$@"; do
  if ! "$isql" -q -bail -user SYSDBA -i "$script" "$db" >"$work/log" 2>&1 || grep -q '^Statement failed\|^SQL error\|^Dynamic SQL Error' "$work/log"; then
    echo "make_base_db: $script failed" >&2
    cat "$work/log" >&2
    exit 1
  fi
done
mkdir -p "$(dirname "$out")"
mv "$db" "$out.tmp"
mv "$out.tmp" "$out"
