// The backend chosen for this run, for the runtime's own files.
#pragma once

#include "platform.h"

// Live, or headless with WAVLOR_HEADLESS set: chosen when first asked.
Platform &CurrentPlatform();

// Reads WAVLOR_START; ends the process with a one-line message when it is unusable.
void ReadStartPosition();
// Whether the start setting holds a key down while scenes are passed, or a song that stopped
// holds ESC for the scene that ends only on an exact position.
bool SkipKeyHeld(int scancode);
// A scene begins to wait for the music up to its last position.
void BeginMusicWait(int lastPosition);
// No scene waits and no song has stopped, as before the first scene (for tests).
void ForgetMusicWait();
