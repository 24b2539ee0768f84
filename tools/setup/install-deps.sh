#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the desktop host need.
# Only missing packages are installed; an up-to-date machine is left untouched.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git ca-certificates
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-wqy-microhei
    libpugixml-dev libstb-dev rapidjson-dev
    libcurl4-openssl-dev libssl-dev openssl libcpp-httplib-dev
    libopencore-amrnb-dev libsqlite3-dev libcli11-dev
    xvfb xdotool jq
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "installing: ${missing[*]}"
apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
if [ "$(id -u)" -eq 0 ]; then
    "${apt[@]}" update -q
    "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
    sudo "${apt[@]}" update -q
    sudo "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
elif [ -t 0 ] && command -v su >/dev/null 2>&1; then
    # Debian installed with a root password has no sudo: ask for that password once.
    echo "no sudo here: su asks for the root password to run apt-get"
    su root -c "$(printf '%q ' "${apt[@]}" update -q) && $(printf '%q ' "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}")"
else
    echo "error: missing packages (${missing[*]}); run this as root or as a user with sudo" >&2
    exit 1
fi
