#!/usr/bin/env bash
# Installs whatever Debian packages the build and the tests need and are missing.
# Idempotent: packages already present are left alone and apt is not touched.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libpugixml-dev libxml2-dev libcurl4-openssl-dev libsodium-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-svg-dev
    libgl-dev xvfb xauth x11-utils xdotool desktop-file-utils dpkg-dev python3 fonts-dejavu-core
    xdg-utils
    lintian appstream man-db
    clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
    chromium firefox-esr nodejs
)

# npm comes with some builds of nodejs (NodeSource's); Debian's own nodejs needs the npm
# package beside it for the extension's test driver.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
