// The instrument families both songs draw on: drums, effects and pitched voices.
#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace instruments {

using namespace synth;

namespace {

// Builds drums, effects and pitched voices by calculating each sample from its time in seconds, i
// / kRate. Sounds of a given length size their buffer with Frames, which rounds down, while the
// pads and the lead fill exactly kRate samples, so partials at whole hertz end the second where
// they began. Noise, filter and phase state lives inside one call and carries over from sample to
// sample, so samples must be produced in order. ChordStab layers Pluck voices, and AppendChordPads
// pairs caller-made pad loops with a Swell envelope to make instruments.
int Frames(double seconds) {
  return static_cast<int>(seconds * kRate);
}

}  // namespace

// The pitch is startHertz while Decay is 1 and endHertz once it reaches 0. Body and click are
// added before Saturate, so the drive shapes them together.
Sound Kick(double startHertz, double endHertz, double sweepTau, double decayTau, double drive) {
  Sound sound(Frames(0.6));
  double phase = 0;
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    double hertz = endHertz + (startHertz - endHertz) * Decay(t, sweepTau);
    // Phase is summed in cycles because the pitch moves: sin(2 * kPi * hertz * t) with a changing
    // hertz would sound at the wrong frequency.
    phase += hertz / kRate;
    double body = std::sin(2 * kPi * phase) * AttackDecay(t, 0.002, decayTau);
    double click = std::sin(2 * kPi * 3000 * t) * Decay(t, 0.003) * 0.25;
    sound[i] = Saturate(static_cast<float>(body + click), static_cast<float>(drive));
  }
  return sound;
}

// Two short sines, the upper at 1.6 times toneHertz, give the drum's pitch; noiseTau lengthens
// only the hiss.
Sound Snare(double toneHertz, double noiseTau, double brightness, uint32_t seed) {
  Noise noise(seed);
  OnePole low, high;
  low.Set(brightness);
  high.Set(400);
  Sound sound(Frames(0.5));
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    double tone = 0.7 * std::sin(2 * kPi * toneHertz * t) * AttackDecay(t, 0.001, 0.045) +
                  0.3 * std::sin(2 * kPi * toneHertz * 1.6 * t) * Decay(t, 0.03);
    // Low-passing at `brightness` and then high-passing at 400 Hz leaves the noise between the
    // two.
    double hiss = high.High(low.Low(noise.Next())) * AttackDecay(t, 0.001, noiseTau);
    sound[i] = static_cast<float>(tone + 1.3 * hiss);
  }
  return sound;
}

// Band-passed noise under a stepped level. The fmod restarts the decay at 0, 10 and 20 ms, so t =
// 0.024 reads Decay(0.004, 0.003); from 30 ms on a single decay with `tau` takes over.
Sound Clap(double tau, double centreHertz, uint32_t seed) {
  Noise noise(seed);
  Svf band;
  Sound sound(Frames(0.45));
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    // Three quick bursts, then the tail.
    double level = t < 0.03 ? Decay(std::fmod(t, 0.01), 0.003) : Decay(t - 0.03, tau);
    band.Step(noise.Next(), centreHertz, 0.5);
    sound[i] = static_cast<float>(band.band * level);
  }
  return sound;
}

Sound Hat(double tau, double lowestHertz, uint32_t seed) {
  Noise noise(seed);
  OnePole high1, high2;
  high1.Set(lowestHertz);
  high2.Set(lowestHertz);
  // Eight decay times are enough for the tail to fade: tau 0.05 gives 0.4 s, and the 1.2 s cap
  // applies above tau 0.15.
  Sound sound(Frames(std::min(1.2, tau * 8)));
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    // Metallic partials over the noise.
    double metal = 0;
    // Taking only the sign of each sine makes a square wave, so four of them sum to between -4 and
    // 4, or 0.6 at most after the 0.15 below.
    for (double f : {3120.0, 4380.0, 5560.0, 7110.0})
      metal += std::sin(2 * kPi * f * t) > 0 ? 1 : -1;
    double raw = noise.Next() + 0.15 * metal;
    // Two one-pole high-passes in series cut the lows twice as steeply as one.
    sound[i] = static_cast<float>(high2.High(high1.High(static_cast<float>(raw))) *
                                  AttackDecay(t, 0.0005, tau));
  }
  return sound;
}

