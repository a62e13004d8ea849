#!/usr/bin/env bash
# Installs the Debian packages that one or more jobs need; the only place that knows package names.
#   usage: install-deps.sh [demo|test|asan|tsan|fuzz|bench|ui|python|all]...   (default: all)
# Safe to run again: packages already present are left alone. Uses sudo when not run as root.
set -euo pipefail

# What every build needs: the tool chain and the core's libraries (nlohmann-json reads and writes
# the map's companion file), and the fonts map text is drawn with (metric-compatible with the
# common Windows faces).
build=(g++ cmake ninja-build make pkg-config
       libfreetype-dev libfontconfig-dev libpng-dev libcli11-dev nlohmann-json3-dev
       fontconfig fonts-dejavu-core fonts-liberation2)
# The tests: GoogleTest, and ImageMagick's identify as an independent reader of our pictures;
# GNU Parallel and ffmpeg for the film tests (slices shared out, frames made into a film).
test=(libgtest-dev libgmock-dev imagemagick parallel ffmpeg gmt-common python3-pytest)
# The benchmarks; POV-Ray's height field is the peer the whole-process timing is measured against,
# GNU time reports the peak memory; matplotlib's data holds the real elevation model it is
# measured on, and GDAL's tools resample it into a large GeoTIFF for the import's timing.
bench=(libbenchmark-dev povray time python-matplotlib-data gdal-bin)
# The DEM import of the command line (the fuzz build leaves it out).
gdal=(libgdal-dev)
# The Python module: pybind11, Python's headers and numpy (setuptools, pip and venv for pip install .).
python=(pybind11-dev python3-dev python3-numpy python3-setuptools python3-pip python3-venv)
# The desktop program (its tests run on Qt's offscreen platform; Xvfb is for looking at it by hand).
ui=(qt6-base-dev)

packages=()
need_clang_runtime=0
add() { packages+=("$@"); }

(($# > 0)) || set -- all
for job in "$@"; do
  case "$job" in
    demo) add "${build[@]}" "${gdal[@]}" "${ui[@]}" "${python[@]}" ;;
    test | asan | tsan) add "${build[@]}" "${gdal[@]}" "${test[@]}" "${ui[@]}" "${python[@]}" ;;
    bench) add "${build[@]}" "${gdal[@]}" "${bench[@]}" "${ui[@]}" "${python[@]}" ;;
    fuzz) add "${build[@]}" clang llvm; need_clang_runtime=1 ;;
    ui) add "${build[@]}" "${gdal[@]}" "${ui[@]}" "${python[@]}" xvfb xauth ;;
    python) add "${build[@]}" "${gdal[@]}" "${python[@]}" ;;
    all) add "${build[@]}" "${gdal[@]}" "${test[@]}" "${bench[@]}" "${ui[@]}" "${python[@]}" clang llvm
         need_clang_runtime=1 ;;
    *) echo "install-deps: unknown job '$job' (demo, test, asan, tsan, fuzz, bench, ui, python, all)" >&2; exit 2 ;;
  esac
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
updated=0

install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
  done
  ((${#missing[@]})) || return 0
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ((updated == 0)); then "${sudo[@]}" apt-get update -qq; updated=1; fi
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Unique, in order.
declare -A seen=()
unique=()
for p in "${packages[@]}"; do [ -n "${seen[$p]:-}" ] || { seen[$p]=1; unique+=("$p"); }; done
install_missing "${unique[@]}"

# libFuzzer's runtime comes in a package named after clang's major version, which differs between
# Debian releases: ask the installed clang.
if ((need_clang_runtime)); then
  major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  [ -n "$major" ] || { echo "install-deps: cannot tell clang's version" >&2; exit 1; }
  install_missing "libclang-rt-$major-dev"
fi
((updated)) || echo "install-deps: all packages present for: $*"
