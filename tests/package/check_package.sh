#!/usr/bin/env bash
# Checks what the Debian packages hold and that it runs, without installing anything into
# the system's own folders:
#   check_package.sh --build BUILD_DIR   installs that build tree as /usr into a scratch
#                                        folder (cmake --install --strip), checks that the
#                                        files of debian/ take every installed file into a
#                                        package, and runs the checks below on the tree
#   check_package.sh --debs DIR          unpacks the binary packages that ./package made
#                                        in DIR into one scratch folder (dpkg -x), checks
#                                        their control data, and runs the checks below
# The checks: the files are there; the library's SONAME, links and exported symbols
# (against debian/libfwcore1.symbols); one version everywhere; the programs load the
# tree's own library, answer --version and --help, and vovsim passes every example (the
# picture checks included); the window runs on the offscreen platform; the desktop entry,
# the AppStream metadata, the icons, the manual pages and the completion.
# Exit status 0 all held, 1 a check failed, 77 the Debian tools are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build="" debs=""
case ${1:-} in
  --build) build=$(cd "$2" && pwd) ;;
  --debs) debs=$(cd "$2" && pwd) ;;
  *) echo "usage: $0 --build BUILD_DIR | --debs DIR" >&2; exit 2 ;;
esac

for tool in dpkg-deb dpkg-gensymbols dpkg-parsechangelog; do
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
root=$scratch/root
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
echo "version $version (debian/changelog)"

# ---------------------------------------------------------------- the tree to check
if [ -n "$build" ]; then
  DESTDIR=$root "${CMAKE:-cmake}" --install "$build" --prefix /usr --strip >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log"; echo "FAIL: cmake --install"; exit 1; }
  examples=$source_dir/scenarios
