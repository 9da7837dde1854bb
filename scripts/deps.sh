#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when
# they are missing. Runs as root (or through sudo when it is there).
set -euo pipefail

# Besides the build's tools and libraries: the programs the tests start (python3
# with the modules its checks import, to read what the program saved; mount, for
# a small file system of a test's own) and the benchmarks' workbook generator
# (python3-xlsxwriter). A test that finds one missing fails and names it.
packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev qt6-translations-l10n
    qt6-image-formats-plugins qt6-image-formats-plugin-pdf
    libzip-dev zlib1g-dev libisal-dev libpugixml-dev libexpat1-dev libgsf-1-dev libssl-dev
    xvfb xauth
    desktop-file-utils
    fonts-dejavu-core
    python3 python3-msoffcrypto-tool python3-xlrd python3-openpyxl python3-olefile
    mount
    python3-xlsxwriter
)
# To run the program: xdg-open shows files, folders and web pages; espeak-ng speaks
# the spoken messages.
if [[ "${1:-}" == "--run" ]]; then
    packages+=(xdg-utils espeak-ng)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Wait for another apt or dpkg run to finish instead of failing on its lock.
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
