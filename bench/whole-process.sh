#!/usr/bin/env bash
# The whole `moravane-cli render` process, as a user waits for it: a generated 1025 x 1025 map drawn
# at 800 x 600 under "Summer" to a PNG, on one pinned core and on all cores, with its peak memory;
# and, in the same run, a ray tracer's height field of the same heights at the same size (POV-Ray,
# one thread, no antialiasing), as the peer a user might reach for instead. The start of the
# program alone (--version) is timed beside it, since the process pays it on every picture.
#   usage: bench/whole-process.sh [MORAVANE_CLI] [RUNS]
# Targets on a 15-core machine: at most 120 ms on one core, at most 40 ms on all cores, at most
# 60 MB of peak memory, and about 10 times faster than the ray tracer on one core. The same picture
# with shadows and sky view (render --shadows --sky-view 0.6) at most 1.5 times the plain one on
# all cores.
set -euo pipefail

cli=${1:-build/release/moravane-cli}
runs=${2:-7}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/moravane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

[ -x "$cli" ] || { echo "whole-process: no $cli (build the release preset first)" >&2; exit 1; }
if ! command -v povray >/dev/null || ! [ -x /usr/bin/time ]; then
  bash "$here/scripts/install-deps.sh" bench || echo "whole-process: POV-Ray could not be installed; timing without it" >&2
fi

map="$work/g1025.lem"
"$cli" generate -o "$map" --size 1025 --seed 1 >/dev/null
core=$(( $(nproc) > 1 ? 1 : 0 ))  # one core that is not the first, which interrupts like to use

# The median of the wall-clock milliseconds of runs of a command.
median_ms() {
  local times=() i start end
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {printf "%.1f", a[int((NR + 1) / 2)] / 1000}'
}

render=("$cli" render "$map" -o "$work/picture.png" --size 800x600 --scheme Summer -q)
one=$(median_ms taskset -c "$core" "${render[@]}" --threads 1)
all=$(median_ms "${render[@]}" --threads 0)
relief=$(median_ms "${render[@]}" --threads 0 --shadows --sky-view 0.6)
start=$(median_ms taskset -c "$core" "$cli" --version)
memory="?"
if [ -x /usr/bin/time ]; then
  memory=$({ /usr/bin/time -f '%M' "${render[@]}" --threads 0 >/dev/null; } 2>&1 | tail -n 1)
fi

echo "moravane-cli render, 1025 x 1025 map, 800 x 600, Summer, PNG (median of $runs runs):"
printf '  one core (pinned)     %8s ms   (target 120)\n' "$one"
printf '  all %2d cores          %8s ms   (target 40)\n' "$(nproc)" "$all"
awk -v relief="$relief" -v all="$all" 'BEGIN { printf "  shadows, sky view 0.6 %8s ms   (%.2f x all cores, target 1.5)\n", relief, relief / all }'
printf '  peak memory           %8s KB   (target 61440)\n' "$memory"
printf '  program start alone   %8s ms   (moravane-cli --version, one core)\n' "$start"

if command -v povray >/dev/null; then
  # The same heights as a 16-bit grey image, lowest black, highest white.
  count=$(od -An -t d4 -j 1973 -N 4 "$map" | tr -d ' ')
  od -An -v -t d2 -j 1977 -N $((count * 2)) "$map" | awk -v side=1025 '
    { for (i = 1; i <= NF; ++i) { h[n++] = $i; if (n == 1 || $i < lo) lo = $i; if (n == 1 || $i > hi) hi = $i } }
    END {
      printf "P2\n%d %d\n65535\n", side, side
      for (i = 0; i < n; ++i) printf "%d%s", (hi > lo ? int((h[i] - lo) * 65535 / (hi - lo)) : 0), (i % side == side - 1 ? "\n" : " ")
    }' > "$work/heights.pgm"
  cat > "$work/scene.pov" <<'EOF'
camera { location <-0.35, 0.45, -0.4> look_at <0.5, 0.05, 0.5> angle 60 }
light_source { <-2, 4, -1> color rgb 1 }
sky_sphere { pigment { gradient y color_map { [0 color rgb <0.85, 0.85, 0.9>] [1 color rgb <0.5, 0.6, 0.85>] } scale 2 translate -y } }
height_field { pgm "heights.pgm" smooth scale <1, 0.12, 1>
  pigment { gradient y color_map { [0 color rgb <0.2, 0.5, 0.2>] [1 color rgb <0.9, 0.9, 0.85>] } scale <1, 0.12, 1> } }
EOF
  pov=$(cd "$work" && median_ms taskset -c "$core" povray +Iscene.pov +Oray.png +W800 +H600 -A +WT1 -D -V -GA)
  echo "POV-Ray height_field of the same heights, 800 x 600, one thread, no antialiasing:"
  printf '  one core (pinned)     %8s ms\n' "$pov"
  awk -v pov="$pov" -v one="$one" 'BEGIN { printf "  ratio                 %8.1f x   (POV-Ray time / moravane-cli on one core)\n", pov / one }'
else
  echo "POV-Ray is not installed: no comparison"
fi
