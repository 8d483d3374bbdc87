#!/usr/bin/env bash
# Installs the Debian packages the project needs, skipping those already present.
# Quick and harmless to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools
  zlib1g-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qpdf poppler-utils mupdf-tools
  fonts-liberation2
  xvfb xauth
  locales
  desktop-file-utils dpkg-dev
  qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql postgresql
  # Qt Charts' CMake package looks for Qt OpenGL's, which its -dev package does not pull in.
  qt6-charts-dev libqt6opengl6-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev fonts-dejavu-core fonts-wqy-zenhei
  # Right-to-left lines, and TrueType outlines for Arabic, Hebrew, Devanagari, Bengali and Thai
  # (the CJK fonts of Noto are CFF, which a PDF 1.2 file cannot embed: WenQuanYi covers CJK).
  libfribidi-dev fonts-noto-core
  ghostscript python3
  # ICU folds the register's search keys (full case folding, compatibility forms).
  libicu-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Spanish regional settings (comma as decimal separator) for the program and its tests.
if ! locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Generating the es_ES.UTF-8 locale"
  $sudo sed -i 's/^# *\(es_ES.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^es_ES.UTF-8 UTF-8' /etc/locale.gen || echo 'es_ES.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
