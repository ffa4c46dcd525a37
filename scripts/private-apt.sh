# private-apt.sh, sourced: private_apt DIR sets apt_opts (and mirror, suite) for an apt
# configuration of its own under DIR with deb-src lines for the machine's own Debian archive, so
# the system's sources and lists stay untouched; the lists are refreshed at most once a day.
private_apt() {
  local apt_dir=$1 keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mirror=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -m1 '/debian/\?$' || true)
  [ -n "$mirror" ] || mirror=$(grep -hs '^deb ' /etc/apt/sources.list | awk '{print $2}' | grep -m1 '/debian/\?$' || true)
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  {
    echo "deb-src [signed-by=$keyring] $mirror $suite main"
    echo "deb-src [signed-by=$keyring] $mirror $suite-updates main"
  } > "$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "APT::Get::List-Cleanup=0" -o "APT::Sandbox::User=root")
  if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
    echo "reading the source lists of $mirror $suite" >&2
    apt-get "${apt_opts[@]}" update -qq >&2
  fi
}
