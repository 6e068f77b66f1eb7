#!/usr/bin/env bash
# wine-freetype.sh WINE_BIN: prints the bin folder of a copy of the WoW64
# Wine in WINE_BIN that can draw and measure text, made once into the cache
# (${XDG_CACHE_HOME:-~/.cache}/sorbix/wine-freetype-<hash>/), or exits 1
# (the reason on standard error, the build's log in the cache).
#
# The shared WoW64 Wine is built without FreeType: it has no font engine,
# every font measures 0, and a program that lays out its windows in units
# of a font's character width cannot start; Inno Setup's setups are such
# programs, even very silent ones ("AnchorOuterPage: BaseUnitX = 0"). Only
# win32u's unix library holds the font engine: this script builds that one
# library with FreeType from the same Debian source package (10.0~repack-6,
# with the same patches), puts it into a hard-linked copy of the Wine, and
# gives the copy Liberation Sans and DejaVu Sans, Debian's own fonts. About
# 4 minutes on two cores, once.
set -euo pipefail
export LC_ALL=C.UTF-8

wine_bin=$(realpath "$1")
wine_root=$(dirname "$wine_bin")
version=10.0~repack-6
cache=${XDG_CACHE_HOME:-$HOME/.cache}/sorbix
out=$cache/wine-freetype-$(printf '%s' "$wine_root" | sha256sum | cut -c1-16)
log=$out.log

if [ -x "$out/wine/bin/wine" ] && [ -f "$out/done" ]; then
  echo "$out/wine/bin"
  exit 0
fi
if [ "$("$wine_bin/wine" --version 2>/dev/null)" != "wine-10.0" ] ||
   [ ! -f "$wine_root/lib/wine/x86_64-unix/win32u.so" ]; then
  echo "wine-freetype.sh: $wine_bin is not the WoW64 Wine 10.0 this script knows" >&2
  exit 1
fi

