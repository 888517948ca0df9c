#!/usr/bin/env bash
# Plays scenarios on the window in real time (RidivaruVov --play FILE --quit, offscreen),
# all at once, each with configuration and state folders of its own, and prints each one's
# result line with its wall time; a failure's report follows its line.
#   scripts/play_scenarios.sh [--bin RIDIVARUVOV] [SCENARIO...]
# Without scenarios it plays every scenarios/*.yaml (about 41 minutes: the service month
# runs at speed 1000). Exit status: that of the one scenario given, else 0 when every
# scenario passed and 1 otherwise.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin/RidivaruVov
if [ "${1:-}" = "--bin" ]; then
  bin=$2
  shift 2
fi
[ $# -eq 0 ] && set -- "$root"/scenarios/*.yaml
if [ ! -x "$bin" ]; then
  echo "play_scenarios: no program at $bin (build first: cmake --build --preset dev)" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ridivaru-play-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
names=()
i=0
for file in "$@"; do
  i=$((i + 1))
  dir=$work/$i
  mkdir -p -m 700 "$dir/config" "$dir/state" "$dir/tmp"
  names+=("$file")
  (
    t0=$(date +%s%N)
    XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state XDG_RUNTIME_DIR=$dir/tmp \
      TMPDIR=$dir/tmp QT_QPA_PLATFORM=offscreen \
      "$bin" --play "$file" --quit >"$dir/out" 2>"$dir/err"
    echo $? >"$dir/status"
    echo $((($(date +%s%N) - t0) / 1000000)) >"$dir/wall"
  ) &
done
wait

failed=0
status=0
for n in $(seq 1 $i); do
  dir=$work/$n
  status=$(cat "$dir/status")
  ms=$(cat "$dir/wall")
  line=$(grep -E '^(PASS|FAIL|TIME)' "$dir/out" | tail -n 1)
  [ -z "$line" ] && line="no result: ${names[$((n - 1))]} (status $status)"
  printf '%s  (wall %d.%03d s)\n' "$line" $((ms / 1000)) $((ms % 1000))
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    sed 's/^/    /' "$dir/err"
  fi
done
[ $i -eq 1 ] && exit "$status"
[ $failed -eq 0 ]
