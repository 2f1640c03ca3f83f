#!/usr/bin/env bash
# Installs the build and test tools that are missing (Debian packages).
set -euo pipefail
# The fonts: Glimmet sets column text in a fixed-pitch face (DejaVu Sans
# Mono) and fits long lines with a condensed one (DejaVu Sans Condensed).
packages=(cmake ninja-build g++ clang libclang-rt-dev python3 libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-serialport-dev xvfb xauth lua5.4 fonts-dejavu-core fonts-dejavu-extra)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
