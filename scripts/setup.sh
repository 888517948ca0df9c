#!/usr/bin/env bash
# Installs the Debian packages the project needs when any is missing: the build
# dependencies in debian/control (Build-Depends, the one list of what the build needs,
# installed with apt-get build-dep) and the packages that only the tests, the checks and
# the development tools need (the list below).
# Runs apt-get only as root or through password-less sudo; otherwise says what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# ---------------------------------------------------------------- for the tests alone
# One package a line.
test_packages=(
  dpkg-dev
  clang
  libclang-rt-dev
  clang-format
  clang-tidy
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  xvfb
  xauth
  fonts-dejavu-core
  fonts-liberation
  lintian
  pkgconf
  man-db
  desktop-file-utils
  appstream
  librsvg2-bin
  file
  tzdata
  gtkwave
  python3-yaml
  python3-jsonschema
  debootstrap
  # The Python binding (python/): its tests.
  python3-pytest
  # The report, CI and editor tests: Chromium headless, yamllint.
  chromium
  yamllint
  # The window's accessibility test: the bus, its Python bindings, a session bus.
  at-spi2-core
  python3-pyatspi
  dbus-daemon
)

# ---- npm: the consumers of the editor and CI tests (a YAML language server, a TAP parser),
# pinned by tests/editors' package-lock.json and installed into tests/editors/node_modules,
# which git ignores. The tests that need them skip with a message where npm is absent.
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
for p in "${test_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# dpkg-checkbuilddeps (dpkg-dev) tells whether debian/control's build dependencies are met.
build_deps_met=0
if command -v dpkg-checkbuilddeps >/dev/null 2>&1 &&
   dpkg-checkbuilddeps >/dev/null 2>&1; then
  build_deps_met=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $build_deps_met -eq 1 ]; then
  exit 0
fi

wanted="${missing[*]}"
[ $build_deps_met -eq 1 ] || wanted="the build dependencies of debian/control${wanted:+, $wanted}"
echo "setup: installing $wanted"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo -n)
else
  echo "setup: missing: $wanted" >&2
  echo "setup: run as root (or with sudo):" >&2
  [ $build_deps_met -eq 1 ] || echo "  apt-get build-dep -y --no-install-recommends ./" >&2
  [ ${#missing[@]} -eq 0 ] || echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
if [ $build_deps_met -eq 0 ]; then
  "${SUDO[@]}" apt-get build-dep -y -q --no-install-recommends ./
fi
if [ ${#missing[@]} -ne 0 ]; then
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
