#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing and benchmarking Moravane needs.
# Safe to run again: packages already present are left alone. Uses sudo when not run as root.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build make pkg-config git
  clang libclang-rt-14-dev llvm
  # libraries of the core, the command-line tool and the desktop program
  libfreetype-dev libfontconfig-dev libpng-dev libcli11-dev qt6-base-dev
  # fonts that map text is drawn with (metric-compatible with the common Windows faces)
  fontconfig fonts-dejavu-core fonts-liberation2
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev imagemagick xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all packages present"
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