Sound Impact(double seconds, double boomHertz, uint32_t seed) {
  Noise noise(seed);
  OnePole low;
  Sound sound(Frames(seconds));
  double phase = 0;
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    // The cutoff is set anew for each sample, closing from 9300 Hz towards 300 Hz, so the wash
    // darkens as it fades.
    low.Set(9000 * Decay(t, seconds / 3) + 300);
    // The boom starts an octave high and settles: a boomHertz of 40 falls from 80 to 40. This drop
    // keeps its own 0.08 s, whereas the other decays stretch with `seconds`.
    double hertz = boomHertz * (1 + Decay(t, 0.08));
    phase += hertz / kRate;
    double boom = std::sin(2 * kPi * phase) * AttackDecay(t, 0.003, seconds / 5);
    double wash = low.Low(noise.Next()) * AttackDecay(t, 0.002, seconds / 3.5);
    sound[i] = static_cast<float>(0.9 * boom + 0.7 * wash);
  }
  return sound;
}

Sound Riser(double seconds, double fromHertz, double toHertz, uint32_t seed) {
  Noise noise(seed);
  Svf band;
  Sound sound(Frames(seconds));
  double phase = 0;
  for (size_t i = 0; i < sound.size(); i++) {
    double x = double(i) / sound.size();
    // Equal times climb equal musical intervals: from 200 to 3200 Hz, the halfway point is 800,
    // not 1700. Both ends must be above zero.
    double hertz = fromHertz * std::pow(toHertz / fromHertz, x);
    band.Step(noise.Next(), hertz, 0.7);
    // The tone follows two octaves below the centre of the band.
    phase += hertz / 4 / kRate;
    double tone = 0.25 * std::sin(2 * kPi * phase);
    // The last 3% ramps down to zero, so the sound doesn't stop with a click at its loudest; x =
    // 0.985 gives a half.
    double fadeOut = x > 0.97 ? (1 - x) / 0.03 : 1;
    sound[i] = static_cast<float>((band.band + tone) * x * x * fadeOut);
  }
  return sound;
}

Sound Metal(double tau, double scale, double lowestHertz, double noiseMix, uint32_t seed) {
  // The classic drum machine's six oscillators, scaled.
  static const double pitches[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  Noise noise(seed);
  OnePole high1, high2;
  high1.Set(lowestHertz);
  high2.Set(lowestHertz);
  // Seven decay times, capped at 2.5 s, which applies above a tau of about 0.36.
  Sound sound(Frames(std::min(2.5, tau * 7)));
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    double metal = 0;
    for (double p : pitches) metal += std::sin(2 * kPi * p * scale * t) > 0 ? 1 : -1;
    // Dividing by the six oscillators keeps the metal part within -1 to 1, so noiseMix means the
    // same whatever the pitches do.
    double raw = metal / 6 + noiseMix * noise.Next();
    sound[i] = static_cast<float>(high2.High(high1.High(static_cast<float>(raw))) *
                                  AttackDecay(t, 0.0005, tau));
  }
  return sound;
}

Sound Shaker(double tau, double centreHertz, uint32_t seed) {
  Noise noise(seed);
  Svf band;
  // The extra 10 ms leaves room for the 6 ms attack even when `tau` is tiny.
  Sound sound(Frames(tau * 6 + 0.01));
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    band.Step(noise.Next(), centreHertz, 0.75);
    sound[i] = static_cast<float>(band.band * AttackDecay(t, 0.006, tau));
  }
  return sound;
}

Sound Knock(double hertz, double drop, double tau) {
  Sound sound(Frames(tau * 8));
  double phase = 0;
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    // With hertz 400 and drop 0.5 the knock starts at 600 Hz and falls back to 400.
    phase += hertz * (1 + drop * Decay(t, 0.01)) / kRate;
    sound[i] = static_cast<float>(std::sin(2 * kPi * phase) * AttackDecay(t, 0.0005, tau));
  }
  return sound;
}

