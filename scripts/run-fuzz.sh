#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while, starting from the seeds in fuzz/seeds/<target>.
# The targets run side by side, as many at once as there are cores (each is one process on one).
# An input that takes longer than 25 s is a failure (a hang), not something to wait twenty minutes for.
# usage: run-fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-60}
at_once=$(nproc 2>/dev/null || echo 2)
names=()
for target in "$build"/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  names+=("$name")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  rm -f "$build/$name.status"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  while (($(jobs -rp | wc -l) >= at_once)); do wait -n || true; done
  echo "== $name for ${seconds} s"
  (
    set +e
    "$target" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -artifact_prefix="$build/$name-" -print_final_stats=1 >"$build/$name.log" 2>&1
    echo $? >"$build/$name.status"
  ) &
done
wait
status=0
for name in "${names[@]}"; do
  if [ "$(cat "$build/$name.status" 2>/dev/null)" != 0 ]; then
    echo "$name found a failure:"; tail -n 40 "$build/$name.log"; status=1
  else
    echo "== $name"; grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$name.log" || true
  fi
done
exit $status
