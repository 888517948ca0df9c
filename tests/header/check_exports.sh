#!/bin/sh
# Fails when the shared library exports anything but fwcore_ functions.
set -eu
lib="$1"
bad=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -v -E '^(fwcore_[A-Za-z0-9_]+|_init|_fini)$' || true)
if [ -n "$bad" ]; then
  echo "unexpected exported symbols:"; echo "$bad"; exit 1
fi
count=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -c '^fwcore_' || true)
echo "exported fwcore_ functions: $count"
[ "$count" -eq 39 ]
