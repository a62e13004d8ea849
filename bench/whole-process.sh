#!/usr/bin/env bash
# Whole `moravane-cli` processes, as a user waits for them, each timed over RUNS runs and told as
# the median with the fastest and slowest beside it, with the machine's load before and after:
# - a real elevation model (the Jacksboro fault DEM, 344 x 403 points of 3 arc-seconds, that
#   Debian's matplotlib data ships) resampled to 1025 x 1025 points and imported, drawn at
#   800 x 600 to a BMP plainly (--no-shadows --no-sky-view --no-colour-ramp) and as the import left
#   it (shadows, sky view 0.6, the land ramp), on one pinned core and on all cores; in the same run
#   a ray tracer's height field of the same heights at the same size (POV-Ray, one thread, no
#   antialiasing), the peer a user might reach for instead, the ratio told both of the medians and
#   run by run in turn on the same core (the fairer of the two: this machine's cores differ in
#   speed by up to half from minute to minute);
# - a generated 1025 x 1025 map drawn the same way (the cheaper map that earlier figures used), and
#   the start of the program alone (--version), which every process pays;
# - a generated 8192 x 8192 map (67 million cells) drawn at 800 x 600, with the peak memory, and
#   `generate --size 8192` itself;
# - the import of an 8193 x 8193 GeoTIFF (the same DEM resampled), averaged to the default 1025
#   points a side and to 8192.
#   usage: bench/whole-process.sh [MORAVANE_CLI] [RUNS]
# Targets on a 15-core machine in quiet minutes: the real DEM at least 20 x faster than POV-Ray on
# one core and 35 x on all cores; the 8192 x 8192 picture in at most 1.2 s on one core and 0.2 s on
# all cores; generate --size 8192 and the import of the 8193 x 8193 GeoTIFF in at most 2 s each.
# Timings of a loaded machine say little: the load is printed so that a reader can tell.
set -euo pipefail

cli=${1:-build/release/moravane-cli}
runs=${2:-7}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/moravane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
dem_npz=/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz

[ -x "$cli" ] || { echo "whole-process: no $cli (build the release preset first)" >&2; exit 1; }
if ! command -v povray >/dev/null || ! [ -x /usr/bin/time ] || ! [ -f "$dem_npz" ] || ! command -v gdal_translate >/dev/null; then
  bash "$here/scripts/install-deps.sh" bench || echo "whole-process: the benchmark's packages could not be installed" >&2
fi
# The Python with numpy: the one the build found, else the system's.
python=$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' "$(dirname "$cli")/CMakeCache.txt" 2>/dev/null || true)
python=${python:-/usr/bin/python3}
core=$(( $(nproc) > 1 ? 1 : 0 ))  # one core that is not the first, which interrupts like to use
load() { cut -d ' ' -f 1-3 /proc/loadavg; }
echo "load average before: $(load) ($(nproc) cores)"

# "median (fastest .. slowest)" of the wall-clock milliseconds of n runs of a command.
timed() {
  local n=$1 times=() i start end
  shift
  for ((i = 0; i < n; ++i)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1}
    END {printf "%.1f (%.1f .. %.1f)", a[int((NR + 1) / 2)] / 1000, a[1] / 1000, a[NR] / 1000}'
}
median() { echo "${1%% *}"; }
# The peak memory in KB of one run of a command.
peak() {
  if [ -x /usr/bin/time ]; then /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1 && cat "$work/peak"; else echo "?"; fi
}
row() { printf '  %-34s %28s ms   %s\n' "$1" "$2" "${3:-}"; }

