#!/bin/sh
# The update's installer of KALVIO ID design: this script followed by the Debian package
# it installs. The program starts it as its user; installing a package needs the
# administrator, whom pkexec (the desktop's password prompt) or sudo asks for.
#   sh <installer>                      installs the package
#   sh <installer> --extract <folder>   writes the package into the folder only
set -eu
package='@PAYLOAD_NAME@'
# The package's SHA-256 and size in bytes, part of the signed installer.
digest='@PAYLOAD_SHA256@'
size='@PAYLOAD_SIZE@'
first=$(awk '/^__PACKAGE_FOLLOWS__$/ { print NR + 1; exit }' "$0")
extract() {
  tail -n +"$first" "$0" > "$1/$package"
  chmod 0644 "$1/$package"
}
if [ "${1:-}" = "--extract" ]; then
  mkdir -p "$2"
  extract "$2"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
extract "$work"
# What runs as the administrator: the package is copied into a new folder only root can
# write, and that copy is installed only when its digest is the signed one. A package
# changed in the user's folder while the password prompt waits is never installed. Only
# a regular file is read, never through a link and never waiting on a FIFO, and no more
# of it than the signed size: a link to a device or a FIFO put in its place is refused.
root_step='set -eu
own=$(mktemp -d /tmp/kalvio-install.XXXXXXXX)
trap "rm -rf \"\$own\"" EXIT
copy="$own/$(basename "$1")"
if [ -L "$1" ] || [ ! -f "$1" ]; then
  echo "The package $1 is not a regular file: nothing was installed." >&2
  exit 1
fi
if ! dd if="$1" of="$copy" iflag=nofollow,nonblock,count_bytes bs=65536 count="$3" status=none 2> /dev/null \
  || [ "$(stat -c %s "$copy")" != "$3" ] || [ "$(sha256sum "$copy" | cut -d" " -f1)" != "$2" ]; then
  echo "The package $1 is not the one this installer carries: nothing was installed." >&2
  exit 1
fi
# apt reads the package as its own unprivileged user.
chmod 0755 "$own"
chmod 0644 "$copy"
apt-get install -y --no-install-recommends "$copy"'
install() {
  "$@" /bin/sh -c "$root_step" sh "$work/$package" "$digest" "$size"
}
if [ "$(id -u)" -eq 0 ]; then
  install
elif command -v pkexec > /dev/null 2>&1; then
  install pkexec
elif [ -t 0 ] && command -v sudo > /dev/null 2>&1; then
  install sudo
else
  echo "Installing the package needs the administrator: sh $0 as root" >&2
  exit 1
fi
exit 0
__PACKAGE_FOLLOWS__
