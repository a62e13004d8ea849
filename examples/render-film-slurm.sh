#!/usr/bin/env bash
# Renders an animation script's pictures on a Slurm cluster as a job array: every task renders one
# slice of the film with `moravane-cli run-script --frames A:B`. A slice writes byte for byte the
# files a whole run would (the sky's seed is fixed), so when the array is done the folder holds
# the whole film, whichever machines drew which pictures.
#
#   sbatch --array=0-7 examples/render-film-slurm.sh MAP.lem FLY.srp OUT_DIR
#
# OUT_DIR must be on a file system every node sees. Settings by environment variable:
#   MORAVANE_CLI (default moravane-cli)   SEED (1)   PREFIX (fly; may be empty)   SIZE (550x400)
#   FORMAT (bmp)
# Afterwards, on any machine:
#   ffmpeg -framerate 25 -i OUT_DIR/fly%03d.bmp -vf "pad=ceil(iw/2)*2:ceil(ih/2)*2" -pix_fmt yuv420p film.mp4
#
#SBATCH --job-name=moravane-film
#SBATCH --cpus-per-task=4
#SBATCH --time=01:00:00
#SBATCH --output=moravane-film-%A_%a.log
set -euo pipefail

if (($# != 3)); then
  echo "usage: sbatch --array=0-N $0 MAP.lem FLY.srp OUT_DIR" >&2
  exit 2
fi
map=$1 script=$2 out=$3
cli=${MORAVANE_CLI:-moravane-cli}

# The script's pictures: one per line but the last, at most 720 (lines of blanks do not count).
lines=$(grep -c '[^[:space:]]' "$script" || true)
((lines > 721)) && lines=721
pictures=$((lines - 1))
if ((pictures < 1)); then
  echo "$script: no pictures to render" >&2
  exit 1
fi

# This task's share: the array's tasks split the pictures into equal consecutive slices.
task=$((${SLURM_ARRAY_TASK_ID:-0} - ${SLURM_ARRAY_TASK_MIN:-0}))
tasks=$((${SLURM_ARRAY_TASK_MAX:-0} - ${SLURM_ARRAY_TASK_MIN:-0} + 1))
per=$(((pictures + tasks - 1) / tasks))
first=$((task * per))
last=$((first + per - 1))
if ((first >= pictures)); then
  echo "task $task of $tasks: no pictures left for it"
  exit 0
fi
((last < pictures)) || last=$((pictures - 1))

echo "task $task of $tasks: pictures $first to $last of $pictures"
exec "$cli" run-script "$map" "$script" --out "$out" --frames "$first:$last" --jobs "${SLURM_CPUS_PER_TASK:-0}" \
  --seed "${SEED:-1}" --prefix "${PREFIX-fly}" --size "${SIZE:-550x400}" --format "${FORMAT:-bmp}" -q