# POV-Ray's height field of a map's heights (a 16-bit grey image, lowest black, highest white),
# 800 x 600: the scene, and one run of it on the pinned core.
povray_scene() {
  local map=$1 side=$2 count
  count=$(od -An -t d4 -j 1973 -N 4 "$map" | tr -d ' ')
  od -An -v -t d2 -j 1977 -N $((count * 2)) "$map" | awk -v side="$side" '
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
}
povray_run() { (cd "$work" && taskset -c "$core" povray +Iscene.pov +Oray.png +W800 +H600 -A +WT1 -D -V -GA); }
# The timing of POV-Ray's runs of a map's heights.
povray_of() {
  povray_scene "$@"
  timed "$runs" povray_run
}
# The wall-clock microseconds of one run of a command.
once() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
# POV-Ray's time over the command's, run after run in turn, as "median (lowest .. highest)" of the
# pairs: the cores of this machine differ in speed from minute to minute (other machines share
# them), so a ratio is only fair between runs of the same minute on the same core.
paired_ratio() {
  local n=$1 i ours pov ratios=()
  shift
  for ((i = 0; i < n; ++i)); do
    ours=$(once "$@")
    pov=$(once povray_run)
    ratios+=("$(awk -v a="$ours" -v b="$pov" 'BEGIN { printf "%.3f", b / a }')")
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk '{r[NR] = $1}
    END {printf "%.1f x (%.1f .. %.1f)", r[int((NR + 1) / 2)], r[1], r[NR]}'
}
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN { printf "%.1f x", a / b }'; }

# The real DEM at 1025 x 1025 points 30 m apart (bilinear between its points), as an ESRI ASCII
# grid, which the import reads.
have_dem=0
if [ -f "$dem_npz" ] && "$python" -c 'import numpy' 2>/dev/null; then
  "$python" - "$dem_npz" "$work/dem1025.asc" <<'EOF'
import sys
import numpy as np
z = np.load(sys.argv[1])["elevation"].astype(np.float64)
side = 1025
rows = np.linspace(0, z.shape[0] - 1, side)
cols = np.linspace(0, z.shape[1] - 1, side)
across = np.array([np.interp(cols, np.arange(z.shape[1]), row) for row in z])
grid = np.array([np.interp(rows, np.arange(z.shape[0]), across[:, c]) for c in range(side)]).T
with open(sys.argv[2], "w") as f:
    f.write(f"ncols {side}\nnrows {side}\nxllcorner 0\nyllcorner 0\ncellsize 30\nNODATA_value -9999\n")
    np.savetxt(f, np.rint(grid), fmt="%d")
EOF
  "$cli" import "$work/dem1025.asc" -o "$work/dem.lem" -q && have_dem=1
fi
"$cli" generate -o "$work/g1025.lem" --size 1025 --seed 1 >/dev/null

picture=(-o "$work/picture.bmp" --size 800x600 -q)
plain=(--no-shadows --no-sky-view --no-colour-ramp)
if ((have_dem)); then
  dem_one=$(timed "$runs" taskset -c "$core" "$cli" render "$work/dem.lem" "${picture[@]}" "${plain[@]}" --threads 1)
  dem_all=$(timed "$runs" "$cli" render "$work/dem.lem" "${picture[@]}" "${plain[@]}" --threads 0)
  relief_one=$(timed "$runs" taskset -c "$core" "$cli" render "$work/dem.lem" "${picture[@]}" --threads 1)
  relief_all=$(timed "$runs" "$cli" render "$work/dem.lem" "${picture[@]}" --threads 0)
  dem_memory=$(peak "$cli" render "$work/dem.lem" "${picture[@]}" --threads 0)
fi
gen_one=$(timed "$runs" taskset -c "$core" "$cli" render "$work/g1025.lem" "${picture[@]}" --scheme Summer --threads 1)
gen_all=$(timed "$runs" "$cli" render "$work/g1025.lem" "${picture[@]}" --scheme Summer --threads 0)
gen_memory=$(peak "$cli" render "$work/g1025.lem" "${picture[@]}" --scheme Summer --threads 0)
start=$(timed "$runs" taskset -c "$core" "$cli" --version)

echo "Real DEM (Jacksboro fault, resampled to 1025 x 1025), 800 x 600, BMP; ms, median (fastest .. slowest) of $runs:"
if ((have_dem)); then
  row "plain, one core (pinned)" "$dem_one"
  row "plain, all cores" "$dem_all"
  row "relief as imported, one core" "$relief_one"
  row "relief as imported, all cores" "$relief_all"
  printf '  %-34s %28s KB\n' "peak memory, relief, all cores" "$dem_memory"
else
  echo "  no DEM: $dem_npz or numpy is missing"
