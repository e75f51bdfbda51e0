#!/usr/bin/env bash
# The installed files and the Debian package, from a built tree (argument:
# the build folder). `cmake --install --prefix` puts every file below the
# prefix; the package built by CPack holds the same files under /usr (the PAM
# file in /etc, a conffile), depends on the libraries the program links,
# passes lintian without an error or a warning, is taken by apt (simulated)
# and installs into a throwaway root with dpkg, whose removal keeps the
# conffile until a purge.
set -euo pipefail
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# The files below the prefix, relative to it, as they should be.
expected_files() {
  sed 's/^    //' <<EOF
    bin/vantorel02
    $1/pam.d/vantorel02
    libexec/xscreensaver/vantorel02
    share/applications/vantorel02.desktop
    share/doc/vantorel02/changelog.gz
    share/doc/vantorel02/copyright
    share/icons/hicolor/128x128/apps/vantorel02.png
    share/icons/hicolor/16x16/apps/vantorel02.png
    share/icons/hicolor/22x22/apps/vantorel02.png
    share/icons/hicolor/24x24/apps/vantorel02.png
    share/icons/hicolor/256x256/apps/vantorel02.png
    share/icons/hicolor/32x32/apps/vantorel02.png
    share/icons/hicolor/48x48/apps/vantorel02.png
    share/icons/hicolor/64x64/apps/vantorel02.png
    share/man/man1/vantorel02.1.gz
    share/xscreensaver/config/vantorel02.xml
EOF
}

# --- cmake --install into a prefix of the user's own
prefix=$work/home/.local
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) >"$work/got"
expected_files etc | LC_ALL=C sort >"$work/want"
diff "$work/want" "$work/got" || fail "the installed files differ (- expected, + installed)"
outside=$(grep -v "^$prefix/" "$build/install_manifest.txt" || true)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

[ "$(readlink -f "$prefix/libexec/xscreensaver/vantorel02")" = "$(readlink -f "$prefix/bin/vantorel02")" ] ||
  fail "the XScreenSaver hack is not the installed program"
desktop=$prefix/share/applications/vantorel02.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
for line in "Name=Vantorel Screen Saver 02 Settings" "Exec=vantorel02 /c" "Icon=vantorel02" \
  "Categories=Settings;DesktopSettings;"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done
for dir in "$prefix"/share/icons/hicolor/*x*; do
  size=${dir##*/}
  got=$(identify -format '%wx%h %[channels]' "$dir/apps/vantorel02.png")
  case "$got" in "$size srgba"|"$size rgba") ;; *) fail "$dir/apps/vantorel02.png is $got, not $size with alpha" ;; esac
done
xml=$prefix/share/xscreensaver/config/vantorel02.xml
xmllint --noout "$xml" || fail "$xml is not well-formed"
[ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = vantorel02 ] || fail "the hack's name"
[ "$(xmllint --xpath 'string(/screensaver/@_label)' "$xml")" = "Vantorel 02" ] || fail "the hack's label"
[ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$xml")" = --root ] || fail "the hack's argument"
xmllint --xpath 'string(/screensaver/_description)' "$xml" | grep -q "slideshow" || fail "the hack's description"
zcat "$prefix/share/man/man1/vantorel02.1.gz" | grep -q "^\.SH EXIT STATUS" || fail "the manual page"
[ "$("$prefix/bin/vantorel02" --version)" = "vantorel02 $version" ] || fail "the installed program's --version"
zcat "$prefix/share/man/man1/vantorel02.1.gz" | grep -q "^\.TH VANTOREL02 1 .*\"vantorel02 $version\"" ||
  fail "the manual page does not name version $version"

# --- the Debian package
command -v dpkg-deb >/dev/null && command -v lintian >/dev/null || fail "dpkg-deb and lintian are needed"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$work/deb/vantorel02_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/deb")"
[ "$(dpkg-deb -f "$deb" Package)" = vantorel02 ] && [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  fail "package name or version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libpam0g libjpeg62-turbo libxcb1; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library: $depends"
done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort >"$work/deb-files"
(expected_files etc | sed 's|^etc/|/etc/|; /^\//!s|^|/usr/|' | sed 's|^/||') | LC_ALL=C sort >"$work/deb-want"
diff "$work/deb-want" "$work/deb-files" || fail "the package's files differ (- expected, + packaged)"
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/pam.d/vantorel02 ] || fail "the PAM file is not a conffile"
dpkg-deb -x "$deb" "$work/unpacked"
file -b "$work/unpacked/usr/bin/vantorel02" | grep -q ", stripped" || fail "the packaged program is not stripped"

lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"

# --- apt takes it on this system: its dependencies are met (a simulation, nothing installed)
apt-get -s -o Debug::NoLocking=1 install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
grep -q -e "^Inst vantorel02 ($version " -e "^vantorel02 is already the newest version ($version)" "$work/apt.log" ||
  { cat "$work/apt.log"; fail "apt would not install it"; }

# --- dpkg into a throwaway root: installed, conffile kept on removal, purged
if [ "$(id -u)" = 0 ]; then
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  : >"$root/var/lib/dpkg/status"
  dpkg_root() { dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless "$@"; }
  dpkg_root -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
  [ -x "$root/usr/bin/vantorel02" ] && [ -f "$root/etc/pam.d/vantorel02" ] || fail "dpkg -i left no program or PAM file"
  dpkg_root -s vantorel02 | grep -q "^ /etc/pam.d/vantorel02 " || fail "dpkg does not list the conffile"
  dpkg_root -r vantorel02 >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
  [ ! -e "$root/usr/bin/vantorel02" ] && [ -f "$root/etc/pam.d/vantorel02" ] || fail "dpkg -r: program or conffile"
  dpkg_root -P vantorel02 >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -P"; }
  [ ! -e "$root/etc/pam.d/vantorel02" ] || fail "dpkg -P kept the conffile"
fi
echo "package: $(basename "$deb") installs, packs and passes lintian"