Sound SnapKick(double startHertz, double endHertz, double decayTau, double snap, uint32_t seed) {
  Noise noise(seed);
  Svf band;
  Sound sound(Frames(decayTau * 6));
  double phase = 0;
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    // Unlike Kick, the sweep time is fixed, so decayTau changes the length of the body without
    // changing the strike.
    phase += (endHertz + (startHertz - endHertz) * Decay(t, 0.012)) / kRate;
    double body = std::sin(2 * kPi * phase) * AttackDecay(t, 0.001, decayTau);
    band.Step(noise.Next(), 2500, 0.3);
    double burst = band.band * Decay(t, 0.008);
    sound[i] = Saturate(static_cast<float>(body + snap * burst), 1.8f);
  }
  return sound;
}

Sound Zap(double seconds, double fromHertz, double toHertz, uint32_t seed) {
  Noise noise(seed);
  OnePole low;
  low.Set(6000);
  Sound sound(Frames(seconds));
  double phase = 0;
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    double x = t / seconds;
    // The square root makes the pitch fall fastest at the start: from 4000 to 250 Hz it is already
    // at 1000 after a quarter of the time.
    phase += fromHertz * std::pow(toHertz / fromHertz, std::sqrt(x)) / kRate;
    // The fmod term is a sawtooth from -1 to 1 on the same phase, so it stays locked to the sine
    // while the pitch falls.
    double tone = (std::sin(2 * kPi * phase) + 0.3 * (std::fmod(phase, 1.0) * 2 - 1)) *
                  AttackDecay(t, 0.002, seconds / 4);
    double burst = low.Low(noise.Next()) * Decay(t, 0.05);
    sound[i] = static_cast<float>(0.8 * tone + 0.6 * burst);
  }
  return sound;
}

// Adds up sine partials instead of filtering a waveform, so no harmonics arise beyond those in the
// sum. squareMix blends from saw at 0 to square at 1.
Sound Bass(double rootHertz, double squareMix, double cutoffHertz, double seconds) {
  Sound sound(Frames(seconds));
  int partials = PartialsBelow(rootHertz, 9000);
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    double phase = rootHertz * t;
    // The filter closes over the first 150 ms and then stays: the loop stays periodic.
    double cutoff = cutoffHertz * (1 + 5 * Decay(t, 0.05));
    double sum = 0;
    for (int k = 1; k <= partials; k++) {
      double weight = (1 - squareMix) * SawWeight(k) + squareMix * SquareWeight(k);
      double f = k * rootHertz;
      // This gain stands in for a low-pass filter: a partial at the cutoff is halved, and one at
      // four times the cutoff is divided by 33.
      weight /= 1 + std::pow(f / cutoff, 2.5);
      sum += weight * std::sin(2 * kPi * k * phase);
    }
    // The added fundamental bypasses the filter gain, so the bass keeps its weight at low cutoffs.
    sound[i] = static_cast<float>(sum + 0.4 * std::sin(2 * kPi * phase));
  }
  return sound;
}

Sound ChordPad(int rootHertz, bool minor, double detuneHertz, double brightnessHertz, int voices) {
  Sound sound(kRate, 0.0f);
  // Equal-tempered ratios: 3 semitones for a minor third or 4 for a major one, then 7 and 12.
  const double ratios[4] = {1.0, minor ? 1.189207 : 1.259921, 1.498307, 2.0};
  for (int tone = 0; tone < 4; tone++) {
    // Voices spread evenly from -1 to 1 times the detune, so three sit at -1, 0 and 1. A single
    // voice gets 0, which also avoids dividing by zero.
    for (int voice = 0; voice < voices; voice++) {
      // Whole-hertz frequencies: every partial completes its cycles within the second.
      double spread = voices > 1 ? (voice - (voices - 1) / 2.0) / ((voices - 1) / 2.0) : 0;
      // Rounding moves the detune slightly: the minor third on 262 Hz is 311.57, so a detune of 2
      // gives 310 and 314.
      int hertz = static_cast<int>(std::lround(rootHertz * ratios[tone] + detuneHertz * spread));
      int partials = PartialsBelow(hertz, 10000);
      // A different start for each voice keeps their peaks from piling up on the first sample.
      double start = 0.37 * (tone * voices + voice);
      for (int k = 1; k <= partials; k++) {
        double weight = SawWeight(k) / (1 + std::pow(k * hertz / brightnessHertz, 2));
        double step = 2 * kPi * k * hertz / kRate;
        // Multiplying the start by k shifts all partials by the same time, so the voice keeps its
        // saw shape.
        double phase = 2 * kPi * k * start;
        for (int i = 0; i < kRate; i++)
          sound[i] += static_cast<float>(weight * std::sin(phase + step * i));
      }
    }
  }
  return sound;
}

