#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-image-formats-plugins
  # SVG pictures and the icon theme the ribbon draws its command icons from
  qt6-svg-dev libqt6svg6 breeze-icon-theme
  # the toolkit's own words (message box buttons, file dialogs) in the chosen language
  qt6-translations-l10n
  libgl-dev
  # pictures, camera, faces
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  libopencv-objdetect-dev libopencv-videoio-dev opencv-data
  # barcodes, databases, workbooks, signatures
  libzint-dev libsqlite3-dev sqlite3 libzip-dev libpugixml-dev libssl-dev
  # tests and benchmarks; zbar reads the printed cards' barcodes back
  googletest libgtest-dev libgmock-dev libbenchmark-dev zbar-tools
  # fonts the card renderer substitutes for the Windows faces
  fonts-liberation fonts-dejavu-core fonts-noto-cjk
  # the desktop's view of the program's file types
  desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl
  # what makes and checks the Debian package and the update's installer
  dpkg-dev lintian openssl
  # a virtual display with a window manager, for the tests of placement and painting
  xvfb openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
