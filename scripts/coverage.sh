#!/usr/bin/env bash
# The firmware's line coverage by the project's scenarios, for its developers: builds the
# `coverage` preset (gcov instrumentation), runs the scenarios through vovsim and writes
# an HTML summary with gcovr. Not part of ./test.
#   scripts/coverage.sh                   the scenarios of scenarios/
#   scripts/coverage.sh FILE.yaml...      those
# The summary: build-coverage/coverage/index.html (one page per source file beside it);
# the totals are printed. JOBS sets the build's parallelism (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v gcovr >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "coverage: installing gcovr"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends gcovr >/dev/null ||
      { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive \
          apt-get install -y -q --no-install-recommends gcovr >/dev/null; }
  else
    echo "coverage: gcovr is missing; install it with: sudo apt-get install gcovr" >&2
    exit 1
  fi
fi

scenarios=("$@")
[ ${#scenarios[@]} -eq 0 ] && scenarios=(scenarios/*.yaml)

cmake --preset coverage >/dev/null
cmake --build --preset coverage -j "${JOBS:-4}" >/dev/null
# Counts from this run only.
find build-coverage -name '*.gcda' -delete

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=offscreen \
  build-coverage/bin/vovsim run "${scenarios[@]}" --coverage "$work/behaviour.json" | tail -n 1

out=build-coverage/coverage
rm -rf "$out"
mkdir -p "$out"
# The library: the firmware (fwcore/runtime, data, control, ui) and its host layer
# (fwcore/host); then the firmware alone.
summary() { grep -E '^(lines|functions|branches):' | sed "s/^/  $1 /"; }
gcovr --root . --filter 'fwcore/' --html-details "$out/index.html" --txt "$out/files.txt" \
  --print-summary build-coverage/fwcore 2>/dev/null | summary "library "
gcovr --root . --filter 'fwcore/(runtime|data|control|ui)/' --print-summary \
  --txt "$out/firmware.txt" build-coverage/fwcore 2>/dev/null | summary "firmware"
echo "coverage: $out/index.html ($out/files.txt: each file)"
build-coverage/bin/vovsim coverage "$work/behaviour.json" --html "$out/behaviour.html" | head -n 1
