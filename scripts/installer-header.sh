#!/bin/sh
# The update's installer of KALVIO ID design: this script followed by the Debian package
# it installs. The program starts it as its user; installing a package needs the
# administrator, whom pkexec (the desktop's password prompt) or sudo asks for.
#   sh <installer>                      installs the package
#   sh <installer> --extract <folder>   writes the package into the folder only
set -eu
package='@PAYLOAD_NAME@'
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
# apt reads the package as its own unprivileged user.
chmod 0755 "$work"
extract "$work"
install() {
  "$@" apt-get install -y --no-install-recommends "$work/$package"
}
if [ "$(id -u)" -eq 0 ]; then
  install
elif command -v pkexec > /dev/null 2>&1; then
  install pkexec
elif [ -t 0 ] && command -v sudo > /dev/null 2>&1; then
  install sudo
else
  echo "Installing $work/$package needs the administrator: sudo apt-get install $work/$package" >&2
  exit 1
fi
rm -rf "$work"
exit 0
__PACKAGE_FOLLOWS__
