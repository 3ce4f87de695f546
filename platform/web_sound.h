// The web page's sound and the clock that follows it (web_sound.cpp).
#pragma once

#include <cstdint>

// Tells the module player that the song is fed to the page's audio output.
void UseWebSound();
// Renders the song ahead of what the output has played, up to a lead that covers the time
// between two frames; called whenever the show hands the browser its turn.
void WebSoundTopUp();
// The 70 Hz retrace count: while a song plays, the ticks of the sound heard since play_mod
// (the count stops when the output runs dry, so picture and music stay together); otherwise
// the time since the program started.
int WebRetraceCount();
// WebRetraceCount goes on from `tick`, after scenes were passed on a virtual clock.
void WebContinueClockFrom(int tick);
