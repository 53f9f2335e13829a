#!/usr/bin/env bash
# Installs the Debian packages Lorvane needs to build, test and run, and nothing the build and the
# tests do not use. Checks first, so a second run costs a few dpkg queries and nothing else.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev
    libsqlite3-dev libpcre2-dev libsodium-dev libpq-dev
    postgresql
    libgtest-dev libbenchmark-dev
    qt6-translations-l10n
    fonts-noto-cjk
    openssl
)

"$(cd "$(dirname "$0")" && pwd)/ensure-packages.sh" "${packages[@]}"
