// libasound's messages while Allegro's ALSA driver starts, kept for the one line that says why
// the sound cannot start.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "sound_messages.h"

namespace {

// libasound prints every failed probe of a card ("ALSA lib ... cannot find
// card '0'") even when its default device works. Its messages are kept here
// and shown, as one line, only when the sound really cannot start.
using AlsaErrorHandler = void (*)(const char *file, int line, const char *function, int err,
                                  const char *format, ...);
std::string lastAlsaMessage;

void KeepAlsaMessage(const char *, int, const char *, int, const char *format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  lastAlsaMessage = text;
}

}  // namespace

void KeepSoundLibraryMessages() {
  // Allegro loads libasound with its ALSA driver; opened here first, the handler
  // set now is the one that driver's calls use.
  void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(KeepAlsaMessage);
  }
}

std::string KeptSoundLibraryMessage() {
  return lastAlsaMessage.empty() ? "" : " (ALSA: " + lastAlsaMessage + ")";
}
