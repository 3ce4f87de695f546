#!/usr/bin/env bash
# Allegro 4 and libopenmpt built for WebAssembly, once, into a cache outside the work tree.
#   scripts/web-deps.sh                 installs emscripten and node if missing, builds the two
#                                       libraries unless the cache already holds them; silent
#   scripts/web-deps.sh --print-prefix  the same, then prints the folder that holds them
#                                       (include/, lib/)
# Both come from Debian's source packages (the upstream .orig tarballs). The cache folder is
# ${XDG_CACHE_HOME:-$HOME/.cache}/wavlor-web/KEY, KEY covering the source versions, the
# emscripten version and this script, so any clone on the machine reuses one build. Quiet when
# all is well; on failure one line says what failed and where its log is.
set -Eeuo pipefail

print_prefix=no
case "${1:-}" in
  "") ;;
  --print-prefix) print_prefix=yes ;;
  *) echo "usage: scripts/web-deps.sh [--print-prefix]" >&2; exit 2 ;;
esac

script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/wavlor-web"
mkdir -p "$cache_root"
# One run at a time: a second caller waits for the first and then finds its build done.
exec 9> "$cache_root/lock"
flock 9
log="$cache_root/last-run.log"
: > "$log"
fail() {
  echo "web-deps: $1 failed; see $log" >&2
  exit 1
}
step="preparing"
trap 'fail "$step"' ERR

# emcc runs parts of itself on node, which finds its modules only here.
export NODE_PATH=/usr/share/nodejs
# emcc on the system's python: a python3 found first on the PATH (a version manager's shim)
# costs half a second a call, and the two libraries take thousands of calls.
export EMSDK_PYTHON=/usr/bin/python3

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_updated=no
# apt waits for another apt or dpkg run to finish rather than fail at once.
apt_get() {
  local tries=0
  until "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get \
    -o DPkg::Lock::Timeout=600 "$@" >> "$log" 2>&1; do
    tries=$((tries + 1))
    tail -n 3 "$log" | grep -q "Could not get lock" && [ $tries -lt 120 ] || return 1
    sleep 5
  done
}
apt_update() {
  [ "$apt_updated" = yes ] && return 0
  apt_get update
  apt_updated=yes
}

step="installing emscripten and node"
missing=()
for package in emscripten nodejs cmake make; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt_update
  apt_get install -y "${missing[@]}"
fi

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
  # An update made before the entry above (to install emscripten) knows no source packages.
  apt_updated=no
  apt_update
fi
allegro_version=$(source_version allegro4.4)
openmpt_version=$(source_version libopenmpt)
if [ -z "$allegro_version" ] || [ -z "$openmpt_version" ]; then false; fi

emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
key=$(printf '%s\n' "allegro4.4 $allegro_version" "libopenmpt $openmpt_version" \
  "emscripten $emscripten_version" | cat - "$script" | sha256sum | cut -c 1-16)
prefix="$cache_root/$key"

finish() {
  [ "$print_prefix" = no ] || echo "$prefix"
  exit 0
}
[ -f "$prefix/complete" ] && finish

# Installed in place (the libraries' own files name their folder); "complete" is written
# last, so an interrupted build is started again.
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
# Allegro's 8-bit line stretcher steps a counter from pixel to pixel, which clang for WebAssembly
# compiles without branches: each pixel waits for the one before, at four times the native cost.
# The steps are the same for every line of a blit, so the source offsets they give are worked out
# once for them and each line is copied through them: the same pixels.
stretch=allegro-source/src/c/cstretch.c
cat > stretch-by-offsets.c <<'C'
#include <string.h>
#define STRETCH_OFFSETS_MAX 4096
static int stretch_offsets[STRETCH_OFFSETS_MAX];
static int stretch_offsets_for[5] = {0, 0, 0, 0, -1};

static int stretch_line8_by_offsets(uintptr_t dptr, unsigned char *sptr)
{
   int steps[5] = {_al_stretch.xcstart, _al_stretch.sxinc, _al_stretch.xcdec,
                   _al_stretch.xcinc, _al_stretch.linesize};
   unsigned char *d = (unsigned char *)dptr;
   int i, n = _al_stretch.linesize;
   if (n > STRETCH_OFFSETS_MAX)
      return 0;
   if (memcmp(steps, stretch_offsets_for, sizeof steps) != 0) {
      int xc = steps[0], ofs = 0;
      for (i = 0; i < n; i++) {
         stretch_offsets[i] = ofs;
         ofs += steps[1];
         if (xc <= 0) {
            ofs++;
            xc += steps[3];
         }
         else
            xc -= steps[2];
      }
      memcpy(stretch_offsets_for, steps, sizeof steps);
   }
   for (i = 0; i < n; i++)
      d[i] = sptr[stretch_offsets[i]];
   return 1;
}
C
sed -i -e '0,/^#ifdef ALLEGRO_COLOR8$/{/^#ifdef ALLEGRO_COLOR8$/r stretch-by-offsets.c
}' -e 's/^   DECLARE_STRETCHER(unsigned char, 1, bmp_write8, \*);$/   if (stretch_line8_by_offsets(dptr, sptr)) return;\n   {\n&\n   }/' "$stretch"
grep -q "if (stretch_line8_by_offsets(dptr, sptr)) return;" "$stretch"
[ "$(grep -c "stretch_line8_by_offsets" "$stretch")" = 2 ]