build() {
  set -x
  work=$out/work
  rm -rf "$out"
  mkdir -p "$work"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    dpkg-dev gcc make perl pkgconf flex bison autoconf autotools-dev libxml-libxml-perl \
    unicode-data unicode-idna unicode-cldr-core khronos-api libvulkan-dev libfreetype-dev \
    fonts-liberation fonts-dejavu-core >/dev/null

  # The source package, through a private apt configuration with the
  # source lines of the mirror this system's apt uses.
  mirror=$(apt-get indextargets --format '$(REPO_URI)' | grep -E '/debian/?$' | sort -u | head -n1)
  mirror=${mirror%/}
  apt=$work/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$work/dl"
  for suite in trixie bookworm; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main"
  done > "$apt/sources.list"
  options=(-o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts=/dev/null
           -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache")
  apt-get "${options[@]}" update -qq
  (cd "$work/dl" && apt-get "${options[@]}" source --download-only "wine=$version")

  # Unpacked and patched as the WoW64 Wine was: Debian's patches but for its
  # packaging ones, the system zlib and two that assume an in-tree build,
  # and the local one for bookworm's older CLDR data.
  src=$work/wine-10.0
  dpkg-source --skip-patches -x "$work"/dl/wine_"$version".dsc "$src"
  cd "$src"
  grep -v -E '^\s*(#|$)' debian/patches/series |
    grep -v -E '^(debianization/|system/zlib\.patch|generate/icons\.patch|fixes/temporary-directory\.patch)' |
    while read -r p; do patch -p1 -N -s < "debian/patches/$p"; done
  patch -p1 -N -s <<'PATCH'
--- a/tools/make_unicode
+++ b/tools/make_unicode
@@ -4494,6 +4494,23 @@
     my %iso639 = load_iso639();
     $string_data = pack "S2", 0, 0;  # offset 0 == empty string
 
+    # bookworm: unicode-cldr-core 41 lacks some locales of CLDR 46; drop them
+    {
+        my %gone;
+        @locales = grep {
+            my $loc = $_;
+            my $ok = 1;
+            if (!defined $loc->{alias})
+            {
+                (my $f = $loc->{file} || $loc->{name}) =~ s/-/_/g;
+                $ok = -f $data_files{cldr}->{url} . "/" . ($loc->{dir} || "common") . "/main/$f.xml";
+                $gone{$loc->{name}} = 1 unless $ok;
+            }
+            $ok;
+        } @locales;
+        @locales = grep { !defined $_->{alias} || !$gone{$_->{alias}} } @locales;
+        printf STDERR "make_unicode: skipped %u locales missing from CLDR\n", scalar keys %gone;
+    }
     %lcnames = map { $_->{name} => $_ } @locales;
 
     my %lcids;
PATCH

  # What the repack removed and the build of win32u needs, made again; the
  # images and fonts only need to exist for the makefiles to be written.
  export HOME=$work/home
  mkdir -p "$HOME"
  ./tools/make_unicode
  ./tools/make_requests
  ./tools/make_specfiles
  (cd dlls/dsound && ./make_fir)
  (cd dlls/opengl32 && ./make_opengl)
  (cd dlls/winevulkan && ./make_vulkan -x /usr/share/vulkan/registry/vk.xml -X /usr/share/vulkan/registry/video.xml)
  sed -i -E '/^WINE_CONFIG_MAKEFILE\([a-z]+\/[^,)]+\/tests[,)]/d' configure.ac
  ln -sf /usr/share/misc/config.sub tools
  ln -sf /usr/share/misc/config.guess tools
  autoconf
  autoheader
  for link in display.drv16/oic_hand:user32/resources/oic_hand comctl32/idi_tt_info_md:user32/resources/oic_note \
              comctl32/idi_tt_info_sm:user32/resources/oic_note comctl32/idi_tt_warn_md:user32/resources/oic_bang \
              comctl32/idi_tt_warn_sm:user32/resources/oic_bang comctl32/idi_tt_error_md:user32/resources/oic_hand \
              comctl32/idi_tt_error_sm:user32/resources/oic_hand comctl32/idi_dragarrow:shell32/resources/move \
              comdlg32/hdisk:shell32/resources/drive comdlg32/folder:shell32/resources/folder \
              comdlg32/network:shell32/resources/network comdlg32/folder2:shell32/resources/folder_open \
              comdlg32/floppy:shell32/resources/disk_drive comdlg32/cdrom:shell32/resources/optical_drive; do
    ln -sf "../../dlls/${link#*:}.svg" "dlls/${link%%:*}.svg"
  done
  for link in bin:image folder:folder string:document computer:mycomputer folderopen:folder_open; do
    ln -sf "../../dlls/shell32/resources/${link#*:}.svg" "programs/regedit/${link%%:*}.svg"
  done
  ln -sf ../../dlls/shell32/resources/window.svg programs/taskmgr/window.svg
  ln -sf ../../dlls/shell32/resources/window.svg programs/taskmgr/windowsm.svg
  find dlls programs -name '*.svg' | while read -r svg; do
    dir=$(dirname "$svg")
    while [ ! -f "$dir/Makefile.in" ] && [ "$dir" != . ]; do dir=$(dirname "$dir"); done
    name=${svg#$dir/}
    name=${name%.svg}
    for ext in bmp cur ico; do
      if grep -rqsE --include='*.rc' "(^|[^A-Za-z0-9_./-])${name//./\\.}\\.$ext([^A-Za-z0-9_]|\$)" "$dir"; then
        [ -f "${svg%.svg}.$ext" ] || touch "${svg%.svg}.$ext"
        break
      fi
    done
  done
  for sfd in fonts/*.sfd; do [ -f "${sfd%.sfd}.ttf" ] || touch "${sfd%.sfd}.ttf"; done

  # Configured as the WoW64 Wine was, but with FreeType; only win32u's unix
  # library is built.
  mkdir -p "$work/build"
  cd "$work/build"
  "$src/configure" --prefix=/opt/wine-wow64 --enable-archs=i386,x86_64 --disable-tests --disable-win16 \
    --without-x --without-wayland --without-opengl --without-osmesa --without-vulkan --without-fontconfig \
    --without-gstreamer --without-ffmpeg --without-pulse --without-alsa --without-oss --without-cups \
    --without-sane --without-gphoto --without-v4l2 --without-opencl --without-pcap --without-usb \
    --without-unwind --without-dbus --without-udev --without-sdl --without-capi --without-gnutls \
    --without-krb5 --without-gssapi --without-netapi --without-pcsclite --without-inotify \
    --without-gettext --disable-winevulkan --disable-vulkan-1
  make -j"$(nproc)" dlls/win32u/win32u.so

  # The copy: hard links to the Wine's files, its own win32u.so and fonts.
  cp -al "$wine_root" "$out/wine"
  rm "$out/wine/lib/wine/x86_64-unix/win32u.so"
  cp dlls/win32u/win32u.so "$out/wine/lib/wine/x86_64-unix/win32u.so"
  mkdir -p "$out/wine/share/wine/fonts"
  cp /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf \
     /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/wine/share/wine/fonts/"
  rm -rf "$work"
  touch "$out/done"
}

mkdir -p "$cache"
# In the background and waited for, so that a failing step ends the build
# (a subshell run as an if's condition would go on past it).
(build) > "$log" 2>&1 &
if ! wait $!; then
  echo "wine-freetype.sh: building a font engine for $wine_bin failed (see $log)" >&2
  exit 1
fi
echo "$out/wine/bin"
