#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the project's own sources in
# build/compile_commands.json (the dev build), in parallel. Fails on any finding.
# Skips with a message when clang-tidy is not installed.
#   scripts/tidy.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if ! command -v clang-tidy >/dev/null 2>&1 || ! command -v run-clang-tidy >/dev/null 2>&1; then
  echo "tidy: clang-tidy is not installed, skipped"
  exit 0
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing: configure and build the dev preset first" >&2
  exit 1
fi
jobs=${TIDY_JOBS:-$(nproc 2>/dev/null || echo 2)}
root=$(pwd)
# The project's own sources and headers: nothing generated in the build folders (moc).
# The test programs themselves are left out (TIDY_TESTS=1 takes them in): each of them
# parses GoogleTest or QtTest again, which doubles the step's time on a small machine,
# while the fixtures and builders they share (tests/support) are checked.
if [ "${TIDY_TESTS:-0}" = 1 ]; then
  own="^$root/(fwcore|sim|tests|benchmarks|fuzz)/"
else
  own="^$root/(fwcore|sim|benchmarks|fuzz|tests/support)/"
fi
log=${TIDY_LOG:-$(mktemp)}
[ -z "${TIDY_LOG:-}" ] && trap 'rm -f "$log"' EXIT
# The compile commands are g++'s: clang-tidy's own compiler reads -Wconversion with the sign
# conversions that g++ leaves out for C++ (see project_warnings in CMakeLists.txt).
run-clang-tidy -quiet -p "$build" -j "$jobs" -header-filter="$own" \
  -extra-arg=-Wno-sign-conversion -extra-arg=-Wno-unknown-warning-option "$own" >"$log" 2>&1
status=$?
# Findings, each once (a header's finding shows in every file that includes it).
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u)
if [ -n "$findings" ] || [ $status -ne 0 ]; then
  if [ -n "$findings" ]; then
    echo "$findings"
    echo "tidy: $(echo "$findings" | wc -l) finding(s)"
  else
    tail -n 40 "$log"
    echo "tidy: clang-tidy failed (status $status)"
  fi
  exit 1
fi
echo "tidy: no findings"
