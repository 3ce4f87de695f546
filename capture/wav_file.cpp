// A 16-bit stereo WAV file written as the sound comes, its length settled when it is closed.
#include "wav_file.h"

#include <unistd.h>

#include <vector>

namespace {

constexpr int kHeaderBytes = 44;
constexpr int kFrameBytes = 4;  // two 16-bit samples

void PutLittle(uint8_t *at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}

}  // namespace

WavFile::~WavFile() {
  if (file_) std::fclose(file_);
}

bool WavFile::open(const std::string &path, int sampleRate) {
  file_ = std::fopen(path.c_str(), "wb+");
  sampleRate_ = sampleRate;
  written_ = 0;
  return file_ && writeHeader(0);
}

bool WavFile::writeHeader(int64_t frames) {
  uint32_t dataBytes = uint32_t(frames * kFrameBytes);
  uint8_t header[kHeaderBytes] = {
      'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 0,   0,   0, 0, 0, 0,
      0,   0,   0,   0,   0, 0, 0, 0, 0,   0,   0,   0,   0,   0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
  PutLittle(header + 4, 36 + dataBytes, 4);
  PutLittle(header + 16, 16, 4);  // size of the format chunk
  PutLittle(header + 20, 1, 2);   // PCM
  PutLittle(header + 22, 2, 2);   // channels
  PutLittle(header + 24, uint32_t(sampleRate_), 4);
  PutLittle(header + 28, uint32_t(sampleRate_ * kFrameBytes), 4);
  PutLittle(header + 32, kFrameBytes, 2);
  PutLittle(header + 34, 16, 2);  // bits per sample
  PutLittle(header + 40, dataBytes, 4);
  return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header, kHeaderBytes, 1, file_) == 1;
}

bool WavFile::append(const int16_t *stereo, int64_t frames) {
  if (frames <= 0) return true;
  // The file holds little-endian samples, as this machine does.
  if (std::fwrite(stereo, kFrameBytes, size_t(frames), file_) != size_t(frames)) return false;
  written_ += frames;
  return true;
}

bool WavFile::close(int64_t frames) {
  bool ok = true;
  if (written_ < frames) {
    std::vector<int16_t> silence(size_t(2 * (frames - written_)), 0);
    ok = append(silence.data(), frames - written_);
  }
  ok = ok && std::fflush(file_) == 0 &&
       ftruncate(fileno(file_), kHeaderBytes + frames * kFrameBytes) == 0 && writeHeader(frames);
  written_ = frames;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}
