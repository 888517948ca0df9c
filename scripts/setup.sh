#!/usr/bin/env bash
# Installs the Debian packages the project needs when any is missing.
# Runs apt-get only as root or through password-less sudo; otherwise says what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev libyaml-cpp-dev
  xvfb xauth fonts-dejavu-core fonts-liberation
  clang-format clang-tidy
  dpkg-dev lintian pkgconf man-db desktop-file-utils
  tzdata gtkwave
  librsvg2-bin
  python3-yaml python3-jsonschema
  # vovsim: .vcd.gz dumps; the report, CI and editor tests (Chromium headless, yamllint)
  zlib1g-dev chromium yamllint
)

# ---- npm: the consumers of the editor and CI tests (a YAML language server, a TAP parser),
# pinned by tests/editors' package-lock.json and installed into tests/editors/node_modules, which git ignores. The
# tests that need them skip with a message where npm is absent.
editors="$(cd "$(dirname "$0")/.." && pwd)/tests/editors"
if command -v npm >/dev/null 2>&1; then
  if [ ! -f "$editors/node_modules/.package-lock.json" ] ||
     [ "$editors/package-lock.json" -nt "$editors/node_modules/.package-lock.json" ]; then
    echo "setup: installing the npm packages of tests/editors"
    (cd "$editors" && npm ci --no-audit --no-fund --loglevel=error) ||
      echo "setup: npm ci failed in tests/editors; the tests that need it will skip" >&2
  fi
else
  echo "setup: npm not found: the language-server, validator and TAP parser tests will skip" >&2
fi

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
