#!/bin/sh
# Installs the Debian 12 packages the program and its tests need, if any are missing.
set -eu
packages="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libqt6svg6
  libjpeg-dev zlib1g-dev libzip-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  fonts-dejavu-core locales desktop-file-utils appstream qt6-translations-l10n lintian"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $p"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
fi
# A comma-decimal locale, so the tests can prove the number text ignores the user's locale.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8 || echo "note: could not build the ru_RU.UTF-8 locale"
fi
