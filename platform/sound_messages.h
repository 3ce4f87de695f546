// What the system's sound library says while Allegro's sound driver starts, kept quiet until
// the sound really cannot start.
#pragma once

#include <string>

// Before install_sound: the library's messages are kept instead of printed.
void KeepSoundLibraryMessages();
// The last message kept, as " (LIBRARY: message)", or empty.
std::string KeptSoundLibraryMessage();
