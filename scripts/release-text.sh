#!/usr/bin/env bash
# The plain-text files of a release archive, written to standard output:
#   scripts/release-text.sh info KIND VERSION   README.txt: what it is, how to run it, the keys,
#                                               the credits, what it needs
#   scripts/release-text.sh diz KIND VERSION    file_id.diz: at most 10 lines of 45 characters
# KIND is linux, windows or web.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: scripts/release-text.sh info|diz linux|windows|web VERSION" >&2
  exit 2
fi
what=$1 kind=$2 version=$3
case "$kind" in
  linux) platform="Linux x86-64" ;;
  windows) platform="Windows x64" ;;
  web) platform="the web" ;;
  *) echo "release-text: unknown kind \"$kind\"" >&2; exit 2 ;;
esac

if [ "$what" = diz ]; then
  case "$kind" in
    linux) how="unpack, then ./run" ;;
    windows) how="unzip, then run.bat" ;;
    web) how="put the folder on any web host" ;;
  esac
  cat <<TEXT
WAVLOR & WAVLOR 2   v$version
two real-time demos with tracker music:
3D objects, tunnels, plasmas, bump maps,
particles and cross-fades, in 8-bit and
16-bit colour.
$platform: $how
code      Kestrel
music     Fennec
graphics  Moth
TEXT
  exit 0
fi
[ "$what" = info ] || { echo "release-text: unknown file \"$what\" (info or diz)" >&2; exit 2; }

cat <<TEXT
Wavlor and Wavlor 2, version $version, for $platform
$(printf '=%.0s' $(seq 1 60))

Two real-time audio-visual demos. Each plays an XM module and, in step with it, draws a fixed
sequence of software-rendered scenes: rotating 3D objects, textured tunnels, plasmas, bump
mapping, image deformation, particles and cross-fades. wavlor draws in 8-bit palette modes,
wavlor2 in 16-bit hicolor. The shows last about four minutes each.

HOW TO RUN IT
-------------
TEXT

case "$kind" in
  linux)
    cat <<'TEXT'
Unpack the archive and start both shows from its folder:

  tar -xzf wavlor-*-linux-x86_64.tar.gz
  cd wavlor-*-linux-x86_64
  ./run                  wavlor, then wavlor2, in windows
  ./run --full-screen    both full screen

Or one show at a time, from the folder (the programs read their files there):

  ./wavlor               in a window; any argument runs it full screen
  ./wavlor2              in a window; 2x for a larger one; full screen:
                         200, 240, 240b, 480, 480b

Without a sound device, WAVLOR_SILENT=1 ./run plays the shows without sound.
TEXT
    ;;
  windows)
    cat <<'TEXT'
Unzip the archive and double-click run.bat in its folder: wavlor, then wavlor2, in windows.
Or start one show at a time from a command prompt in the folder (the programs read their
files there):

  wavlor.exe             in a window; any argument runs it full screen
  wavlor2.exe            in a window; 2x for a larger one; full screen:
                         200, 240, 240b, 480, 480b
TEXT
    ;;
  web)
    cat <<'TEXT'
The folder is a web page of static files, the two programs compiled to WebAssembly with
their assets. Put it on any static web host, in any folder (for example
https://example.org/demos/wavlor/), and open that address: every path in it is relative.
No special headers are needed. The page must be served over http or https; opening
index.html as a file does not load the programs. To try it on your own machine:

  python3 -m http.server 8080     in the unpacked folder, then open http://127.0.0.1:8080/

Choose wavlor or wavlor2 (and wavlor2's presentation) and the scene to start at, then click
the picture: browsers play sound only after a click. The address carries the choices, so a
link opens a given scene, for example ?show=wavlor2&start=0x1a00&mode=2x.
TEXT
    ;;
esac

cat <<'TEXT'

KEYS
----
  F1 (held)     skips scenes; a few scenes pause instead
  Esc           ends the scenes that honour it
  ~             shows the frame rate
TEXT
case "$kind" in
  web) echo "  (keys work while the picture has the focus; on a touch screen the \"Hold to skip\"" \
    && echo "  button does what F1 does)" ;;
  *) cat <<'TEXT'
  P with ~      in wavlor2, writes the screen to dump.tga
  Alt+Enter     between window and full screen (F11 too)
TEXT
    ;;
esac

cat <<'TEXT'

CREDITS
-------
  code          Kestrel
  music         Fennec
  graphics      Moth
  3D objects    Kestrel & Moth

Built with Allegro 4.4 (giftware) and libopenmpt (BSD licence: LICENSE-libopenmpt.txt).

WHAT IT NEEDS
-------------
TEXT

case "$kind" in
  linux)
    cat <<'TEXT'
A 64-bit x86 Linux desktop with X11 (or XWayland) and ALSA (PulseAudio and PipeWire provide
it), for example Debian 12 or Ubuntu 22.04 and later. The programs carry their own Allegro
and libopenmpt; besides the C and C++ runtimes they use only these shared libraries, which a
desktop has (Debian's and Ubuntu's packages in brackets):
  libX11, libXext, libXcursor, libXpm, libXxf86vm   (libx11-6 libxext6 libxcursor1
                                                     libxpm4 libxxf86vm1)
  libasound                                         (libasound2)
Any CPU of the last twenty years plays them at full speed.
TEXT
    ;;
  windows)
    cat <<'TEXT'
64-bit Windows with a sound device (without one, set WAVLOR_SILENT=1 before starting a show
from a command prompt). Any CPU of the last twenty years plays them at full speed.
TEXT
    ;;
  web)
    cat <<'TEXT'
A current browser with WebAssembly and Web Audio (Chromium, Chrome, Edge, Firefox, Safari).
Served over https (or from 127.0.0.1) the sound runs in an AudioWorklet; over plain http
from elsewhere, on the page's own thread.
TEXT
    ;;
esac

cat <<'TEXT'

FILES
-----
TEXT
case "$kind" in
  linux) echo "  run, wavlor, wavlor2     the start script and the two programs" ;;
  windows) echo "  run.bat, wavlor.exe, wavlor2.exe   the start script and the two programs" ;;
  web) echo "  index.html, page.css, page.js, shows.js, wavlor*.js, wavlor*.wasm   the page" ;;
esac
where=""
[ "$kind" != web ] || where=", in assets/"
cat <<TEXT
  *.dat, *.xm, *.asc       the pictures, music and meshes$where
  screenshot-*.png         a picture of each show
  README.txt, file_id.diz  this file and the short description
  LICENSE-libopenmpt.txt   the licence of the module player library
TEXT
