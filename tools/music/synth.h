// Synthesis helpers for the songs' instruments: oscillators, noise, envelopes, filters, and
// the step from a rendered sound to a 16-bit XM instrument.
#pragma once

#include <cstdint>
#include <vector>

#include "xm_writer.h"

namespace synth {

constexpr int kRate = 44100;  // every sound is rendered at this rate
constexpr double kPi = 3.14159265358979323846;
// The pitch of C-4, the note at which a sample plays at its own rate and pitch.
constexpr double kMiddleC = 261.6255653;

using Sound = std::vector<float>;

// Deterministic white noise in -1..1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// One-pole filters; `Set` takes the cutoff in Hz.
struct OnePole {
  float a = 0, state = 0;
  void Set(double hertz);
  float Low(float in) { return state += a * (in - state); }
  float High(float in) { return in - Low(in); }
};

// State-variable filter (two-pole): low, band and high outputs of one step.
struct Svf {
  float low = 0, band = 0, high = 0;
  void Step(float in, double hertz, double resonance);  // resonance 0 (none) .. 1
};

// A cycle of `harmonics` partials with amplitude weight(k) for partial k >= 1, at the
// frequency that makes `period` samples one cycle, read at `phase` (in cycles).
double Partials(double phase, int harmonics, double (*weight)(int));
double SawWeight(int k);
double SquareWeight(int k);
double TriangleWeight(int k);

// The number of partials of a tone at `hertz` that stay below `ceiling` Hz.
int PartialsBelow(double hertz, double ceiling);

// exp(-t / tau), and a linear attack followed by an exponential decay.
double Decay(double seconds, double tau);
double AttackDecay(double seconds, double attack, double tau);

// Soft clipping that keeps small signals linear.
float Saturate(float in, float drive);

void Normalize(Sound &sound, float peak);
// The sound normalised and then saturated: louder for its peak.
Sound Driven(Sound sound, float drive);
Sound Mix(const Sound &a, const Sound &b, float gainB);

// Frequency of an equal-tempered note, semitones from C-4.
double NoteHertz(int semitonesFromC4);

// An instrument from a sound whose pitch at C-4 is `rootHertz` (drums use kMiddleC: they play
// at their own rate on C-4). Normalised to full scale; loop in frames, length 0 for none.
XmInstrument MakeInstrument(const char *name, Sound sound, double rootHertz, int volume,
                            int panning, int loopStart, int loopLength, XmEnvelope envelope,
                            int fadeout);

}  // namespace synth
