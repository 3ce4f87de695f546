// The instrument families both songs draw on, each a pure function of its parameters.
#pragma once

#include <vector>

#include "synth.h"

namespace instruments {

using synth::Sound;

Sound Kick(double startHertz, double endHertz, double sweepTau, double decayTau, double drive);
Sound Snare(double toneHertz, double noiseTau, double brightness, uint32_t seed);
Sound Clap(double tau, double centreHertz, uint32_t seed);
Sound Hat(double tau, double lowestHertz, uint32_t seed);
// A low boom under a long wash of noise: section starts and the shows' big cues.
Sound Impact(double seconds, double boomHertz, uint32_t seed);
// Noise through a band-pass rising from `fromHertz` to `toHertz`, growing louder.
Sound Riser(double seconds, double fromHertz, double toHertz, uint32_t seed);
// Metal: six square waves at inharmonic pitches through a high-pass, over noise (cymbals,
// rides and cowbell-like bells, by the pitches' scale and the decay).
Sound Metal(double tau, double scale, double lowestHertz, double noiseMix, uint32_t seed);
// A grain of band-passed noise that swells in and dies (shakers).
Sound Shaker(double tau, double centreHertz, uint32_t seed);
// A short wooden knock: a sine falling a little in pitch (claves, woodblocks, toms).
Sound Knock(double hertz, double drop, double tau);
// A kick drum whose body is struck by a burst of band-passed noise.
Sound SnapKick(double startHertz, double endHertz, double decayTau, double snap, uint32_t seed);
// A laser-like sweep falling from `fromHertz` to `toHertz` under a noise burst.
Sound Zap(double seconds, double fromHertz, double toHertz, uint32_t seed);
// Pitched sounds below have their root at `rootHertz` (a whole number of samples a cycle
// where they loop: the loop is the last second, or the whole sound).
Sound Bass(double rootHertz, double squareMix, double cutoffHertz, double seconds);
// Triad (root, third, fifth, octave) of detuned saws, one second, looping whole.
Sound ChordPad(int rootHertz, bool minor, double detuneHertz, double brightnessHertz, int voices);
Sound Pluck(double rootHertz, double squareMix, double tau, double seconds);
Sound Lead(int rootHertz, double squareMix, double brightnessHertz);
Sound Bell(double rootHertz, double ratio, double index, double tau, double seconds);
// Struck metal bar: partials at the ratios of a glockenspiel, high ones dying first.
Sound Chime(double rootHertz, double tau, double seconds);
Sound ChordStab(double rootHertz, bool minor, double tau, double seconds);
// A drawbar organ chord (partials 1, 2, 3, 4 and 6 of each tone) with a key click.
Sound OrganStab(double rootHertz, bool minor, double tau, double seconds);
// A chord of FM tones (sines modulated at twice their pitch), one second, looping whole.
Sound GlassPad(int rootHertz, bool minor, double index, double detuneHertz);

// One side of the stereo chord pads: its detune and number of voices.
struct PadSide {
  double detuneHertz;
  int voices;
};
// Appends the chord pads at C-4: minor left, minor right, major left, major right, panned
// hard apart, looping, swelling in over `swellTicks`; `make` builds one side's loop.
using PadMaker = Sound (*)(bool minor, PadSide side);
void AppendChordPads(std::vector<XmInstrument> &bank, PadMaker make, PadSide left, PadSide right,
                     int swellTicks, int fadeout);

// XM volume envelopes: a fast attack to full and a decay to `sustain` held until key off.
XmEnvelope Hold(int attackTicks, int decayTicks, int sustain);
// A slow swell to full, held until key off.
XmEnvelope Swell(int attackTicks);
// A one-shot fall to silence over `ticks`.
XmEnvelope Fall(int ticks);

}  // namespace instruments
