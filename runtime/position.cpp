// The music position the scenes are timed by, with the skip key, and the end of every wait once
// the song has shown that it never reaches the position a scene waits for.
#include <cstdio>

#include "backend.h"
#include "runtime.h"

namespace {

// The last position of the scene that is waiting (-1 before the first scene), and the highest
// position read while it waited (-1 when nothing has been read since it began or F1 was let go).
int waitLast = -1;
int highestRead = -1;
bool songStopped = false;

// The order index going back is the song starting again, at its end or by a jump back. When the
// pass before that never went past the scene's last position, no later pass will either.
void WatchForASongThatStops(int position) {
  if (waitLast >= 0 && highestRead >= 0 && highestRead <= waitLast &&
      position >> 8 < highestRead >> 8) {
    songStopped = true;
    std::fprintf(stderr,
                 "%s: the music went back from 0x%04x to 0x%04x before passing 0x%04x, where the "
                 "scene ends; it never gets there, so every scene ends at its next test\n",
                 ProgramName(), highestRead, position, waitLast);
    return;
  }
  if (position > highestRead) highestRead = position;
}

}  // namespace

void BeginMusicWait(int lastPosition) {
  waitLast = lastPosition;
  highestRead = -1;
}

void ForgetMusicWait() {
  BeginMusicWait(-1);
  songStopped = false;
}

bool MusicStopped() {
  return songStopped;
}

int GetPosition() {
  if (KeyDown(KEY_F1)) {
    // Nothing is read while F1 is held: a scene it paused waits afresh once it is let go.
    highestRead = -1;
    return kSkipPosition;
  }
  if (songStopped) return kSkipPosition;
  int position = MusicPosition();
  WatchForASongThatStops(position);
  return songStopped ? kSkipPosition : position;
}
