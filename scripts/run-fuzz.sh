#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while, starting from the seeds in fuzz/seeds/<target>.
# usage: run-fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-60}
status=0
for target in "$build"/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name for ${seconds} s"
  if ! "$target" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -artifact_prefix="$build/" -print_final_stats=1 >"$build/$name.log" 2>&1; then
    echo "$name found a failure:"; tail -n 40 "$build/$name.log"; status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$name.log" || true
  fi
done
exit $status
