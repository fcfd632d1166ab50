#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need.
# Extra package names may be given as arguments. Idempotent: does nothing (and touches no network) when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build lld pkg-config
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    libqt5charts5-dev libqt5svg5-dev
    libhidapi-dev libudev-dev
    xvfb xauth
    fonts-noto-cjk
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
