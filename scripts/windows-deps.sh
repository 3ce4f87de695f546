#!/usr/bin/env bash
# Allegro 4 and libopenmpt built for 64-bit Windows (static libraries), once, into a cache
# outside the work tree.
#   scripts/windows-deps.sh                 builds the two libraries unless the cache already
#                                           holds them; silent
#   scripts/windows-deps.sh --print-prefix  the same, then prints the folder that holds them
#                                           (include/, lib/)
# Both come from Debian's source packages (the upstream .orig tarballs), built with Debian's
# mingw-w64 compilers (scripts/setup.sh installs them). The cache folder is
# ${XDG_CACHE_HOME:-$HOME/.cache}/wavlor-windows/KEY, KEY covering the source versions, the
# compiler's version, the toolchain file and this script, so any clone on the machine reuses
# one build. Quiet when all is well; on failure one line says what failed and where its log is.
set -Eeuo pipefail

print_prefix=no
case "${1:-}" in
  "") ;;
  --print-prefix) print_prefix=yes ;;
  *) echo "usage: scripts/windows-deps.sh [--print-prefix]" >&2; exit 2 ;;
esac

here="$(cd "$(dirname "$0")" && pwd)"
script="$here/$(basename "$0")"
toolchain="$here/../cmake/windows-toolchain.cmake"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/wavlor-windows"
mkdir -p "$cache_root"
# One run at a time: a second caller waits for the first and then finds its build done.
exec 9> "$cache_root/lock"
flock 9
log="$cache_root/last-run.log"
: > "$log"
fail() {
  echo "windows-deps: $1 failed; see $log" >&2
  exit 1
}
step="preparing"
trap 'fail "$step"' ERR

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

step="finding the compilers"
triple=x86_64-w64-mingw32
command -v "$triple-g++-posix" > /dev/null
command -v "$triple-gcc-posix" > /dev/null

# The newest version of a source package apt knows of; empty when no deb-src entry lists it.
source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V |
    tail -n 1
}

step="finding the source packages"
if [ -z "$(source_version allegro4.4)" ] || [ -z "$(source_version libopenmpt)" ]; then
  if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
      "${mirror:-http://deb.debian.org/debian}" /usr/share/keyrings/debian-archive-keyring.gpg |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/wavlor-deb-src.sources > /dev/null
  fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
    update >> "$log" 2>&1
fi
allegro_version=$(source_version allegro4.4)
openmpt_version=$(source_version libopenmpt)
if [ -z "$allegro_version" ] || [ -z "$openmpt_version" ]; then false; fi

compiler_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
key=$(printf '%s\n' "allegro4.4 $allegro_version" "libopenmpt $openmpt_version" \
  "mingw-w64 $compiler_version" | cat - "$script" "$toolchain" | sha256sum | cut -c 1-16)
prefix="$cache_root/$key"

finish() {
  [ "$print_prefix" = no ] || echo "$prefix"
  exit 0
}
[ -f "$prefix/complete" ] && finish

