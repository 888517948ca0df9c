#!/usr/bin/env bash
# Installs the Debian packages the project needs when any is missing.
# Runs apt-get only as root or through password-less sudo; otherwise says what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev libyaml-cpp-dev
  libfreetype-dev
  xvfb xauth fonts-dejavu-core fonts-liberation
  clang-format clang-tidy
  dpkg-dev lintian pkgconf man-db desktop-file-utils
  tzdata gtkwave
  librsvg2-bin
  python3-yaml python3-jsonschema
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo -n)
else
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: run as root (or with sudo): apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
