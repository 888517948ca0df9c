#!/bin/sh
# Installs a build tree into a scratch prefix (cmake --install), builds consumer.c
# against it once through the CMake package (find_package(FwCore)) and once through
# pkg-config, and runs both programs with the installed library.
#   run_consumer.sh BUILD_DIR CMAKE C_COMPILER LIBDIR
set -eu
build=$1 cmake=$2 cc=$3 libdir=$4
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fwcore-consumer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
unset LD_LIBRARY_PATH PKG_CONFIG_LIBDIR

fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log"; fail "cmake --install"; }
for f in "$libdir/libFwCore.so" "$libdir/pkgconfig/fwcore.pc" "$libdir/cmake/FwCore/FwCoreConfig.cmake" \
         include/fwcore.h include/fwcore_params.h; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done

# The library must come from the scratch prefix, not from the build tree or the system.
uses_installed_library() {
  found=$(ldd "$1" | awk '$1 ~ /^libFwCore\.so/ {print $3}')
  case $found in
    "$prefix"/*) echo "$1 uses $found" ;;
    *) fail "$1 loads libFwCore from '$found', not from $prefix" ;;
  esac
}

echo "--- find_package(FwCore)"
"$cmake" -S "$here" -B "$scratch/with-cmake" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$scratch/configure.log" || {
  cat "$scratch/configure.log"; fail "configuring the consumer"; }
grep -q "^FwCore_DIR:PATH=$prefix/" "$scratch/with-cmake/CMakeCache.txt" ||
  fail "find_package found FwCore elsewhere: $(grep '^FwCore_DIR' "$scratch/with-cmake/CMakeCache.txt")"
"$cmake" --build "$scratch/with-cmake" >"$scratch/build.log" || {
  cat "$scratch/build.log"; fail "building the consumer with CMake"; }
uses_installed_library "$scratch/with-cmake/consumer"
"$scratch/with-cmake/consumer" "$scratch/cmake.cfg" || fail "the CMake-built consumer"
grep -q '^\[EEProm\]' "$scratch/cmake.cfg" || fail "no EEPROM image saved in the configuration file"

echo "--- pkg-config --cflags --libs fwcore"
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
[ "$(pkg-config --variable=prefix fwcore)" = "$prefix" ] || fail "pkg-config found another fwcore.pc"
flags=$(pkg-config --cflags --libs fwcore)
echo "flags: $flags"
# shellcheck disable=SC2086  # the flags are words
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror -o "$scratch/consumer-pc" "$here/consumer.c" $flags
# pkg-config names no run-time path: the program finds the library as any other would.
export LD_LIBRARY_PATH="$prefix/$libdir"
uses_installed_library "$scratch/consumer-pc"
"$scratch/consumer-pc" "$scratch/pc.cfg" || fail "the pkg-config-built consumer"
echo "consumer: both builds ran"