# "complete" is written last, so an interrupted build is started again.
rm -rf "$prefix" "$cache_root"/build.*
work=$(mktemp -d "$cache_root/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
# apt fetches as its own user, which must be able to write here.
chmod 755 "$work"
jobs=$(nproc)
started=$SECONDS

step="fetching the source packages"
cd "$work"
for package in "allegro4.4=$allegro_version" "libopenmpt=$openmpt_version"; do
  # Only the .orig tarball is needed: a missing Debian part of the package does not matter.
  apt-get source --download-only "$package" >> "$log" 2>&1 || true
done
allegro_tarball=$(ls allegro4.4_*.orig.tar.* 2>/dev/null | head -n 1)
openmpt_tarball=$(ls libopenmpt_*.orig.tar.* 2>/dev/null | head -n 1)
if [ -z "$allegro_tarball" ] || [ -z "$openmpt_tarball" ]; then false; fi
mkdir allegro-source openmpt-source
tar -xf "$allegro_tarball" -C allegro-source --strip-components=1
tar -xf "$openmpt_tarball" -C openmpt-source --strip-components=1
# Allegro's mingw header calls every Windows build 32-bit x86, which makes fixmul round through
# floating point; 64-bit Linux truncates a 64-bit product. The 64-bit build is told it is AMD64,
# so that the shows' fixed-point maths, and their pictures, are Linux's.
sed -i 's/^#define ALLEGRO_I386$/#ifdef _WIN64\n   #define ALLEGRO_AMD64\n#else\n   #define ALLEGRO_I386\n#endif/' \
  allegro-source/include/allegro/platform/almngw32.h
grep -q ALLEGRO_AMD64 allegro-source/include/allegro/platform/almngw32.h
# A window on a desktop of more than 8 bits has no DirectDraw palette: the shows' 8-bit palettes
# only change Allegro's own (through which their pictures are converted) there.
sed -i 's/^   IDirectDrawPalette_SetEntries(ddpalette, /   if (ddpalette) IDirectDrawPalette_SetEntries(ddpalette, /' \
  allegro-source/src/win/wddraw.c
grep -q "if (ddpalette) IDirectDrawPalette_SetEntries" allegro-source/src/win/wddraw.c
# Allegro asks DirectInput for the keyboard at emulation level 2, which wine's DirectInput does
# not know: the keyboard (ESC, Alt+Enter) would be dead there. Refused, it asks for the plain one.
sed -i 's/^   hr = IDirectInput_CreateDevice(key_dinput, &GUID_SysKeyboardEm2, &key_dinput_device, NULL);$/&\n   if (FAILED(hr))\n      hr = IDirectInput_CreateDevice(key_dinput, \&GUID_SysKeyboard, \&key_dinput_device, NULL);/' \
  allegro-source/src/win/wkeybd.c
grep -q "&GUID_SysKeyboard, &key_dinput_device" allegro-source/src/win/wkeybd.c
# Allegro's window thread peeks at a message and then waits in GetMessage for it; a message gone
# by then (under wine at times) leaves it asleep there, deaf to the input events it serves, and
# install_keyboard waits for ever for it to register the keyboard's: the show hangs before its
# window opens. The thread takes what it peeks instead.
sed -i -e 's/^         while (PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE)) {$/         while (PeekMessage(\&msg, NULL, 0, 0, PM_REMOVE)) {/' \
  -e 's/^            if (GetMessage(&msg, NULL, 0, 0)) {$/            if (msg.message != WM_QUIT) {/' \
  allegro-source/src/win/wwnd.c
grep -q "PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)" allegro-source/src/win/wwnd.c
grep -q "if (msg.message != WM_QUIT) {" allegro-source/src/win/wwnd.c

step="building Allegro for Windows"
# The library alone, static, with its DirectX drivers (mingw-w64's headers and import
# libraries); no add-ons, tools or examples.
allegro_options=(-DSHARED=off -DWANT_ALLEGROGL=off -DWANT_LOADPNG=off -DWANT_LOGG=off
  -DWANT_JPGALLEG=off -DWANT_EXAMPLES=off -DWANT_TOOLS=off -DWANT_TESTS=off -DWANT_DOCS=off)
cmake -S allegro-source -B allegro-build -Wno-dev -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${allegro_options[@]}" >> "$log" 2>&1
nice cmake --build allegro-build -j "$jobs" --target allegro >> "$log" 2>&1
cmake --install allegro-build >> "$log" 2>&1

step="building libopenmpt for Windows"
openmpt_options=(--disable-shared --enable-static --disable-openmpt123 --disable-examples
  --disable-tests --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg
  --without-vorbis --without-vorbisfile --without-pulseaudio --without-portaudio
  --without-portaudiocpp --without-sdl2 --without-sndfile --without-flac)
(cd openmpt-source && export CFLAGS=-O2 CXXFLAGS=-O2 &&
  ./configure --host=$triple CC=$triple-gcc-posix CXX=$triple-g++-posix --prefix="$prefix" \
    "${openmpt_options[@]}" &&
  nice make -j "$jobs" && make install) >> "$log" 2>&1

echo "built in $((SECONDS - started)) s: allegro4.4 $allegro_version," \
  "libopenmpt $openmpt_version, mingw-w64 $compiler_version" > "$prefix/complete"
finish
