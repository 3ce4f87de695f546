// Exit status 0 when the live runtime's sound starts, 1 when no sound device answers: the run
// command asks this before it decides to play the shows without sound.
#include "runtime.h"

int main() {
  SelectProgram(Program::wavlor);
  StartAllegro();
  StartTimerAndKeyboard();
  return StartSound() < 0 ? 1 : 0;
}
