// Synthesises the program's seven sound effects into 16-bit mono 44.1 kHz WAV files:
//   make_sounds <output folder>
// Every sound is additive synthesis (harmonics or bell partials under envelopes), a light
// room echo, then the same finishing: DC removed, click-free fades, peak at -3 dBFS.
// Noise comes from a fixed-seed generator, so each build writes the same bytes.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.7079;        // -3 dBFS
constexpr double kFadeSeconds = 0.015;  // raised-cosine fade at both ends
constexpr double kNyquistGuardHz = 16000;

using Samples = std::vector<double>;
using Curve = std::function<double(double)>;  // a value over seconds since the note began
// Loudness of harmonic k, sounding at hz, at t seconds into the note.
using Weight = std::function<double(int k, double hz, double t)>;

// ---- envelopes and shapes --------------------------------------------------------------

double smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

// Attack, decay to sustain, release at the end of `length` (all seconds); smooth corners.
Curve adsr(double attack, double decay, double sustain, double release, double length) {
  return [=](double t) {
    if (t < 0 || t > length) return 0.0;
    double level =
        t < attack ? smoothstep(t / attack) : sustain + (1 - sustain) * (1 - smoothstep((t - attack) / decay));
    if (t > length - release) level *= 1 - smoothstep((t - (length - release)) / release);
    return level;
  };
}

// A struck sound: quick attack, exponential ring-down with time constant `decay`.
Curve strike(double attack, double decay) {
  return [=](double t) { return t < 0 ? 0.0 : smoothstep(t / attack) * std::exp(-t / decay); };
}

Curve constant(double value) {
  return [=](double) { return value; };
}

// Glides from `from` to `to` between `begin` and `end` seconds, smoothly.
Curve glide(double from, double to, double begin, double end) {
  return [=](double t) { return from + (to - from) * smoothstep((t - begin) / (end - begin)); };
}

Curve with_vibrato(Curve pitch, double rate_hz, double depth, double onset) {
  return [=](double t) { return pitch(t) * (1 + depth * smoothstep(t / onset) * std::sin(2 * kPi * rate_hz * t)); };
}

// Loudness of a harmonic at `hz` through vocal-tract-like resonances (centre, width, gain).
struct Formant {
  double centre_hz, width_hz, gain;
};

double formant_gain(const std::vector<Formant>& formants, double hz) {
  double sum = 0;
  for (const Formant& f : formants) sum += f.gain / (1 + std::pow((hz - f.centre_hz) / f.width_hz, 2));
  return sum;
}

const std::vector<Formant> kVowelU = {{320, 90, 1.0}, {800, 140, 0.35}, {2300, 300, 0.05}};
const std::vector<Formant> kVowelUh = {{640, 130, 1.0}, {1190, 180, 0.45}, {2400, 300, 0.08}};
const std::vector<Formant> kVowelOh = {{450, 110, 1.0}, {820, 150, 0.5}, {2400, 300, 0.05}};

// ---- generators ------------------------------------------------------------------------

// A deterministic generator (fixed seed) for noise and sparkle placement.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  double uniform() {  // [0, 1)
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / 16777216.0;
  }

 private:
  std::uint32_t state_;
};

void ensure_length(Samples& out, std::size_t n) {
  if (out.size() < n) out.resize(n, 0.0);
}

// A tone whose pitch may move: harmonic k has loudness weight(k, k * f0, t) and follows the
// same phase, so glides and vibrato stay in tune across the spectrum.
void add_voice(Samples& out, double start, double length, const Curve& pitch_hz, const Curve& envelope,
               const Weight& weight, int harmonics, double gain) {
  const std::size_t first = static_cast<std::size_t>(start * kRate);
  const std::size_t count = static_cast<std::size_t>(length * kRate);
  ensure_length(out, first + count);
  double phase = 0;  // cycles of the fundamental
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f0 = pitch_hz(t);
    double sample = 0;
    for (int k = 1; k <= harmonics && k * f0 < kNyquistGuardHz; ++k)
      sample += weight(k, k * f0, t) * std::sin(2 * kPi * k * phase);
    out[first + i] += gain * envelope(t) * sample;
    phase += f0 / kRate;
  }
}

