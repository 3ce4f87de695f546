// Windows: DirectSound prints nothing while Allegro's driver starts, so there is nothing to keep;
// Allegro's own error says why the sound cannot start, device or not.
#include "sound_messages.h"

void KeepSoundLibraryMessages() {}

std::string KeptSoundLibraryMessage() {
  return "";
}

bool SoundDeviceAnswers() {
  return true;
}
