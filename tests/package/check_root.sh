#!/usr/bin/env bash
# The Debian packages in a clean Debian 12 root: a debootstrap --variant=minbase root from
# the package archive that this machine's apt uses (made once, then kept as a tar file),
# where the packages are installed with apt-get install ./*.deb without their
# recommendations, their tests run (debian/tests: vovsim on every example, the window on
# the offscreen platform, a C program built against libfwcore-dev with pkg-config and with
# CMake; the Python module imported when python3-fwcore is there), then everything is
# purged and the root must hold no file more than before.
#   check_root.sh DIR   DIR holds the .deb files that ./package made
# Needs root (debootstrap, chroot, mount). The cache folder is $RIDIVARU_ROOT_CACHE, by
# default build-release/check-root; the root itself is made anew in it on every run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
suite=bookworm
export LC_ALL=C

# ---------------------------------------------------------------- inside the root's own mounts
# check_root.sh --inside ROOT DEBS runs in a mount namespace of its own (unshare), so that
# nothing it mounts outlives it whatever happens; the outer run removes the root after.
if [ "${1:-}" = --inside ]; then
  root=$2 debs=$3
  mount -t proc proc "$root/proc"
  mount -t tmpfs -o mode=755,size=16m dev "$root/dev"
  for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
  done
  mkdir -p "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o size=256m shm "$root/dev/shm"
  in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
                DEBIAN_FRONTEND=noninteractive "$@"; }
  # The files of the root, without the kernel's, the logs and apt's and dpkg's own books.
  files_of_root() {
    in_root find / -xdev \( -path /proc -o -path /dev -o -path /sys -o -path /tmp -o -path /var/log \
      -o -path /var/cache/apt -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/cache/debconf \
      -o -path /var/cache/ldconfig \) -prune -o -print | sort
  }
  packages_of_root() { in_root dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 != "un" {print $2}' | sort; }
  t0=$SECONDS
  in_root apt-get update -q >/dev/null
  files_of_root >"$root/../files-before.txt"
  packages_of_root >"$root/../packages-before.txt"

  mkdir -p "$root/tmp/debs" "$root/tmp/src/debian" "$root/tmp/src/tests"
  cp "$debs"/*.deb "$root/tmp/debs/"
  cp -r "$source_dir/debian/tests" "$root/tmp/src/debian/"
  cp -r "$source_dir/tests/consumer" "$root/tmp/src/tests/"
  echo "--- apt-get install ./*.deb"
  (cd "$root/tmp/debs" && ls *.deb)
  in_root sh -c 'cd /tmp/debs && apt-get install -y -q --no-install-recommends ./*.deb' >"$root/../install.log" 2>&1 || {
    tail -n 30 "$root/../install.log"; echo "FAIL: apt-get install ./*.deb"; exit 1; }
  ours=$(cd "$root/tmp/debs" && for deb in *.deb; do dpkg-deb -f "$deb" Package; done)
  in_root dpkg -L $ours | grep -v -x /. | sort -u >"$root/../files-of-packages.txt"
  echo "installed $(echo $ours | wc -w) packages and $(($(comm -13 "$root/../packages-before.txt" \
        <(packages_of_root) | wc -l) - $(echo $ours | wc -w))) dependencies in $((SECONDS - t0)) s"

  # Each test of debian/tests/control, with its own dependencies, as autopkgtest runs them.
  failures=0
  while read -r test depends; do
    extra=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v -x -F "$(printf '%s\n' $ours)" || true)
    if [ -n "$extra" ]; then
      in_root apt-get install -y -q --no-install-recommends $extra >>"$root/../install.log" 2>&1 || {
        tail -n 20 "$root/../install.log"; echo "FAIL: installing $extra"; exit 1; }
    fi
    echo "--- debian/tests/$test"
    scratch=$(in_root mktemp -d /tmp/autopkgtest.XXXXXX)
    if in_root env AUTOPKGTEST_TMP="$scratch" HOME="$scratch" XDG_CACHE_HOME="$scratch/cache" \
         "/tmp/src/debian/tests/$test"; then
      echo "ok: $test"
    else
      echo "FAIL: $test"; failures=$((failures + 1))
    fi
    rm -rf "${root:?}$scratch"
  done < <(awk -F': *' '/^Tests:/ {t = $2} /^Depends:/ {print t, $2}' "$source_dir/debian/tests/control")
  if echo "$ours" | grep -qx python3-fwcore; then
    echo "--- python3 -c 'import fwcore'"
    in_root env HOME=/tmp python3 -c 'import fwcore' && echo "ok: import fwcore" ||
      { echo "FAIL: import fwcore"; failures=$((failures + 1)); }
  fi

  echo "--- apt-get purge, autoremove"
  added=$(comm -13 "$root/../packages-before.txt" <(packages_of_root))
  in_root apt-get purge -y -q --autoremove $added >"$root/../purge.log" 2>&1 || {
    tail -n 20 "$root/../purge.log"; echo "FAIL: apt-get purge"; exit 1; }
  in_root apt-get clean
  rm -rf "$root/tmp/debs" "$root/tmp/src"
  left=$(comm -13 "$root/../packages-before.txt" <(packages_of_root))
  [ -z "$left" ] || { echo "FAIL: packages left after the purge: $left"; failures=$((failures + 1)); }
  # Nothing of the packages' own files, and no file that was not there before.
  stale=$(while read -r f; do [ -e "$root$f" ] && echo "$f"; done <"$root/../files-of-packages.txt" |
          comm -23 - "$root/../files-before.txt" || true)
  [ -z "$stale" ] || { echo "FAIL: left of the packages: $stale"; failures=$((failures + 1)); }
  new=$(comm -13 "$root/../files-before.txt" <(files_of_root))
  [ -z "$new" ] || { echo "FAIL: files left in the root: $(echo "$new" | head -n 20 | tr '\n' ' ')"; failures=$((failures + 1)); }
  [ $failures -eq 0 ] && echo "ok: purged; the root holds the same files as before"
  echo "in the root: $((SECONDS - t0)) s"
  exit $((failures > 0))
fi

# ---------------------------------------------------------------- the outer run
debs=$(cd "${1:?usage: $0 DIR (the .deb files of ./package)}" && pwd)
ls "$debs"/*.deb >/dev/null || exit 1
if [ "$(id -u)" -ne 0 ]; then
  echo "check_root: needs root (debootstrap, chroot, mount)" >&2
  exit 1
fi
command -v debootstrap >/dev/null || { echo "check_root: debootstrap is not installed (scripts/setup.sh)" >&2; exit 1; }
t0=$SECONDS
arch=$(dpkg --print-architecture)
cache=${RIDIVARU_ROOT_CACHE:-$source_dir/build-release/check-root}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

# The archive that this machine's apt reads Debian 12 from: its suites and components.
targets=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
          awk -v suite="$suite" '$2 == suite || $2 == suite "-updates" || $2 == suite "-security"' | sort -u)
mirror=$(echo "$targets" | awk -v suite="$suite" '$2 == suite {print $1; exit}')
[ -n "$mirror" ] || { echo "check_root: apt is not set up to read Debian $suite" >&2; exit 1; }

base=$cache/$suite-$arch-minbase.tar
if [ ! -s "$base" ] || [ "$(cat "$base.mirror" 2>/dev/null)" != "$mirror" ]; then
  echo "check_root: debootstrap --variant=minbase $suite from $mirror (once; kept in $base)"
  rm -rf "$cache/debootstrap"
  debootstrap --variant=minbase --arch="$arch" "$suite" "$cache/debootstrap" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
    tail -n 20 "$cache/debootstrap.log"; echo "check_root: debootstrap failed" >&2; exit 1; }
  tar -C "$cache/debootstrap" -cf "$base.new" .
  mv "$base.new" "$base"
  echo "$mirror" >"$base.mirror"
  rm -rf "$cache/debootstrap"
  echo "check_root: the root was made in $((SECONDS - t0)) s"
fi

run=$cache/run
root=$run/root
rm -rf "$run"
mkdir -p "$root"
tar -C "$root" -xf "$base"
# The same archive, names and apt settings as this machine's.
echo "$targets" | awk '{s[$1 " " $2] = s[$1 " " $2] " " $3} END {for (k in s) print "deb " k s[k]}' |
  sort >"$root/etc/apt/sources.list"
cp /etc/resolv.conf /etc/hosts "$root/etc/"
for option in Acquire::Check-Valid-Until Acquire::Check-Date; do
  value=$(apt-config dump "$option" | sed -n "s/^$option \"\(.*\)\";$/\1/p")
  [ -z "$value" ] || echo "$option \"$value\";" >>"$root/etc/apt/apt.conf.d/90check-root"
done

status=0
unshare --mount --propagation private "$0" --inside "$root" "$debs" || status=$?
rm -rf "$run"
echo "check_root: $([ $status -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - t0)) s"
exit $status