// One sine partial under its own envelope (bells and chimes are built from these).
void add_partial(Samples& out, double start, double length, double hz, const Curve& envelope, double gain) {
  add_voice(
      out, start, length, constant(hz), envelope, [](int, double, double) { return 1.0; }, 1, gain);
}

// A bell-like note: a few partials, the upper ones slightly stretched and dying sooner.
void add_bell(Samples& out, double start, double hz, double decay, double gain) {
  struct Partial {
    double ratio, level, decay_share;
  };
  constexpr Partial kPartials[] = {
      {1.0, 1.0, 1.0}, {2.0, 0.45, 0.6}, {3.01, 0.18, 0.4}, {4.2, 0.08, 0.25}, {5.43, 0.04, 0.18}};
  for (const Partial& p : kPartials)
    add_partial(out, start, decay * 5, hz * p.ratio, strike(0.004, decay * p.decay_share), gain * p.level);
}

// Breath: noise smoothed by a one-pole low-pass, under an envelope.
void add_breath(Samples& out, double start, double length, const Curve& envelope, double smoothing, double gain,
                Lcg& noise) {
  const std::size_t first = static_cast<std::size_t>(start * kRate);
  const std::size_t count = static_cast<std::size_t>(length * kRate);
  ensure_length(out, first + count);
  double state = 0;
  for (std::size_t i = 0; i < count; ++i) {
    state += smoothing * ((noise.uniform() * 2 - 1) - state);
    out[first + i] += gain * envelope(static_cast<double>(i) / kRate) * state;
  }
}

// Vowel weighting with a gently falling source spectrum.
Weight vowel(const std::vector<Formant>& formants) {
  return
      [&formants](int k, double hz, double) { return formant_gain(formants, hz) / std::sqrt(static_cast<double>(k)); };
}

// ---- room and finishing ----------------------------------------------------------------

// A small Schroeder room: four feedback combs in parallel, two all-passes in series.
Samples room(const Samples& dry, double tail_seconds) {
  constexpr double kCombMs[] = {29.7, 37.1, 41.1, 43.7};
  constexpr double kAllpassMs[] = {5.0, 1.7};
  Samples wet(dry.size() + static_cast<std::size_t>(tail_seconds * kRate), 0.0);
  for (double ms : kCombMs) {
    const std::size_t delay = static_cast<std::size_t>(ms * kRate / 1000);
    const double feedback = std::pow(0.001, ms / 1000 / 0.9);  // -60 dB after 0.9 s
    Samples comb(wet.size(), 0.0);
    for (std::size_t i = 0; i < comb.size(); ++i) {
      const double in = i < dry.size() ? dry[i] : 0.0;
      comb[i] = in + (i >= delay ? feedback * comb[i - delay] : 0.0);
      wet[i] += comb[i] / 4;
    }
  }
  for (double ms : kAllpassMs) {
    const std::size_t delay = static_cast<std::size_t>(ms * kRate / 1000);
    constexpr double g = 0.5;
    Samples out(wet.size(), 0.0);
    for (std::size_t i = 0; i < wet.size(); ++i) {
      const double delayed_in = i >= delay ? wet[i - delay] : 0.0;
      const double delayed_out = i >= delay ? out[i - delay] : 0.0;
      out[i] = -g * wet[i] + delayed_in + g * delayed_out;
    }
    wet.swap(out);
  }
  return wet;
}

Samples mix_room(const Samples& dry, double wet_share, double tail_seconds) {
  Samples out = room(dry, tail_seconds);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = wet_share * out[i] + (i < dry.size() ? dry[i] : 0.0);
  return out;
}

// DC blocker (a 20 Hz high-pass), then the mean taken out exactly.
void remove_dc(Samples& s) {
  const double r = std::exp(-2 * kPi * 20.0 / kRate);
  double previous_in = 0, previous_out = 0;
  for (double& x : s) {
    const double y = x - previous_in + r * previous_out;
    previous_in = x;
    previous_out = y;
    x = y;
  }
  double mean = 0;
  for (double x : s) mean += x;
  mean /= static_cast<double>(s.size());
  for (double& x : s) x -= mean;
}

