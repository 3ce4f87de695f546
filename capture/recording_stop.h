// A recording stopped by Ctrl+C or SIGTERM: the signal is noted here and acted on by the
// recorder at its next frame, or while it waits for ffmpeg.
#pragma once

// From now on SIGINT and SIGTERM are noted rather than ending the process at once; blocking
// calls they interrupt return early (EINTR) so that the stop is taken promptly.
void InstallRecordingStopHandlers();
// The signal that asked for a stop, or 0.
int RecordingStopSignal();
