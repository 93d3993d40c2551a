#!/usr/bin/env bash
# Makes the Debian package of the built program, and with --installer the update's
# self-extracting installer around it:
#   bash scripts/package.sh [--installer] [build folder] [output folder]
# The built tree is installed (stripped) into a staging folder under /usr; Depends is
# computed from the shared libraries its programs and libraries link (dpkg-shlibdeps),
# plus what the program loads by name (Qt's image plug-ins, icon theme, fonts).
# KALVIO_DEB_COMPRESSION (dpkg-deb's -Z, xz by default) and KALVIO_DEB_LEVEL (-z) make
# a quick package for the tests. KALVIO_SIGNING_KEY, a PEM private key, signs the
# installer: <installer>.sig is the detached SHA-256 signature of the bytes the build's
# update-signed-bytes tool gives for it (its version line, then its bytes), which the
# program checks against its public key before it starts the installer.
set -euo pipefail

installer=no
if [ "${1:-}" = "--installer" ]; then
  installer=yes
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
out=$(realpath -m "${2:-$build/package}")
name=kalvio-id-design

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package: $build is not a configured build folder" >&2; exit 1; }
arch=$(dpkg --print-architecture)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
tree="$stage/tree"

DESTDIR="$tree" cmake --install "$build" --prefix /usr --strip > "$stage/install.log"

# The package's own documents: a native package's changelog beside the copyright.
doc="$tree/usr/share/doc/$name"
mkdir -p "$doc"
printf '%s (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
  "$name" "$version" "$version" "KALVIO ID design developers <support@kalvio-id-design.invalid>" \
  "$(date -R -u)" | gzip -9n > "$doc/changelog.gz"

# Depends: every ELF file the package holds, with the private folders that its
# plug-ins' own libraries lie in.
mkdir -p "$stage/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" > "$stage/debian/control"
mapfile -t elves < <(find "$tree" -type f -exec sh -c 'head -c4 "$1" | grep -q "ELF"' _ {} \; -print | sort)
private=()
while IFS= read -r folder; do private+=("-l$folder"); done < <(printf '%s\n' "${elves[@]}" | xargs -n1 dirname | sort -u)
(cd "$stage" && dpkg-shlibdeps -O --ignore-missing-info "${private[@]}" -e"${elves[@]}") \
  > "$stage/shlibs" 2> "$stage/shlibdeps.log" || { cat "$stage/shlibdeps.log" >&2; exit 1; }
shlibs=$(sed -n 's/^shlibs:Depends=//p' "$stage/shlibs")
[ -n "$shlibs" ] || { echo "package: no dependencies found" >&2; exit 1; }
loaded="qt6-image-formats-plugins, breeze-icon-theme, fonts-liberation, fonts-dejavu-core"

mkdir -p "$tree/DEBIAN"
cat > "$tree/DEBIAN/control" <<EOF
Package: $name
Version: $version
Architecture: $arch
Section: graphics
Priority: optional
Maintainer: KALVIO ID design developers <support@kalvio-id-design.invalid>
Installed-Size: $(du -sk --exclude=DEBIAN "$tree" | cut -f1)
Depends: $shlibs, $loaded
Recommends: fonts-noto-cjk, xdg-utils, qt6-translations-l10n
Description: design, print and encode identification cards
 KALVIO ID design designs identification cards, binds them to a database of
 card records, and prints and encodes them on desktop card printers through
 a print queue. Designs (.vdz) and projects (.vdq) open from the file manager.
EOF
(cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$tree/DEBIAN/md5sums"
chmod 0644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
find "$tree" -type d -exec chmod 0755 {} +

mkdir -p "$out"
deb="$out/${name}_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Z"${KALVIO_DEB_COMPRESSION:-xz}" ${KALVIO_DEB_LEVEL:+-z"$KALVIO_DEB_LEVEL"} \
  --build "$tree" "$deb" > /dev/null
echo "$deb"

[ "$installer" = yes ] || exit 0
# The update's installer: the program file's name, "-Setup-", the architecture as the
# program names it (Qt's names), the version as the update server names it, ".run".
case "$(uname -m)" in
  aarch64) machine=arm64 ;;
  i?86) machine=i386 ;;
  *) machine=$(uname -m) ;;
esac
run="$out/${name}-Setup-${machine}-v${version}.0.run"
{
  # The package's digest and size go into the signed script: the step that runs as root
  # copies no more than the size and checks the copy it installs against the digest.
  sed -e "s/@PAYLOAD_NAME@/$(basename "$deb")/" -e "s/@PAYLOAD_SHA256@/$(sha256sum "$deb" | cut -d' ' -f1)/" \
    -e "s/@PAYLOAD_SIZE@/$(stat -c %s "$deb")/" "$root/scripts/installer-header.sh"
  cat "$deb"
} > "$run"
chmod 0755 "$run"
if [ -n "${KALVIO_SIGNING_KEY:-}" ]; then
  # What is signed is defined once, in the program: the build's own tool writes it out.
  signed_bytes="$build/tools/update-signed-bytes"
  [ -x "$signed_bytes" ] || { echo "package: $signed_bytes is not built" >&2; exit 1; }
  "$signed_bytes" "v${version}.0" "$run" | openssl dgst -sha256 -sign "$KALVIO_SIGNING_KEY" -out "$run.sig"
fi
echo "$run"
