// What the system's sound library says while Allegro's sound driver starts, kept quiet until
// the sound really cannot start.
#pragma once

#include <string>

// Before install_sound: the library's messages are kept instead of printed.
void KeepSoundLibraryMessages();
// The last message kept, as " (LIBRARY: message)", or empty.
std::string KeptSoundLibraryMessage();
// Whether the system's default sound device opens. When it does not, Allegro's drivers have all
// failed, and the last one's complaint ("Insufficient digital voices available") says nothing.
bool SoundDeviceAnswers();
