#!/usr/bin/env bash
# Installs, through apt-get, what the program needs and the machine lacks, in two groups:
#   install-deps.sh run    what building and running the program needs (`make run`)
#   install-deps.sh test   the above, then what the tests, benchmarks, fuzzers and the package
#                          checks need (`make test`); the default
# Works on Debian 12 and 13 and on Ubuntu 24.04. Safe to run again: packages already present are
# not touched.
set -euo pipefail

group=${1:-test}
case "$group" in
  run | test) ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

# Building the program and its window, its pictures (PNG; cairo, FreeType and fontconfig for paper
# figures, whose texts are set in DejaVu Sans), the XML of other instruments' files, its manual
# page; the platform plugins that let Qt open a window.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libpng-dev
  libcairo2-dev libfreetype-dev libfontconfig-dev libpugixml-dev
  help2man fonts-dejavu-core
)

# The test suite and its tools: GoogleTest and Google Benchmark, clang with its sanitizer and
# fuzzer runtime (added below), a headless X server for the smoke test, the validators of the
# installed files, lintian and man for the package, and readers of what the program writes.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format
  xvfb xdotool imagemagick x11-utils
  desktop-file-utils appstream shared-mime-info libxml2-utils dpkg-dev file lintian man-db
  libxml2-dev poppler-utils
)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0
apt_update() {
  [ $updated -eq 1 ] && return
  $sudo apt-get update -q
  updated=1
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# The version of the clang the system calls plain "clang": 14 on Debian 12, 19 on Debian 13, 18 on
# Ubuntu 24.04. Empty when the package lists do not know it.
clang_version() {
  apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' |
    head -n1
}

install_group() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ -n "$sudo" ] && ! command -v sudo >/dev/null 2>&1; then
    echo "Need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  apt_update
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Qt's own translations, so its dialogs and standard buttons speak the window's language: named
# qt6-translations-l10n on Debian 12 and Ubuntu 24.04, qttranslations6-l10n later. Whichever the
# package lists know; the window works without them, in English buttons.
qt_translations() {
  local name
  for name in qttranslations6-l10n qt6-translations-l10n; do
    if apt-cache show "$name" >/dev/null 2>&1; then
      echo "$name"
      return
    fi
  done
}

# What running needs comes first, so a failure among the test tools never keeps the program from
# being built.
install_group "${run_packages[@]}"
translations=$(qt_translations)
if [ -z "$translations" ]; then
  apt_update
  translations=$(qt_translations)
fi
if [ -n "$translations" ]; then
  install_group "$translations"
else
  echo "apt-cache knows no Qt 6 translations; Qt's dialogs stay in English." >&2
fi
[ "$group" = run ] && exit 0
install_group "${test_packages[@]}"

# clang only recommends the sanitizer and libFuzzer runtime of its own version; the fuzzers and
# the sanitizer build need it.
version=$(clang_version)
if [ -z "$version" ]; then
  apt_update
  version=$(clang_version)
fi
if [ -n "$version" ]; then
  install_group "libclang-rt-$version-dev"
else
  echo "apt-cache knows no clang version; the fuzzers need clang's sanitizer runtime." >&2
fi