fi
echo "Generated map, 1025 x 1025, Summer, 800 x 600, BMP:"
row "one core (pinned)" "$gen_one"
row "all cores" "$gen_all"
printf '  %-34s %28s KB\n' "peak memory, all cores" "$gen_memory"
row "program start alone (--version)" "$start"

if command -v povray >/dev/null; then
  echo "POV-Ray height_field of the same heights, 800 x 600, one thread, no antialiasing:"
  if ((have_dem)); then
    pov_dem=$(povray_of "$work/dem.lem" 1025)
    row "real DEM, one core (pinned)" "$pov_dem"
    printf '  %-34s %28s\n' "ratio, plain, one core (medians)" "$(ratio "$pov_dem" "$dem_one")"
    printf '  %-34s %28s\n' "ratio, plain, all cores (medians)" "$(ratio "$pov_dem" "$dem_all")"
    printf '  %-34s %28s   (target 20 x)\n' "ratio, plain, one core, in pairs" \
      "$(paired_ratio "$runs" taskset -c "$core" "$cli" render "$work/dem.lem" "${picture[@]}" "${plain[@]}" --threads 1)"
    printf '  %-34s %28s   (target 35 x)\n' "ratio, plain, all cores, in pairs" \
      "$(paired_ratio "$runs" "$cli" render "$work/dem.lem" "${picture[@]}" "${plain[@]}" --threads 0)"
    printf '  %-34s %28s\n' "ratio, relief, one core" "$(ratio "$pov_dem" "$relief_one")"
    printf '  %-34s %28s\n' "ratio, relief, all cores" "$(ratio "$pov_dem" "$relief_all")"
  fi
  pov_gen=$(povray_of "$work/g1025.lem" 1025)
  row "generated map, one core (pinned)" "$pov_gen"
  printf '  %-34s %28s\n' "ratio, one core" "$(ratio "$pov_gen" "$gen_one")"
  printf '  %-34s %28s\n' "ratio, all cores" "$(ratio "$pov_gen" "$gen_all")"
else
  echo "POV-Ray is not installed: no comparison"
fi

echo "Generated map, 8192 x 8192 (67 million cells), Summer, 800 x 600, BMP:"
big_runs=$(( runs < 3 ? runs : 3 ))
generate=$(timed "$big_runs" "$cli" generate -o "$work/g8192.lem" --size 8192 --seed 1 -q)
generate_memory=$(peak "$cli" generate -o "$work/g8192.lem" --size 8192 --seed 1 -q)
big=(render "$work/g8192.lem" "${picture[@]}" --scheme Summer)
row "generate --size 8192" "$generate" "(target 2000)"
printf '  %-34s %28s KB\n' "generate, peak memory" "$generate_memory"
row "picture, one core (pinned)" "$(timed "$big_runs" taskset -c "$core" "$cli" "${big[@]}" --threads 1)" "(target 1200)"
row "picture, all cores" "$(timed "$runs" "$cli" "${big[@]}" --threads 0)" "(target 200)"
printf '  %-34s %28s KB\n' "picture, peak memory, all cores" "$(peak "$cli" "${big[@]}" --threads 0)"
rm -f "$work/g8192.lem"*

if ((have_dem)) && command -v gdal_translate >/dev/null; then
  echo "Import of an 8193 x 8193 GeoTIFF (16-bit heights, 128 MB):"
  gdal_translate -q -ot Int16 -outsize 8193 8193 -r bilinear "$work/dem1025.asc" "$work/dem8193.tif"
  row "averaged to 1025 points a side" "$(timed "$big_runs" "$cli" import "$work/dem8193.tif" -o "$work/i.lem" -q)" "(target 2000)"
  row "averaged to 8192 (--max-size)" \
    "$(timed "$big_runs" "$cli" import "$work/dem8193.tif" -o "$work/i.lem" -q --max-size 8192)" "(target 2000)"
  printf '  %-34s %28s KB\n' "--max-size 8192, peak memory" \
    "$(peak "$cli" import "$work/dem8193.tif" -o "$work/i.lem" -q --max-size 8192)"
fi
echo "load average after: $(load)"
