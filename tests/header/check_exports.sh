#!/usr/bin/env bash
# Fails unless the shared library exports exactly the functions of exports.txt (beside
# this script): nothing but fwcore_ functions, none missing, none added unlisted.
set -eu
lib="$1"
list="$(dirname "$0")/exports.txt"
bad=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -v -E '^(fwcore_[A-Za-z0-9_]+|_init|_fini)$' || true)
if [ -n "$bad" ]; then
  echo "unexpected exported symbols:"; echo "$bad"; exit 1
fi
have=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep '^fwcore_' | LC_ALL=C sort || true)
want=$(grep -v '^#' "$list" | LC_ALL=C sort)
if [ "$have" != "$want" ]; then
  echo "the exports differ from $list (< listed, > exported):"
  diff <(echo "$want") <(echo "$have") || true
  exit 1
fi
echo "exported fwcore_ functions: $(echo "$have" | wc -l)"
