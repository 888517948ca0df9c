#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each for a short time on a copy
# of its seed corpus. Exits non-zero when a target fails to build or finds a crash.
#   scripts/fuzz.sh [SECONDS]   (default 30 per target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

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
    grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$work/$name.log" | tail -n 2 || true
  fi
done
exit $status