else
  for deb in "$debs"/*.deb; do dpkg -x "$deb" "$root"; done
  examples=$root/usr/share/doc/ridivaruvov/examples
fi
# usr/lib, or its multiarch folder when the build's prefix was /usr.
lib=$(cd "$root" && find usr/lib -name libFwCore.so.1.0.0 | head -n 1)
libdir=$(dirname "${lib:-usr/lib/x}")

# ---------------------------------------------------------------- the install tree and debian/
# What dh_install, dh_installman, dh_bash-completion and dh_missing do with the files of
# debian/: each entry must match an installed file, and each installed file must go into
# a package (or be named in debian/not-installed).
claimed=$scratch/claimed.txt
: >"$claimed"
claim() {  # claim FILE PATTERN: the installed files that PATTERN (a debian/ entry) takes
  local pattern=${2//\$\{DEB_HOST_MULTIARCH\}/MULTIARCH} found=0 path
  pattern=${pattern#debian/tmp/}
  pattern=${pattern//usr\/lib\/MULTIARCH/$libdir}
  for path in "$root"/$pattern; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    found=1
    if [ -d "$path" ] && [ ! -L "$path" ]; then find "$path" ! -type d >>"$claimed"; else echo "$path" >>"$claimed"; fi
  done
  [ $found -eq 1 ] || fail "$1: '$2' matches no installed file"
}
if [ -n "$build" ]; then
  for list in "$source_dir"/debian/*.install "$source_dir"/debian/*.manpages \
              "$source_dir"/debian/*.bash-completion "$source_dir"/debian/not-installed; do
    while read -r pattern _; do
      case $pattern in ''|'#'*) continue ;; esac
      claim "debian/$(basename "$list")" "$pattern"
    done <"$list"
  done
  missing=$(cd "$root" && find . ! -type d | sed "s|^\./|$root/|" | sort | comm -23 - <(sort -u "$claimed"))
  [ -z "$missing" ] && ok "debian/ takes every installed file into a package" ||
    fail "installed, but in no package (debian/*.install): $(echo "$missing" | sed "s|^$root/||" | tr '\n' ' ')"
fi

# ---------------------------------------------------------------- control data of the packages
if [ -n "$debs" ]; then
  field() { dpkg-deb -f "$debs/$1"_"$version"_*.deb "$2"; }
  control_file() { dpkg-deb --ctrl-tarfile "$(ls "$debs/$1"_"$version"_*.deb)" | tar -xO "./$2" 2>/dev/null; }
  for package in ridivaruvov libfwcore1 libfwcore-dev ridivaruvov-dbgsym libfwcore1-dbgsym; do
    ls "$debs/${package}_${version}"_*.deb >/dev/null 2>&1 || fail "no package $package"
  done
  depends=$(field ridivaruvov Depends)
  echo "ridivaruvov depends: $depends"
  for needed in fonts-liberation "libfwcore1 (>= $version)" libqt6widgets6 libqt6gui6 libyaml-cpp libfreetype6 libstdc++6; do
    [[ $depends == *"$needed"* ]] || fail "ridivaruvov's Depends lacks $needed"
  done
  [ "$(field libfwcore1 Multi-Arch)" = same ] || fail "libfwcore1 is not Multi-Arch: same"
  [ "$(field libfwcore-dev Multi-Arch)" = same ] || fail "libfwcore-dev is not Multi-Arch: same"
  [[ $(field libfwcore-dev Depends) == *"libfwcore1 (= $version)"* ]] ||
    fail "libfwcore-dev does not depend on libfwcore1 (= $version)"
  control_file libfwcore1 symbols | grep -q "^ fwcore_Init@Base " || fail "libfwcore1 has no symbols file"
  control_file libfwcore1 shlibs | grep -q "^libFwCore 1 libfwcore1" || fail "libfwcore1 has no shlibs file"
  control_file libfwcore1 triggers | grep -q '^activate-noawait ldconfig' || fail "libfwcore1 has no ldconfig trigger"
  # The loader's cache follows through libc's trigger: the library and the programs need
  # no maintainer scripts (python3-fwcore's byte-compile its modules).
  for package in libfwcore1 libfwcore-dev ridivaruvov; do
    for script in preinst postinst prerm postrm; do
      if dpkg-deb --ctrl-tarfile "$(ls "$debs/$package"_"$version"_*.deb)" | tar -t 2>/dev/null | grep -qx "./$script"; then
        fail "$package has a $script script"
      fi
    done
  done
  if ls "$debs"/python3-fwcore_"$version"_all.deb >/dev/null 2>&1; then
    [[ $(field python3-fwcore Depends) == *libfwcore1* ]] || fail "python3-fwcore does not depend on libfwcore1"
    ok "python3-fwcore: $(field python3-fwcore Depends)"
  fi
  ok "control data checked"
fi

# ---------------------------------------------------------------- contents
man_suffix=.1
[ -n "$debs" ] && man_suffix=.1.gz
for f in usr/bin/vovsim usr/bin/RidivaruVov "$libdir/libFwCore.so.1.0.0" "$libdir/libFwCore.so" \
         usr/include/fwcore.h usr/include/fwcore_params.h "$libdir/pkgconfig/fwcore.pc" \
         "$libdir/cmake/FwCore/FwCoreConfig.cmake" "$libdir/cmake/FwCore/FwCoreConfigVersion.cmake" \
         usr/share/applications/RidivaruVov.desktop usr/share/metainfo/example.ridivaruvov.RidivaruVov.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/RidivaruVov.svg usr/share/ridivaruvov/vovsim-scenario.schema.json \
         "usr/share/man/man1/vovsim$man_suffix" "usr/share/man/man1/RidivaruVov$man_suffix" \
         usr/share/bash-completion/completions/vovsim; do
  [ -e "$root/$f" ] || fail "missing: $f"
done
if [ -n "$debs" ]; then
  for package in ridivaruvov libfwcore1 libfwcore-dev; do
    for f in copyright changelog.gz; do
      [ -e "$root/usr/share/doc/$package/$f" ] || fail "missing: usr/share/doc/$package/$f"
    done
  done
  for f in "$source_dir"/scenarios/*.yaml; do
    [ -e "$examples/$(basename "$f")" ] || fail "missing example $(basename "$f")"
  done
fi
[ "$(readlink "$root/$libdir/libFwCore.so.1")" = libFwCore.so.1.0.0 ] ||
  fail "libFwCore.so.1 does not point to libFwCore.so.1.0.0"
soname=$(readelf -d "$root/$libdir/libFwCore.so.1.0.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' || true)
[ "$soname" = libFwCore.so.1 ] && ok "SONAME $soname" || fail "SONAME is '$soname'"
grep -q "^prefix=/usr$" "$root/$libdir/pkgconfig/fwcore.pc" || fail "fwcore.pc: prefix is not /usr"
grep -q "^Version: $version$" "$root/$libdir/pkgconfig/fwcore.pc" || fail "fwcore.pc: not version $version"
if [ -n "$build" ] && grep -rlF "$build" "$root" >"$scratch/leaks.txt"; then
  fail "files name the build tree: $(tr '\n' ' ' <"$scratch/leaks.txt")"
fi

# The exported symbols are those of debian/libfwcore1.symbols, no more and no fewer.
mkdir -p "$scratch/symbols/DEBIAN"
if dpkg-gensymbols -c4 -plibfwcore1 -v"$version" -P"$scratch/symbols" -I"$source_dir/debian/libfwcore1.symbols" \
     -e"$root/$libdir/libFwCore.so.1.0.0" -O"$scratch/symbols.out" >"$scratch/gensymbols.txt" 2>&1; then
  ok "exported symbols agree with debian/libfwcore1.symbols"
else
  cat "$scratch/gensymbols.txt"
  fail "the library's exports differ from debian/libfwcore1.symbols (the lines above: + new, - gone)"
fi

# ---------------------------------------------------------------- the programs
for program in vovsim RidivaruVov; do
  runpath=$(readelf -d "$root/usr/bin/$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' || true)
  [[ $runpath == '$ORIGIN/'* ]] || fail "$program: run path '$runpath' is not relative to the program"
  found=$(ldd "$root/usr/bin/$program" | awk '$1 == "libFwCore.so.1" {print $3}' || true)
  [ "$(realpath "$found")" = "$(realpath "$root/$libdir/libFwCore.so.1")" ] &&
    ok "$program loads $found" || fail "$program loads libFwCore.so.1 from '$found'"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version) ||
    fail "$program --version exits non-zero"
  [[ $out == "$program"*" $version" ]] && ok "$out" || fail "$program --version says '$out', the package is $version"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --help >"$scratch/help.txt" &&
    grep -q "^usage: $program" "$scratch/help.txt" || fail "$program --help prints no usage"
done

# Every example passes with the tree's vovsim, the picture checks included.
if "$source_dir/debian/tests/examples" "$root/usr/bin/vovsim" "$examples" >"$scratch/vovsim.txt" 2>&1; then
  ok "vovsim run on every example: $(tail -n 1 "$scratch/vovsim.txt")"
else
  cat "$scratch/vovsim.txt"; fail "vovsim does not pass the examples"
fi

# The window starts on the offscreen platform and keeps running; the loader's own account
# tells which libFwCore.so.1 it initialised.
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
loaded=$(sed -n 's/.*calling init: \(.*libFwCore\.so\.1\)$/\1/p' "$scratch"/ld.* | head -n 1)
[ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$root/$libdir/libFwCore.so.1")" ] &&
  ok "the window loaded $loaded" || fail "the window loaded libFwCore.so.1 from '$loaded'"
[ -d "$XDG_CONFIG_HOME/RidivaruVov" ] || fail "the window made no configuration folder"

# ---------------------------------------------------------------- the desktop's files
desktop=$root/usr/share/applications/RidivaruVov.desktop
if command -v desktop-file-validate >/dev/null; then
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
svg=$root/usr/share/icons/hicolor/scalable/apps/$icon.svg
if command -v rsvg-convert >/dev/null; then
  rsvg-convert -w 512 -h 512 "$svg" -o "$scratch/icon.png" 2>"$scratch/rsvg.txt" &&
    file "$scratch/icon.png" | grep -q 'PNG image data, 512 x 512' && ok "the scalable icon draws at 512 x 512" ||
    { cat "$scratch/rsvg.txt"; fail "the scalable icon $icon.svg does not draw"; }
fi

metainfo=$root/usr/share/metainfo/example.ridivaruvov.RidivaruVov.metainfo.xml
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.txt" 2>&1 &&
    ok "appstreamcli validate: $(tail -n 1 "$scratch/appstream.txt")" ||
    { cat "$scratch/appstream.txt"; fail "appstreamcli validate"; }
fi
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -e "$root/usr/share/applications/$launchable" ] || fail "the metadata launches '$launchable', not installed"
newest=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
[ "$newest" = "$version" ] || fail "the metadata's newest release is '$newest', the package is $version"
changelog_day=$(date -u -d "@$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp)" +%F)
grep -q "<release version=\"$version\" date=\"$changelog_day\"" "$metainfo" ||
  fail "the metadata's release $version is not dated $changelog_day as in debian/changelog"

# ---------------------------------------------------------------- manual pages, completion
for page in "$root/usr/share/man/man1/vovsim$man_suffix" "$root/usr/share/man/man1/RidivaruVov$man_suffix"; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$scratch/man.txt" 2>"$scratch/man.err" || true
  [ -s "$scratch/man.txt" ] && [ ! -s "$scratch/man.err" ] || {
    cat "$scratch/man.err"; fail "man -l $(basename "$page")"; }
done

completion=$root/usr/share/bash-completion/completions/vovsim
complete_words() {  # complete_words DIR WORD... : the completions of the last word in DIR
  (cd "$1" && shift && bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vovsim
                                 printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$@" | sort | tr '\n' ' ')
}
[ "$(complete_words "$examples" vovsim '')" = "--help --version -h coverage help params plot run schema " ] || fail "completion of commands"
[ "$(complete_words "$examples" vovsim run --t)" = "--tap --timeout --trace " ] || fail "completion of options"
[ "$(complete_words "$examples" vovsim run 0)" = "$(cd "$examples" && printf '%s ' 0*.yaml)" ] ||
  fail "completion of scenario files: $(complete_words "$examples" vovsim run 0)"
[ "$(complete_words "$examples" vovsim params --c)" = "--config " ] || fail "completion of params"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the packages hold and run"
