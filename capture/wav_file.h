// A 16-bit stereo WAV file written as the sound comes, its length settled when it is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavFile {
 public:
  ~WavFile();
  bool open(const std::string &path, int sampleRate);
  bool append(const int16_t *stereo, int64_t frames);
  // Pads with silence or cuts to exactly `frames` sample frames, writes the
  // lengths into the header and closes the file.
  bool close(int64_t frames);
  int64_t frames() const { return written_; }

 private:
  bool writeHeader(int64_t frames);

  FILE *file_ = nullptr;
  int sampleRate_ = 0;
  int64_t written_ = 0;
};
