// The instrument families both songs draw on, each a pure function of its parameters.
#pragma once

#include <vector>

#include "synth.h"

namespace instruments {

using synth::Sound;

Sound Kick(double startHertz, double endHertz, double sweepTau, double decayTau, double drive);
Sound Snare(double toneHertz, double noiseTau, double brightness, uint32_t seed);
Sound Clap(double tau, uint32_t seed);
Sound Hat(double tau, double lowestHertz, uint32_t seed);
// A low boom under a long wash of noise: section starts and the shows' big cues.
Sound Impact(double seconds, double boomHertz, uint32_t seed);
// Noise through a band-pass rising from `fromHertz` to `toHertz`, growing louder.
Sound Riser(double seconds, double fromHertz, double toHertz, uint32_t seed);
// Pitched sounds below have their root at `rootHertz` (a whole number of samples a cycle
// where they loop: the loop is the last second, or the whole sound).
Sound Bass(double rootHertz, double squareMix, double cutoffHertz, double seconds);
// Triad (root, third, fifth, octave) of detuned saws, one second, looping whole.
Sound ChordPad(int rootHertz, bool minor, double detuneHertz, double brightnessHertz, int voices);
Sound Pluck(double rootHertz, double squareMix, double tau, double seconds);
Sound Lead(int rootHertz, double squareMix, double brightnessHertz);
Sound Bell(double rootHertz, double ratio, double index, double tau, double seconds);
Sound ChordStab(double rootHertz, bool minor, double tau, double seconds);

// One side of the stereo chord pads: its detune and number of voices.
struct PadSide {
  double detuneHertz;
  int voices;
};
// Appends the chord pads at C-4: minor left, minor right, major left, major right, panned
// hard apart, looping, swelling in over `swellTicks`.
void AppendChordPads(std::vector<XmInstrument> &bank, PadSide left, PadSide right,
                     double brightnessHertz, int swellTicks, int fadeout);

// XM volume envelopes: a fast attack to full and a decay to `sustain` held until key off.
XmEnvelope Hold(int attackTicks, int decayTicks, int sustain);
// A slow swell to full, held until key off.
XmEnvelope Swell(int attackTicks);
// A one-shot fall to silence over `ticks`.
XmEnvelope Fall(int ticks);

}  // namespace instruments