# Allegro reads a file's bytes one call at a time, also where it reads a block (a bitmap's
# pixels, a sample): a datafile cost fifteen milliseconds under node. The bytes its buffer holds
# before its last are copied at once, as the calls would hand them out; the last and the next
# fill are left to them.
file=allegro-source/src/file.c
cat > fread-from-buffer.c <<'C'
      if (f->normal.buf_size > 1) {
         long run = MIN(n - i, f->normal.buf_size - 1);
         memcpy(cp, f->normal.buf_pos, run);
         f->normal.buf_pos += run;
         f->normal.buf_size -= run;
         cp += run;
         i += run;
         if (i == n)
            break;
      }
C
sed -i '/^static long normal_fread(void \*p, long n, void \*_f)$/,/^}$/{/^   for (i=0; i<n; i++) {$/r fread-from-buffer.c
}' "$file"
grep -q "long run = MIN(n - i, f->normal.buf_size - 1);" "$file"

# The light table asks for the nearest colour of each of its 65280 entries in one call: were
# that search inlined, the whole table would be made by WebAssembly's first, unoptimised code.
sed -i 's/^int bestfit_color(AL_CONST PALETTE pal, int r, int g, int b)$/__attribute__((noinline)) &/' \
  allegro-source/src/color.c
grep -q "^__attribute__((noinline)) int bestfit_color(" allegro-source/src/color.c

# A blit copies row by row, each row through two calls to find it and one copy, which
# WebAssembly's engine makes a call out of its code. A memory bitmap's rows lie at its pitch one
# after another: where both bitmaps' rows are exactly the width copied, the rows are one block,
# copied at once (as the programs' screen is each frame): the same bytes.
blit=allegro-source/src/c/cblit.h
cat > blit-as-block.c <<'C'

   if (is_memory_bitmap(src) && is_memory_bitmap(dst) && h > 1) {
      long row = (long)w * PTR_PER_PIXEL * (long)sizeof(*(PIXEL_PTR)0);
      if (src->line[sy + h - 1] - src->line[sy] == (h - 1) * row &&
          dst->line[dy + h - 1] - dst->line[dy] == (h - 1) * row) {
         memmove(OFFSET_PIXEL_PTR(dst->line[dy], dx), OFFSET_PIXEL_PTR(src->line[sy], sx),
                 h * row);
         return;
      }
   }
C
sed -i '/^void FUNC_LINEAR_BLIT(BITMAP \*src, BITMAP \*dst, int sx, int sy,$/,/^}$/{/^   ASSERT(dst);$/r blit-as-block.c
}' "$blit"
[ "$(grep -c "h \* row);" "$blit")" = 1 ]

# Both libraries with the programs' code generation (web/web.cmake): SIMD, and bulk memory, by
# which every memcpy, memmove and memset is one instruction rather than a call into JavaScript
# (Allegro's blits copy row by row).
code_flags="-msimd128 -mbulk-memory"

step="building Allegro for WebAssembly"
# Emscripten's toolchain file directly: emcmake adds a test emulator flag that node 20 refuses.
# Memory bitmaps, datafiles, fixed-point and 3D maths are all the shows use: no drivers, no
# add-ons.
allegro_options=(-DSHARED=off -DRT_LIBRARY=c -DMAGIC_MAIN=off -DWANT_MODULES=off
  -DWANT_X11=off -DWANT_OSS=off -DWANT_ALSA=off -DWANT_JACK=off -DWANT_SGIAUDIO=off
  -DWANT_LINUX_CONSOLE=off -DWANT_LINUX_VGA=off -DWANT_LINUX_FBCON=off -DWANT_LINUX_SVGALIB=off
  -DWANT_LINUX_TSLIB=off -DWANT_ALLEGROGL=off -DWANT_LOADPNG=off -DWANT_LOGG=off
  -DWANT_JPGALLEG=off -DWANT_EXAMPLES=off -DWANT_TOOLS=off -DWANT_TESTS=off -DWANT_DOCS=off)
cmake -S allegro-source -B allegro-build -Wno-dev -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="$code_flags" \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${allegro_options[@]}" >> "$log" 2>&1
cmake --build allegro-build -j "$jobs" --target allegro >> "$log" 2>&1
cmake --install allegro-build >> "$log" 2>&1

step="building libopenmpt for WebAssembly"
openmpt_options=(--disable-shared --enable-static --disable-openmpt123 --disable-examples
  --disable-tests --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg
  --without-vorbis --without-vorbisfile --without-pulseaudio --without-portaudio
  --without-portaudiocpp --without-sdl2 --without-sndfile --without-flac)
# Optimised without debugging information, as Allegro's Release build is.
(cd openmpt-source && export CFLAGS="-O2 $code_flags" CXXFLAGS="-O2 $code_flags" &&
  emconfigure ./configure --host=wasm32-unknown-linux --prefix="$prefix" "${openmpt_options[@]}" &&
  emmake make -j "$jobs" && make install) >> "$log" 2>&1

echo "built in $((SECONDS - started)) s: allegro4.4 $allegro_version," \
  "libopenmpt $openmpt_version, emscripten $emscripten_version" > "$prefix/complete"
finish