Sound Pluck(double rootHertz, double squareMix, double tau, double seconds) {
  Sound sound(Frames(seconds));
  int partials = PartialsBelow(rootHertz, 12000);
  for (int k = 1; k <= partials; k++) {
    double weight = (1 - squareMix) * SawWeight(k) + squareMix * SquareWeight(k);
    // A partial that the mix cancels is skipped, saving a pass over the whole sound.
    if (weight == 0) continue;
    // The third partial, for example, decays in tau / 1.7.
    double partialTau = tau / (1 + 0.35 * (k - 1));  // high partials die first
    for (size_t i = 0; i < sound.size(); i++) {
      double t = double(i) / kRate;
      sound[i] += static_cast<float>(weight * std::sin(2 * kPi * k * rootHertz * t) *
                                     AttackDecay(t, 0.002, partialTau));
    }
  }
  return sound;
}

Sound Lead(int rootHertz, double squareMix, double brightnessHertz) {
  Sound sound(kRate, 0.0f);
  for (int voice = 0; voice < 2; voice++) {
    // The beat completes exactly one cycle in the one-second buffer, so the loop stays seamless; a
    // fractional offset would break it.
    int hertz = rootHertz + voice;  // a one-hertz beat: slow chorus
    int partials = PartialsBelow(hertz, 12000);
    for (int k = 1; k <= partials; k++) {
      double weight = (1 - squareMix) * SawWeight(k) + squareMix * SquareWeight(k);
      weight /= 1 + std::pow(k * hertz / brightnessHertz, 2);
      if (weight == 0) continue;
      double step = 2 * kPi * k * hertz / kRate;
      for (int i = 0; i < kRate; i++)
        sound[i] += static_cast<float>(weight * std::sin(step * i + voice));
    }
  }
  return sound;
}

Sound Bell(double rootHertz, double ratio, double index, double tau, double seconds) {
  Sound sound(Frames(seconds));
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    double envelope = AttackDecay(t, 0.002, tau);
    // The modulation decays twice as fast as the volume, so the bright strike mellows into a
    // nearly pure sine.
    double modulator = index * Decay(t, tau / 2) * std::sin(2 * kPi * rootHertz * ratio * t);
    sound[i] = static_cast<float>(std::sin(2 * kPi * rootHertz * t + modulator) * envelope);
  }
  return sound;
}

Sound Chime(double rootHertz, double tau, double seconds) {
  static const double ratios[5] = {1.0, 2.76, 5.40, 8.93, 13.34};
  static const double weights[5] = {1.0, 0.5, 0.3, 0.18, 0.1};
  Sound sound(Frames(seconds));
  for (int p = 0; p < 5; p++) {
    double hertz = rootHertz * ratios[p], partialTau = tau / (1 + 1.5 * p);
    // A root of 2000 Hz keeps its partials at 2000, 5520 and 10800 and drops the one at 17860 and
    // the one above it.
    if (hertz > 16000) continue;
    for (size_t i = 0; i < sound.size(); i++) {
      double t = double(i) / kRate;
      sound[i] += static_cast<float>(weights[p] * std::sin(2 * kPi * hertz * t) *
                                     AttackDecay(t, 0.001, partialTau));
    }
  }
  return sound;
}

Sound OrganStab(double rootHertz, bool minor, double tau, double seconds) {
  const double ratios[4] = {1.0, minor ? 1.189207 : 1.259921, 1.498307, 2.0};
  // Pairs of frequency multiple and level.
  static const double drawbars[5][2] = {{1, 1.0}, {2, 0.7}, {3, 0.5}, {4, 0.35}, {6, 0.25}};
  Sound sound(Frames(seconds), 0.0f);
  for (size_t i = 0; i < sound.size(); i++) {
    double t = double(i) / kRate;
    double sum = 0;
    for (double ratio : ratios) {
      for (const auto &bar : drawbars)
        sum += bar[1] * std::sin(2 * kPi * rootHertz * ratio * bar[0] * t);
    }
    // Doubled to be heard over the chord, whose twenty sines can add up to 4 * 2.8 = 11.2.
    double click = std::sin(2 * kPi * 3200 * t) * Decay(t, 0.002) * 2;
    sound[i] = static_cast<float>((sum + click) * AttackDecay(t, 0.003, tau));
  }
  return sound;
}

