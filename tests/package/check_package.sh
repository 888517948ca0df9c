#!/usr/bin/env bash
# Checks the Debian package as a user gets it: lintian finds no errors, the contents and
# the control fields are complete, and the programs run from the package unpacked into a
# scratch folder (dpkg -x; nothing is installed into the system's own folders), finding
# libFwCore.so.1 through the unpacked tree.
#   check_package.sh --build BUILD_DIR   packages that build tree ($CPACK, default cpack)
#                                        and checks it
#   check_package.sh --deb FILE.deb      checks a package made before (./package)
# Exit status 0 all held, 1 a check failed, 77 the Debian tools are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build="" deb=""
case ${1:-} in
  --build) build=$(cd "$2" && pwd) ;;
  --deb) deb=$(realpath "$2") ;;
  *) echo "usage: $0 --build BUILD_DIR | --deb FILE.deb" >&2; exit 2 ;;
esac

for tool in dpkg-deb lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ridivaru-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
unset LD_LIBRARY_PATH
export XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

if [ -n "$build" ]; then
  "${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"; echo "FAIL: cpack"; exit 1; }
  deb=$(ls "$scratch"/out/*.deb)
fi
echo "package: $deb"

# ---- lintian: no errors; the warnings are listed (the README explains each)
lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 &&
  ok "lintian: no errors" || fail "lintian reports errors"
grep -v 'running with root privileges' "$scratch/lintian.txt" | sed 's/^/  lintian: /' || true

# ---- control fields
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "version $version; depends: $depends"
for needed in libc6 libstdc++6 libqt6widgets6 libyaml-cpp libfreetype6 fonts-liberation; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs 2>/dev/null | grep -q "^libFwCore 1 ridivaruvov" ||
  fail "no shlibs entry for libFwCore.so.1"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./triggers 2>/dev/null | grep -q 'activate-noawait ldconfig' ||
  fail "no ldconfig trigger"

# ---- contents
root=$scratch/root
dpkg -x "$deb" "$root"
# usr/lib, or its multiarch folder when the build's prefix was /usr.
lib=$(cd "$root" && find usr/lib -name libFwCore.so.1.0.0 | head -n 1)
libdir=$(dirname "${lib:-usr/lib/x}")
for f in usr/bin/vovsim usr/bin/RidivaruVov "$libdir/libFwCore.so.1.0.0" "$libdir/libFwCore.so" \
         usr/include/fwcore.h usr/include/fwcore_params.h "$libdir/pkgconfig/fwcore.pc" \
         "$libdir/cmake/FwCore/FwCoreConfig.cmake" "$libdir/cmake/FwCore/FwCoreConfigVersion.cmake" \
         usr/share/applications/RidivaruVov.desktop usr/share/man/man1/vovsim.1.gz \
         usr/share/man/man1/RidivaruVov.1.gz usr/share/bash-completion/completions/vovsim \
         usr/share/doc/ridivaruvov/copyright usr/share/doc/ridivaruvov/changelog.gz \
         usr/share/doc/ridivaruvov/examples/01_power_up.yaml; do
  [ -e "$root/$f" ] || fail "missing from the package: $f"
done
[ "$(readlink "$root/$libdir/libFwCore.so.1")" = libFwCore.so.1.0.0 ] ||
  fail "libFwCore.so.1 does not point to libFwCore.so.1.0.0"
soname=$(readelf -d "$root/$libdir/libFwCore.so.1.0.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' || true)
[ "$soname" = libFwCore.so.1 ] && ok "SONAME $soname" || fail "SONAME is '$soname'"
grep -q "^prefix=/usr$" "$root/$libdir/pkgconfig/fwcore.pc" || fail "fwcore.pc: prefix is not /usr"
grep -q "^Version: $version$" "$root/$libdir/pkgconfig/fwcore.pc" || fail "fwcore.pc: not version $version"
head -n 1 "$root/usr/share/doc/ridivaruvov/copyright" |
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
if [ -n "$build" ] && grep -rlF "$build" "$root" >"$scratch/leaks.txt"; then
  fail "files name the build tree: $(tr '\n' ' ' <"$scratch/leaks.txt")"
fi

# ---- the programs find the library through the unpacked tree, not the build tree
for program in vovsim RidivaruVov; do
  runpath=$(readelf -d "$root/usr/bin/$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' || true)
  [[ $runpath == '$ORIGIN/'* ]] || fail "$program: run path '$runpath' is not relative to the program"
  found=$(ldd "$root/usr/bin/$program" | awk '$1 == "libFwCore.so.1" {print $3}' || true)
  [ "$(realpath "$found")" = "$(realpath "$root/$libdir/libFwCore.so.1")" ] &&
    ok "$program loads $found" || fail "$program loads libFwCore.so.1 from '$found'"
done

# ---- --version and --help, without a display
for program in vovsim RidivaruVov; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version) ||
    fail "$program --version exits non-zero"
  [[ $out == "$program"*" $version" ]] && ok "$out" || fail "$program --version says '$out', the package is $version"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --help >"$scratch/help.txt" &&
    grep -q "^usage: $program" "$scratch/help.txt" || fail "$program --help prints no usage"
done

# ---- the runner plays the project's scenarios
if (cd "$scratch" && "$root/usr/bin/vovsim" run "$source_dir/scenarios/01_power_up.yaml" \
      "$source_dir/scenarios/02_heater_event.yaml" >"$scratch/vovsim.txt" 2>&1); then
  ok "vovsim run: $(tail -n 1 "$scratch/vovsim.txt")"
else
  cat "$scratch/vovsim.txt"; fail "the unpacked vovsim does not pass the scenarios"
fi

# ---- the window starts on the offscreen platform and keeps running
set +e
QT_QPA_PLATFORM=offscreen LD_DEBUG=libs LD_DEBUG_OUTPUT=$scratch/ld \
  timeout 3 "$root/usr/bin/RidivaruVov" >"$scratch/window.txt" 2>&1
status=$?
set -e
if [ $status -eq 124 ]; then
  ok "the window ran 3 s"
else
  cat "$scratch/window.txt"; fail "the window ended with status $status"
fi
# The loader's own account of the running window: which libFwCore.so.1 it initialised.
loaded=$(sed -n 's/.*calling init: \(.*libFwCore\.so\.1\)$/\1/p' "$scratch"/ld.* | head -n 1)
[ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$root/$libdir/libFwCore.so.1")" ] &&
  ok "the window loaded $loaded" || fail "the window loaded libFwCore.so.1 from '$loaded'"
[ -d "$XDG_CONFIG_HOME/RidivaruVov" ] || fail "the window made no configuration folder"

# ---- the desktop finds the window's entry and its icon
desktop=$root/usr/share/applications/RidivaruVov.desktop
if command -v desktop-file-validate >/dev/null; then
  # Hints are printed; errors fail.
  desktop-file-validate "$desktop" >"$scratch/desktop.txt" 2>&1 || fail "desktop-file-validate"
  sed "s|^$root/||; s/^/  /" "$scratch/desktop.txt"
fi
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not a program of the package"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  file "$png" 2>/dev/null | grep -q "PNG image data, $size x $size" || fail "no ${size}x${size} icon $icon.png"
done

# ---- manual pages render without complaints
for page in "$root"/usr/share/man/man1/*.1.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$scratch/man.txt" 2>"$scratch/man.err" || true
  [ -s "$scratch/man.txt" ] && [ ! -s "$scratch/man.err" ] || {
    cat "$scratch/man.err"; fail "man -l $(basename "$page")"; }
done

# ---- bash completion: commands, options, scenario files
completion=$root/usr/share/bash-completion/completions/vovsim
complete_words() {  # complete_words DIR WORD... : the completions of the last word in DIR
  (cd "$1" && shift && bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vovsim
                                 printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$@" | sort | tr '\n' ' ')
}
examples=$root/usr/share/doc/ridivaruvov/examples
[ "$(complete_words "$examples" vovsim '')" = "--help --version -h help params plot run schema " ] || fail "completion of commands"
[ "$(complete_words "$examples" vovsim run --t)" = "--timeout --trace " ] || fail "completion of options"
[ "$(complete_words "$examples" vovsim run 0)" = "$(cd "$examples" && printf '%s ' 0*.yaml)" ] ||
  fail "completion of scenario files: $(complete_words "$examples" vovsim run 0)"
[ "$(complete_words "$examples" vovsim params --c)" = "--config " ] || fail "completion of params"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the package holds and runs"