void fade_ends(Samples& s) {
  const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(kFadeSeconds * kRate));
  for (std::size_t i = 0; i < n; ++i) {
    const double g = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(n));
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

void normalise(Samples& s) {
  double peak = 0;
  for (double x : s) peak = std::max(peak, std::abs(x));
  if (peak > 0)
    for (double& x : s) x *= kPeak / peak;
}

// Cuts the tail once it has stayed 50 dB under the peak, leaving 30 ms for the fade.
void trim_tail(Samples& s) {
  double peak = 0;
  for (double x : s) peak = std::max(peak, std::abs(x));
  const double floor = peak * std::pow(10.0, -50.0 / 20);
  std::size_t last = s.size();
  while (last > 0 && std::abs(s[last - 1]) < floor) --last;
  s.resize(std::min(s.size(), last + static_cast<std::size_t>(0.03 * kRate)));
}

void finish(Samples& s) {
  remove_dc(s);
  trim_tail(s);
  fade_ends(s);
  normalise(s);
}

// ---- the seven sounds ------------------------------------------------------------------

// A rising two-note bell chime, G5 then C6, with a soft octave bloom under the second note.
Samples make_notify() {
  Samples s;
  add_bell(s, 0.00, 783.99, 0.35, 0.8);
  add_bell(s, 0.20, 1046.50, 0.45, 0.9);
  add_partial(s, 0.20, 1.2, 523.25, adsr(0.05, 0.4, 0.4, 0.6, 1.2), 0.12);
  return mix_room(s, 0.25, 0.5);
}

// A "bloop" that sweeps up an octave and a half, then a fast upward sparkle of tiny bells.
Samples make_question() {
  Samples s;
  const Curve sweep = glide(330, 990, 0.0, 0.07);
  add_voice(
      s, 0.0, 0.16, sweep, strike(0.006, 0.05), [](int k, double, double) { return 1.0 / (k * k); }, 3, 0.9);
  constexpr double kPentatonic[] = {1760.0, 1975.5, 2217.5, 2637.0, 2960.0, 3520.0, 3951.1, 4434.9};
  Lcg lcg(0x5EED0001u);
  for (int i = 0; i < 9; ++i) {
    const double at = 0.06 + 0.045 * i + 0.01 * lcg.uniform();
    const int step = std::min(7, i * 7 / 8 + static_cast<int>(lcg.uniform() * 1.5));
    add_bell(s, at, kPentatonic[step], 0.07, 0.22 * (1 - 0.05 * i));
  }
  return mix_room(s, 0.3, 0.45);
}

// The owl's giggle: five "hu" hoots, each bent up then down, falling in pitch and getting
// softer, with a breath before each; vowel /u/ formants over a harmonic source.
Samples make_laugh() {
  Samples s;
  Lcg noise(0x5EED0002u);
  for (int i = 0; i < 5; ++i) {
    const double at = 0.05 + 0.19 * i;
    const double base = 560 - 30 * i;
    const double length = i == 4 ? 0.26 : 0.14;
    const Curve bend = [=](double t) {
      return base * (1 + 0.08 * std::sin(kPi * std::min(1.0, t / length))) * (1 - 0.05 * t / length);
    };
    const double level = 1 - 0.12 * i;
    add_breath(s, at - 0.025, 0.05, adsr(0.015, 0.02, 0.5, 0.02, 0.05), 0.25, 0.10 * level, noise);
    add_voice(s, at, length, with_vibrato(bend, 7, 0.012, 0.05), adsr(0.018, 0.05, 0.8, 0.06, length), vowel(kVowelU),
              14, level);
  }
  return mix_room(s, 0.15, 0.3);
}