Sound GlassPad(int rootHertz, bool minor, double index, double detuneHertz) {
  Sound sound(kRate, 0.0f);
  const double ratios[4] = {1.0, minor ? 1.189207 : 1.259921, 1.498307, 2.0};
  for (int tone = 0; tone < 4; tone++) {
    // Only the second voice is detuned, and upwards. On the root, a detune below 0.5 rounds away
    // and the two voices differ in phase alone.
    for (int voice = 0; voice < 2; voice++) {
      // Whole-hertz carriers and modulators: the second loops seamlessly.
      int hertz = static_cast<int>(std::lround(rootHertz * ratios[tone] + voice * detuneHertz));
      double start = 0.29 * (tone * 2 + voice) + detuneHertz;  // each side its own phases
      for (int i = 0; i < kRate; i++) {
        double t = double(i) / kRate;
        // The modulator runs at twice a whole-hertz carrier, so it too completes whole cycles in
        // the second.
        double modulator = index * std::sin(2 * kPi * 2 * hertz * t + start);
        sound[i] += static_cast<float>(std::sin(2 * kPi * hertz * t + modulator + start));
      }
    }
  }
  return sound;
}

Sound ChordStab(double rootHertz, bool minor, double tau, double seconds) {
  const double ratios[4] = {1.0, minor ? 1.189207 : 1.259921, 1.498307, 2.0};
  Sound sound(Frames(seconds), 0.0f);
  for (double ratio : ratios) {
    // At 440 Hz the pair sounds at 438.68 and 441.32, beating about 2.6 times a second.
    for (double detune : {0.997, 1.003}) {
      // Passing the same `seconds` gives the voice the length of `sound`, which the indexing below
      // relies on.
      Sound voice = Pluck(rootHertz * ratio * detune, 0.2, tau, seconds);
      for (size_t i = 0; i < sound.size(); i++) sound[i] += voice[i];
    }
  }
  return sound;
}

// Points are tick and level pairs. Hold(2, 10, 40) gives (0, 0), (2, 64), (12, 40), held at point
// index 2, the last.
XmEnvelope Hold(int attackTicks, int decayTicks, int sustain) {
  XmEnvelope envelope;
  envelope.points = {{0, 0}, {attackTicks, 64}, {attackTicks + decayTicks, sustain}};
  envelope.sustain = 2;
  return envelope;
}

// Reaches 40 of 64 by half time, so the swell rises faster at first. attackTicks must be at least
// 2 to keep the points on separate ticks.
XmEnvelope Swell(int attackTicks) {
  XmEnvelope envelope;
  envelope.points = {{0, 0}, {attackTicks / 2, 40}, {attackTicks, 64}};
  envelope.sustain = 2;
  return envelope;
}

// Sets no sustain point. Over a third of the level goes in the first quarter; `ticks` below 4
// would put the first two points on the same tick.
XmEnvelope Fall(int ticks) {
  XmEnvelope envelope;
  envelope.points = {{0, 64}, {ticks / 4, 40}, {ticks, 0}};
  return envelope;
}

void AppendChordPads(std::vector<XmInstrument> &bank, PadMaker make, PadSide left, PadSide right,
                     int swellTicks, int fadeout) {
  // The nesting fixes the order in the bank, minor before major and left before right. Songs
  // select pads by instrument number, so changing it would swap chords or sides.
  for (bool minor : {true, false}) {
    for (bool isLeft : {true, false}) {
      const PadSide &side = isLeft ? left : right;
      std::string name =
          std::string("pad ") + (minor ? "minor " : "major ") + (isLeft ? "left" : "right");
      bank.push_back(synth::MakeInstrument(name.c_str(), make(minor, side), 262, 40,
                                           isLeft ? 64 : 192, 0, 44100, Swell(swellTicks),
                                           fadeout));
    }
  }
}

}  // namespace instruments
