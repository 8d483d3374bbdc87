#!/usr/bin/env bash
# Installs the built program into a scratch prefix and builds the Debian package, then checks
# what a desktop and a package manager need of them.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
for f in bin/orvanta share/applications/orvanta.desktop \
         share/icons/hicolor/scalable/apps/orvanta.svg share/icons/hicolor/256x256/apps/orvanta.png; do
  [ -f "$work/prefix/$f" ] || fail "missing $f in the installed tree"
done
[ -x "$work/prefix/bin/orvanta" ] || fail "bin/orvanta is not executable"
desktop-file-validate "$work/prefix/share/applications/orvanta.desktop" || fail "desktop entry is not valid"
grep -qx 'Exec=orvanta' "$work/prefix/share/applications/orvanta.desktop" || fail "desktop entry does not start orvanta"
file_png=$(head -c 24 "$work/prefix/share/icons/hicolor/256x256/apps/orvanta.png" | od -An -tx1 | tr -d ' \n')
# PNG signature, then the IHDR width and height of 256 x 256.
[[ $file_png == 89504e470d0a1a0a*0000010000000100 ]] || fail "icon is not a 256 x 256 PNG"

(cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/pkg" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package was built"
info=$(dpkg-deb --info "$deb")
echo "$info"
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for p in libqt6widgets6 libqt6gui6 libqt6core6 zlib1g libjpeg62-turbo fonts-liberation2 fonts-dejavu-core \
         libqt6sql6-sqlite qt6-translations-l10n; do
  echo "$depends" | grep -q "$p" || fail "package does not depend on $p"
done
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/orvanta ./usr/share/applications/orvanta.desktop ./usr/share/icons/hicolor/256x256/apps/orvanta.png \
         ./usr/share/doc/orvanta/copyright; do
  echo "$contents" | grep -q " $f\$" || fail "package lacks $f"
done
# Read whole before searching: grep -q stops at the first match, and tar, still writing the rest
# of the file, would then die of SIGPIPE and fail the pipeline.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/orvanta/copyright)
grep -q 'Copyright: (c) UNICEF' <<<"$copyright" || fail "the package's copyright file lacks the notice of the growth tables"
echo "install tree and package are complete"
