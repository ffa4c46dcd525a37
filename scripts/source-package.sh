#!/usr/bin/env bash
# source-package.sh PACKAGE: fetches Debian's source package PACKAGE (the newest version in the
# machine's own Debian suite) into a cache outside the work tree and prints the folder it was
# unpacked in. A second run with the same version reuses it. A private apt configuration holds
# the deb-src lines, so the system's sources and lists stay untouched.
set -euo pipefail
package=${1:?usage: source-package.sh PACKAGE}
cache_root=${MEMORY_SOURCE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/memory-game/sources}
mkdir -p "$cache_root"
. "$(dirname "$0")/private-apt.sh"

(
  # One fetcher at a time per cache: parallel test runs share it.
  flock 9
  private_apt "$cache_root/apt"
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
