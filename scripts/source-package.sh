#!/usr/bin/env bash
# source-package.sh PACKAGE: fetches Debian's source package PACKAGE (the newest version in the
# machine's own Debian suite) into a cache outside the work tree and prints the folder it was
# unpacked in. A second run with the same version reuses it. A private apt configuration holds
# the deb-src lines, so the system's sources and lists stay untouched.
set -euo pipefail
package=${1:?usage: source-package.sh PACKAGE}
cache_root=${MEMORY_SOURCE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/memory-game/sources}
apt_dir=$cache_root/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

. /etc/os-release
suite=${VERSION_CODENAME:-bookworm}
mirror=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -m1 '/debian/\?$' || true)
[ -n "$mirror" ] || mirror=$(grep -hs '^deb ' /etc/apt/sources.list | awk '{print $2}' | grep -m1 '/debian/\?$' || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
{
  echo "deb-src [signed-by=$keyring] $mirror $suite main"
  echo "deb-src [signed-by=$keyring] $mirror $suite-updates main"
} > "$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Get::List-Cleanup=0" -o "APT::Sandbox::User=root")

(
  # One fetcher at a time per cache: parallel test runs share it.
  flock 9
  if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
    apt-get "${apt_opts[@]}" update -qq >&2
  fi
  version=$(apt-cache "${apt_opts[@]}" showsrc "$package" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -1)
  [ -n "$version" ] || { echo "source-package: no source package $package in $mirror $suite" >&2; exit 1; }
  dest=$cache_root/$package-$version
  if [ ! -f "$dest/.done" ]; then
    rm -rf "$dest" && mkdir -p "$dest"
    (cd "$dest" && apt-get "${apt_opts[@]}" source -qq "$package=$version" >&2)
    touch "$dest/.done"
  fi
  # The unpacked tree is the one folder apt-get source made beside its downloads.
  find "$dest" -mindepth 1 -maxdepth 1 -type d | head -1
) 9>"$cache_root/.lock"
