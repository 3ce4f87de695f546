// The demo runtime both programs share: start-up helpers, frame pacing, music position, keys
// and the platform calls that work alike live and headless.
#pragma once

#include <allegro.h>

#include <atomic>
#include <string>

#include "datafile_check.h"
#include "jgmod.h"
#include "settings.h"

// ---- Which program runs ---------------------------------------------------

// The programs differ in a few runtime details (the retrace wait, the overlay,
// the initial frame rate); main names its program once, before anything else.
enum class Program { wavlor, wavlor2 };
void SelectProgram(Program program);
Program CurrentProgram();

// ---- Shared globals -------------------------------------------------------

extern BITMAP *buffer;           // the 320x200 work bitmap (8-bit in wavlor, 16-bit in wavlor2)
extern DATAFILE *data;           // the loaded datafile
extern JGMOD *module;            // the loaded module
extern int displayMode;          // wavlor2: how ShowBuffer puts the picture on the screen, 0..6
extern RLE_SPRITE *counter[10];  // wavlor: frames of the corner animation
extern PALETTE scenePalette;     // wavlor2: the scenes' palette, saved with screenshots

// The datafile's objects by index, as the kind the code reads them as.
inline BITMAP *DataBitmap(int index) {
  return static_cast<BITMAP *>(data[index].dat);
}
inline RLE_SPRITE *DataSprite(int index) {
  return static_cast<RLE_SPRITE *>(data[index].dat);
}
inline RGB *DataPalette(int index) {
  return static_cast<RGB *>(data[index].dat);
}

// ---- Frame counters and presentation ---------------------------------------

extern std::atomic<int> VBLcount;  // frames shown since the last timer tick
extern std::atomic<int> VBLfps;    // frames shown during the last whole second
extern int VBLframe;               // retrace count latched by the last WaitVBL
extern int VBLold;                 // wavlor2: retrace count at the previous WaitVBL
extern int VBLticks;               // wavlor2: retrace ticks since the previous WaitVBL
extern double VBLspeed;            // wavlor2: 50 / VBLfps

void TimerHandler();
// Counts and latches one frame; wavlor2 also waits for the retrace counter to
// move if it has not since the previous call. Draws the overlay while tilde is held.
void WaitVBL();
// wavlor2: WaitVBL, then the 320x200 bitmap onto the screen by displayMode.
void ShowBuffer(BITMAP *bitmap);
// wavlor: the corner animation, drawn through the current color_map.
void DrawCounter();
// Length in columns of the frame-rate bar for a rate.
int OverlayBarLength(int fps);

// One presentation of wavlor2: the graphics mode and where the picture goes.
struct DisplayModeLayout {
  int card;
  int screenWidth, screenHeight;
  int x, y, width, height;  // destination of the 320x200 picture
};
const DisplayModeLayout &LayoutOfDisplayMode(int index);

// ---- Music position and keys ------------------------------------------------

// Returned by GetPosition while F1 is held: above every position a scene waits for.
constexpr int kSkipPosition = 0xffff;
// Order index times 256 plus row, or kSkipPosition while F1 is held. Also kSkipPosition from the
// moment the song goes back to an earlier order before passing the last position of the scene
// that waits (a song that loops short of the show): every wait then ends, and ESC reads as held
// for the scene that ends only on an exact position. One line on standard error says so.
int GetPosition();
// True once the song has gone back short of a scene's last position (see GetPosition).
bool MusicStopped();
bool KeyDown(int scancode);

// ---- Random numbers ------------------------------------------------------------

// The C library's rand() as glibc gives it (0 to RAND_MAX, a seed of 1 unless
// seeded), so the scenes draw the same numbers on every C library.
int ShowRandom();
// srand() for ShowRandom.
void SeedShowRandom(unsigned seed);

// ---- Start-up helpers ---------------------------------------------------------

// wavlor2's display mode from the first command-line word (letter case ignored).
int DisplayModeFromArgs(int argc, const char *const argv[]);
// The named file beside the executable whose path is argv0; alone when argv0 has no folder.
std::string FileBesideProgram(const char *argv0, const char *name);
// Prints one progress dot and flushes, so the dots show while the work goes on.
void PrintDot();
// LoadCheckedDatafile, after refusing anything but a regular file of at most kDatafileSizeLimit
// bytes. Null and what is wrong, in one line, when the datafile cannot be used.
DATAFILE *LoadShowDatafile(const char *filename, const std::vector<ObjectRequirement> &layout,
                           std::string *problem);

// ---- Platform: display, palette, time, keys and sound ------------------------------

// Live runs on Allegro's drivers; with WAVLOR_HEADLESS set the runtime runs
// without display or sound device on a virtual clock (see the README).
bool PlatformIsHeadless();
// install_allegro; ends the process with a one-line message when no display is available.
void StartAllegro();
// install_timer and install_keyboard.
void StartTimerAndKeyboard();
// reserve_voices, install_sound and set_volume; install_sound's result.
int StartSound();
// set_gfx_mode with no virtual screen; a refused full-screen mode falls back
// to a window of the same size, a refused window ends the process.
void SetGfxMode(int card, int width, int height);
void SetPalette(const PALETTE palette);
int RetraceCount();
// Returns at the next tick of the retrace counter.
void WaitRetrace();
void Rest(unsigned milliseconds);
// install_int.
void InstallInt(void (*handler)(), int milliseconds);
// Notes in the headless report that a scene begins, with the music position.
void ReportScene(const char *name);

// ---- Starting at a music position -------------------------------------------------

// WAVLOR_START: the scenes that end before it are passed as if F1 and ESC were
// held, with the music silent; the first scene that runs past it begins with the
// music sought there. The position set, or -1.
int StartPosition();
// Once the module is loaded: why WAVLOR_START cannot be used when it lies past the song's end or
// past `showLastPosition`, the last position the show's last scene plays, so that no scene would
// play it (naming the last position a show can start at), or names a row its order does not
// have; empty when it can. The program ends with it (status 4).
std::string StartPositionProblem(const JGMOD *module, int showLastPosition);
// True while the scenes before the start position are being passed.
bool PassingScenes();
// Called as each scene begins, with the last position it plays (for a scene
// that ends on an exact position, the one before it).
void BeginScene(const char *name, int lastPosition);
// BeginScene, then the scene.
void PlayScene(void (*scene)(), const char *name, int lastPosition);
