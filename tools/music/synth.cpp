// Synthesis helpers for the songs' instruments: oscillators, noise, envelopes and filters.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Maps the cutoff to the step's share of the remaining difference: 0 Hz gives 0 and freezes the
// state, higher cutoffs approach 1. The state is kept, so the cutoff can change mid-sound.
void OnePole::Set(double hertz) {
  a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * hertz / kRate));
}

void Svf::Step(float in, double hertz, double resonance) {
  // Capping the cutoff at a sixth of the rate, 7350 Hz, holds f to at most 1, which keeps the
  // feedback loop stable.
  double f = 2.0 * std::sin(kPi * std::min(hertz, kRate / 6.0) / kRate);
  // Damping runs from 2 down to 0.1, so full resonance still loses energy.
  double q = 2.0 - 1.9 * resonance;
  low += static_cast<float>(f) * band;
  high = in - low - static_cast<float>(q) * band;
  band += static_cast<float>(f) * high;
}

double Partials(double phase, int harmonics, double (*weight)(int)) {
  double sum = 0;
  for (int k = 1; k <= harmonics; k++) {
    double w = weight(k);
    if (w != 0) sum += w * std::sin(2.0 * kPi * k * phase);
  }
  return sum;
}

double SawWeight(int k) {
  return 1.0 / k;
}
double SquareWeight(int k) {
  return k % 2 ? 1.0 / k : 0.0;
}
double TriangleWeight(int k) {
  // Odd partials alternate in sign: 1, -1/9, 1/25.
  return k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) / (double(k) * k) : 0.0;
}

int PartialsBelow(double hertz, double ceiling) {
  // At least the fundamental remains, even for a tone above the ceiling.
  return std::max(1, static_cast<int>(ceiling / hertz));
}

double Decay(double seconds, double tau) {
  return std::exp(-seconds / tau);
}

double AttackDecay(double seconds, double attack, double tau) {
  // The decay is timed from the attack's end, so both pieces meet at 1; a zero attack skips the
  // division.
  return seconds < attack ? seconds / attack : Decay(seconds - attack, tau);
}

float Saturate(float in, float drive) {
  // Dividing by tanh(drive) maps full scale to itself, so drive must be nonzero. At drive 2.5, an
  // input of 0.1 rises to about 0.25.
  return std::tanh(in * drive) / std::tanh(drive);
}

void Normalize(Sound &sound, float peak) {
  float most = 0;
  for (float s : sound) most = std::max(most, std::fabs(s));
  // A silent or empty sound is left as is, avoiding a division by zero.
  if (most > 0) {
    for (float &s : sound) s *= peak / most;
  }
}

Sound Driven(Sound sound, float drive) {
  // Levels the input first, so a given drive bends every sound from the same peak.
  Normalize(sound, 1.0f);
  for (float &s : sound) s = Saturate(s, drive);
  return sound;
}

Sound Mix(const Sound &a, const Sound &b, float gainB) {
  Sound out(std::max(a.size(), b.size()), 0.0f);
  for (size_t i = 0; i < a.size(); i++) out[i] += a[i];
  for (size_t i = 0; i < b.size(); i++) out[i] += gainB * b[i];
  return out;
}

double NoteHertz(int semitonesFromC4) {
  return kMiddleC * std::pow(2.0, semitonesFromC4 / 12.0);
}

XmInstrument MakeInstrument(const char *name, Sound sound, double rootHertz, int volume,
                            int panning, int loopStart, int loopLength, XmEnvelope envelope,
                            int fadeout) {
  Normalize(sound, 0.97f);
  XmInstrument instrument;
  instrument.name = name;
  for (float s : sound) {
    instrument.wide.push_back(static_cast<int16_t>(std::lround(s * 32767.0f)));
  }
  instrument.loopStart = loopStart;
  instrument.loopLength = loopLength;
  instrument.volume = volume;
  instrument.panning = panning;
  // C-4 untransposed plays at 8363 Hz; shift it to this rate and to the sound's own root.
  double semitones = 12.0 * std::log2(kRate / 8363.0 * kMiddleC / rootHertz);
  int steps = static_cast<int>(std::lround(semitones * 128.0));
  // Rounds to the nearest semitone, leaving a finetune of -64..63 in 1/128 semitones; floor keeps
  // this right for negative steps. A root of kMiddleC gives 3684 steps: relative note 29, finetune
  // -28.
  instrument.relativeNote = static_cast<int>(std::floor((steps + 64) / 128.0));
  instrument.finetune = steps - 128 * instrument.relativeNote;
  instrument.envelope = std::move(envelope);
  instrument.fadeout = fadeout;
  return instrument;
}

}  // namespace synth
