#!/usr/bin/env bash
# Installs the Debian packages Lorvane needs to build, test and run. Checks first, so a
# second run costs a few dpkg queries and nothing else.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev
    # Qt Charts finds its OpenGL module at configure time, which Debian ships apart.
    qt6-charts-dev libqt6opengl6-dev
    libsqlite3-dev libpcre2-dev libsodium-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-translations-l10n
    xvfb xauth fonts-noto-cjk
    openssl
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Packages are missing and this is not root: run as root, or install them yourself." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
