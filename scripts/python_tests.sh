#!/usr/bin/env bash
# Runs the Python binding's tests (python/tests) and the scenarios through its pytest
# plugin, against the dev build (build/lib, build/bin). Skipped, with a message, when no
# python3 has pytest: the first of python3 on PATH and the system's /usr/bin/python3
# that imports it is used.
set -uo pipefail
cd "$(dirname "$0")/.."
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import pytest' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "python binding: skipped, no python3 here has pytest (install python3-pytest)"
  exit 0
fi
if [ ! -e build/lib/libfwpanel.so.1 ] || [ ! -x build/bin/vovsim ]; then
  echo "python binding: build the dev preset first (build/lib/libfwpanel.so.1, build/bin/vovsim)" >&2
  exit 1
fi
# The tree's libraries and runner, not installed ones; no bytecode left in the tree.
export FWCORE_LIBDIR="$PWD/build/lib" VOVSIM="$PWD/build/bin/vovsim" PYTHONDONTWRITEBYTECODE=1
"$python" -m pytest -q -p no:cacheprovider python/tests scenarios