// A bright arpeggio C5 E5 G5 C6 on a celesta-like timbre; the top note rings with a
// little vibrato over a soft E6 sparkle.
Samples make_right() {
  Samples s;
  constexpr double kNotes[] = {523.25, 659.25, 783.99, 1046.50};
  const auto bright = [](int k, double, double) { return 1.0 / std::pow(k, 1.3); };
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    const double length = last ? 0.75 : 0.22;
    const Curve pitch = last ? with_vibrato(constant(kNotes[i]), 5.5, 0.004, 0.25) : constant(kNotes[i]);
    add_voice(s, 0.09 * i, length, pitch, adsr(0.008, last ? 0.25 : 0.1, last ? 0.45 : 0.3, last ? 0.35 : 0.1, length),
              bright, 6, last ? 0.9 : 0.7);
  }
  add_bell(s, 0.30, 1318.51, 0.35, 0.25);
  return mix_room(s, 0.25, 0.5);
}

// "Uh-oh": two sung syllables a minor third apart, the second sinking at its end.
Samples make_wrong_1() {
  Samples s;
  add_voice(s, 0.02, 0.22, with_vibrato(constant(329.63), 5, 0.01, 0.1), adsr(0.025, 0.08, 0.8, 0.07, 0.22),
            vowel(kVowelUh), 16, 0.9);
  const Curve sink = [](double t) { return 277.18 * (1 - 0.1 * smoothstep((t - 0.2) / 0.25)); };
  add_voice(s, 0.30, 0.45, with_vibrato(sink, 5, 0.012, 0.15), adsr(0.03, 0.12, 0.75, 0.2, 0.45), vowel(kVowelOh), 16,
            0.9);
  return mix_room(s, 0.12, 0.25);
}

// A soft buzzy "womp": a sawtooth-like tone sliding down an octave while a low-pass closes.
Samples make_wrong_2() {
  Samples s;
  constexpr double kLength = 0.7;
  const Curve slide = glide(220, 110, 0.05, 0.6);
  const Curve cutoff = glide(1400, 260, 0.0, 0.55);
  const auto closing = [&](int k, double hz, double t) { return (1.0 / k) / (1 + std::pow(hz / cutoff(t), 4)); };
  add_voice(s, 0.0, kLength, with_vibrato(slide, 9, 0.01, 0.2), adsr(0.03, 0.2, 0.7, 0.25, kLength), closing, 24, 0.9);
  return mix_room(s, 0.1, 0.25);
}

// A questioning hoot: a short low "hm", then a "hoo?" that rises at its end.
Samples make_wrong_3() {
  Samples s;
  add_voice(s, 0.02, 0.14, constant(350), adsr(0.02, 0.05, 0.7, 0.06, 0.14), vowel(kVowelU), 14, 0.7);
  const Curve ask = [](double t) {
    return 360 * (1 - 0.03 * smoothstep(t / 0.12)) * (1 + 0.5 * smoothstep((t - 0.2) / 0.3));
  };
  add_voice(s, 0.24, 0.55, with_vibrato(ask, 6, 0.01, 0.15), adsr(0.03, 0.1, 0.85, 0.12, 0.55), vowel(kVowelU), 14,
            1.0);
  return mix_room(s, 0.15, 0.3);
}

// ---- output ----------------------------------------------------------------------------

// 16-bit mono PCM in a plain RIFF WAVE file. The samples are rounded here, so the bytes do
// not depend on libsndfile's own conversion.
bool write_wav(const std::string& path, const Samples& s) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<short> pcm;
  pcm.reserve(s.size());
  for (double x : s) pcm.push_back(static_cast<short>(std::lround(std::clamp(x, -1.0, 1.0) * 32767)));
  const bool written =
      sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size())) == static_cast<sf_count_t>(pcm.size());
  return sf_close(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds <output folder>\n");
    return 2;
  }
  const struct {
    const char* name;
    Samples (*make)();
  } kSounds[] = {{"laugh.wav", make_laugh},    {"notify.wav", make_notify},   {"question.wav", make_question},
                 {"right.wav", make_right},    {"wrong_1.wav", make_wrong_1}, {"wrong_2.wav", make_wrong_2},
                 {"wrong_3.wav", make_wrong_3}};
  for (const auto& sound : kSounds) {
    Samples s = sound.make();
    finish(s);
    const std::string path = std::string(argv[1]) + "/" + sound.name;
    if (!write_wav(path, s)) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
