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
void *alsaLibrary = nullptr;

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
  void *alsa = alsaLibrary = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(KeepAlsaMessage);
  }
}

std::string KeptSoundLibraryMessage() {
  return lastAlsaMessage.empty() ? "" : " (ALSA: " + lastAlsaMessage + ")";
}

bool SoundDeviceAnswers() {
  if (!alsaLibrary) return false;
  using Open = int (*)(void **pcm, const char *name, int stream, int mode);
  using Close = int (*)(void *pcm);
  auto open = reinterpret_cast<Open>(dlsym(alsaLibrary, "snd_pcm_open"));
  auto close = reinterpret_cast<Close>(dlsym(alsaLibrary, "snd_pcm_close"));
  if (!open || !close) return false;
  void *pcm = nullptr;
  // Playback (0), without waiting for a device another program holds (SND_PCM_NONBLOCK, 1).
  if (open(&pcm, "default", 0, 1) < 0) return false;
  close(pcm);
  return true;
}
