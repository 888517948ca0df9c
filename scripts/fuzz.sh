#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset), replays each target's regression inputs
# (fuzz/regressions/NAME: every input that once found a fault) and then fuzzes it for a
# short time on a copy of its seed corpus (fuzz/corpus/NAME). Exits non-zero when a
# target fails to build, a regression input fails again or a new crash is found; a new
# crash's input is kept in build-fuzz/artifacts, to be added to fuzz/regressions/NAME.
#   scripts/fuzz.sh [SECONDS]   (default 30 per target; FUZZ_SECONDS does the same)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-30}}

cmake --preset fuzz >/dev/null
targets=$(find fuzz -maxdepth 1 -name '*_fuzz.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
[ -z "$targets" ] && { echo "fuzz: no targets"; exit 0; }
# shellcheck disable=SC2086
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)" --target $targets

work=$(mktemp -d "${TMPDIR:-/tmp}/fwcore-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for t in $targets; do
  name=${t%_fuzz}
  if [ ! -x "build-fuzz/bin/$t" ]; then
    echo "fuzz: $t was not built"
    status=1
    continue
  fi
  if [ -d "fuzz/regressions/$name" ] && [ -n "$(ls -A "fuzz/regressions/$name")" ]; then
    count=$(find "fuzz/regressions/$name" -type f | wc -l)
    if build-fuzz/bin/"$t" -runs=1 "fuzz/regressions/$name"/* >"$work/$name-regressions.log" 2>&1; then
      echo "fuzz: $t: $count regression inputs pass"
    else
      echo "fuzz: $t: a regression input FAILED again"
      tail -n 40 "$work/$name-regressions.log"
      status=1
      continue
    fi
  fi
  corpus="$work/$name"
  mkdir -p "$corpus" "$work/artifacts-$name"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  echo "fuzz: $t for ${seconds}s"
  if ! build-fuzz/bin/"$t" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$work/artifacts-$name/" "$corpus" \
      >"$work/$name.log" 2>&1; then
    echo "fuzz: $t FAILED"
    tail -n 60 "$work/$name.log"
    mkdir -p build-fuzz/artifacts
    cp -r "$work/artifacts-$name/." build-fuzz/artifacts/ 2>/dev/null || true
    status=1
  else
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -n 1)
    echo "fuzz: $t: ${runs:-?} inputs, no crash"
  fi
done
exit $status
