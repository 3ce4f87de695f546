// Recording a headless show to video (see the README): what the runtime tells the recorder.
#pragma once

// Reads the WAVLOR_RECORD settings and, when one names a file, records what the
// virtual screen shows and the music plays; ends the process with a one-line
// message when a setting is unusable. `startPosition` is WAVLOR_START's, or -1: a
// recording that starts there waits for RecordFromScene.
void StartRecorderFromEnvironment(int startPosition);
// The scene that plays the start position begins: a recording waiting for it starts now.
void RecordFromScene();
// The show has ended and gone back to text mode.
void RecordShowEnded();
