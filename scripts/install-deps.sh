#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and
# running kavio needs. Packages already installed are skipped, so a second
# run costs only a dpkg query.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ ccache mold pkg-config python3
  clang libclang-rt-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-svg-dev
  libqt6svg6 qt6-qpa-plugins
  # Qt's own texts (file dialogs, standard buttons) in the Japanese interface
  qt6-translations-l10n
  # image metadata, fast JPEG thumbnails, our PNG writer, CMYK colours
  # through their profiles (Little CMS), GIO, desktop data
  libexiv2-dev exiv2 libjpeg62-turbo-dev libpng-dev liblcms2-dev libglib2.0-dev libglib2.0-bin desktop-file-utils
  shared-mime-info
  # compressed SVG (.svgz), unpacked to be cleaned of references before Qt reads it
  zlib1g-dev
  # X11 client library (compositor check of see-through windows)
  libxcb1-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libvips-tools imagemagick poppler-utils xdotool
  # real photographs for the benchmarks (bench/RealPhotos.h)
  lomiri-wallpapers-16.04
  # fonts, headless display for GUI tests
  fonts-noto-cjk xvfb xauth dbus-x11 attr xdotool
  # the end-to-end journeys: a window manager, xprop, a trash lister (gio)
  openbox x11-utils
  # a disk that hangs for the tests and journeys (tests/support/hungfs.py: a FUSE
  # pass-through whose calls block until released), mounted in a namespace
  # of its own (unshare, nsenter); the addresses of the guard's stacks named
  # (addr2line, c++filt)
  python3-fusepy util-linux binutils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
