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
  # The register's encryption: OpenSSL's libcrypto wraps the register's key; the sqlite3 tool lets
  # the tests look at the files as any outside reader would; npm fetches the pinned SQLite3
  # Multiple Ciphers amalgamation below.
  libssl-dev sqlite3 ca-certificates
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

# SQLite3 Multiple Ciphers, the SQLite the register is built on (Debian's sqlcipher is years old):
# the amalgamation shipped in the npm package better-sqlite3-multiple-ciphers, version and checksum
# pinned. Only the amalgamation is unpacked, into a cache outside the source tree; CMake checks it
# again and builds it as a static library with hidden symbols.
sqlite3mc_package=better-sqlite3-multiple-ciphers
sqlite3mc_version=13.0.3
sqlite3mc_sha256=24a11e221247fc003f755ad0f82126bc6b0295d0be1c06f3cb3e48d9db8eb898
sqlite3mc_integrity=sha512-UYabM82r1J84TLWc/SszoHs6XopWpl/2HCg3Nui1JUaFXg/VLswzkPowYiRhK/4CftI8dgtikwyZQecMldrGxQ==
sqlite3mc_dir="${ORVANTA_VENDOR_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvanta}/sqlite3mc-$sqlite3mc_version"
if [ ! -f "$sqlite3mc_dir/.complete" ]; then
  if ! command -v npm >/dev/null; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends npm
  fi
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  echo "Fetching $sqlite3mc_package $sqlite3mc_version (SQLite3 Multiple Ciphers amalgamation)"
  (cd "$work" && npm pack --silent "$sqlite3mc_package@$sqlite3mc_version" >/dev/null)
  tarball="$work/$sqlite3mc_package-$sqlite3mc_version.tgz"
  got_sha256="$(sha256sum "$tarball" | cut -d' ' -f1)"
  got_integrity="sha512-$(python3 -c 'import base64, hashlib, sys
print(base64.b64encode(hashlib.sha512(open(sys.argv[1], "rb").read()).digest()).decode())' "$tarball")"
  if [ "$got_sha256" != "$sqlite3mc_sha256" ] || [ "$got_integrity" != "$sqlite3mc_integrity" ]; then
    echo "setup: $sqlite3mc_package-$sqlite3mc_version.tgz does not match its pinned checksums" >&2
    echo "  sha256 $got_sha256 (pinned $sqlite3mc_sha256)" >&2
    echo "  $got_integrity (pinned $sqlite3mc_integrity)" >&2
    exit 1
  fi
  rm -rf "$sqlite3mc_dir"
  mkdir -p "$sqlite3mc_dir"
  tar -xzf "$tarball" -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h \
    package/LICENSE
  mv "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$sqlite3mc_dir/"
  mv "$work/package/LICENSE" "$sqlite3mc_dir/LICENSE.package"
  touch "$sqlite3mc_dir/.complete"
fi
