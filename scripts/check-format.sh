#!/usr/bin/env bash
# Checks that every C++ file of the repository follows .clang-format; lists the files that do not.
# With --fix it formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  printf '%s not found: install it with scripts/install-deps.sh (Debian package clang-format)\n' "$CLANG_FORMAT" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$CLANG_FORMAT" -i "${files[@]}"
  exit 0
fi
if ! out=$("$CLANG_FORMAT" --dry-run --Werror "${files[@]}" 2>&1); then
  printf 'not formatted (run scripts/check-format.sh --fix):\n' >&2
  printf '%s\n' "$out" | grep -oE '^[^:]+\.(cpp|h):' | sort -u | sed 's/:$//; s/^/  /' >&2
  exit 1
fi
