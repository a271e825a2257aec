// Synthesises the game's sixteen sounds as 16-bit mono PCM WAV files:
//   1-5   a wooden piece set down, five pitches
//   6-8   a piece sliding over the board
//   9-11  a piece taken off after a mill
//   12    a game starts
//   13    the computer has won
//   14    the player has won
//   15    the player has given up
//   16    a piece dropped on an occupied point goes back
// Everything comes from code (noise, resonant filters, additive tones), with
// a fixed noise seed, so every build writes the same files.
//
// Usage: quarn_sound_synth OUTPUT_FOLDER

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// ---- Building blocks ---------------------------------------------------------------

// A small deterministic noise source (xorshift), the same on every platform.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  double next() {  // uniform in [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// A resonant band-pass (two-pole biquad, 0 dB at the centre).
class Resonator {
 public:
  Resonator(double freq, double q) { tune(freq, q); }
  void tune(double freq, double q) {
    const double w = 2.0 * kPi * freq / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2.0 * std::cos(w) / a0;
    a2_ = (1.0 - alpha) / a0;
  }
  double process(double x) {
    const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A gentle one-pole low-pass.
class LowPass {
 public:
  explicit LowPass(double freq) : k_(1.0 - std::exp(-2.0 * kPi * freq / kRate)) {}
  double process(double x) { return y_ += k_ * (x - y_); }

 private:
  double k_;
  double y_ = 0;
};

// A raised-cosine rise from 0 to 1 over `seconds`: a soft attack without a click.
double softRise(double t, double seconds) {
  if (t <= 0) return 0;
  if (t >= seconds) return 1;
  return 0.5 - 0.5 * std::cos(kPi * t / seconds);
}

// Mixes `part` into `out` from `at` seconds on, scaled by `gain`.
void mixAt(Samples& out, const Samples& part, double at, double gain = 1.0) {
  const int start = samplesFor(at);
  if (out.size() < part.size() + static_cast<std::size_t>(start)) out.resize(part.size() + start, 0.0);
  for (std::size_t i = 0; i < part.size(); ++i) out[start + i] += gain * part[i];
}

// A tone made of partials: each partial a sine at ratio × freq with its own
// gain and decay time (seconds); the pitch may glide exponentially from freq
// to glideTo over the whole length.
struct Partial {
  double ratio;
  double gain;
  double decay;
};

Samples tone(double freq, const std::vector<Partial>& partials, double length, double attack,
             double glideTo = 0.0) {
  const int n = samplesFor(length);
  Samples out(n, 0.0);
  for (const Partial& p : partials) {
    double phase = 0;
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double f = glideTo > 0 ? freq * std::pow(glideTo / freq, t / length) : freq;
      phase += 2.0 * kPi * f * p.ratio / kRate;
      out[i] += p.gain * std::sin(phase) * std::exp(-t / p.decay);
    }
  }
  for (int i = 0; i < n; ++i) out[i] *= softRise(static_cast<double>(i) / kRate, attack);
  return out;
}

// A knock on wood: a short noise burst that rings a few resonances of the
// piece (inharmonic, like a small block of wood) and a soft low body.
Samples woodKnock(double freq, double length, std::uint32_t seed, double ring = 1.0) {
  Noise noise(seed);
  const int n = samplesFor(length);
  const double burst = 0.006;
  // The same ringing time for every pitch: the quality rises with the pitch.
  const double q = ring * freq / 12.0;
  struct Mode {
    double ratio, q, gain;
  };
  const Mode modes[] = {{1.0, q, 1.0}, {2.57, 0.7 * q, 0.4}, {4.21, 0.5 * q, 0.15}, {0.25, 5, 0.25}};
  std::vector<Resonator> bank;
  for (const Mode& m : modes) bank.emplace_back(freq * m.ratio, m.q);
  LowPass soften(6000);
  Samples out(n, 0.0);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The burst: a raised-cosine pulse of noise.
    const double excite = t < burst ? noise.next() * std::sin(kPi * t / burst) : 0.0;
    double y = 0;
    for (std::size_t k = 0; k < bank.size(); ++k) y += modes[k].gain * bank[k].process(excite);
    out[i] = soften.process(y) * softRise(t, 0.0008);
  }
  return out;
}

// A gentle fade over the last `seconds`, so no sound ends with a click.
void fadeOut(Samples& s, double seconds) {
  const int n = std::min<int>(samplesFor(seconds), static_cast<int>(s.size()));
  for (int i = 0; i < n; ++i) {
    const double k = static_cast<double>(i) / n;
    s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * k);
  }
}

// ---- The sounds ---------------------------------------------------------------------

// 1-5: a piece set down on the board.
Samples placing(int pitch) {
  static constexpr double kFreq[] = {620, 700, 790, 890, 1000};
  Samples s = woodKnock(kFreq[pitch], 0.22, 1000 + pitch);
  fadeOut(s, 0.03);
  return s;
}

// 6-8: a piece sliding: filtered noise whose band wanders as the piece
// travels, ending in a soft knock as it comes to rest.
Samples sliding(int variant) {
  static constexpr double kLength[] = {0.26, 0.32, 0.38};
  static constexpr double kFrom[] = {2400, 2000, 2700};
  static constexpr double kTo[] = {1300, 1100, 1500};
  static constexpr double kRest[] = {560, 500, 640};
  const double length = kLength[variant];
  Noise noise(2000 + variant);
  Noise grain(2100 + variant);
  Resonator band(kFrom[variant], 2.5);
  Resonator rumble(260, 1.2);
  LowPass graininess(40);
  LowPass dull1(3000), dull2(3000);  // felt under the piece: no hiss
  const int n = samplesFor(length);
  Samples s(n, 0.0);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = t / length;
    if (i % 64 == 0) band.tune(kFrom[variant] * std::pow(kTo[variant] / kFrom[variant], u), 2.5);
    const double x = noise.next();
    // The grain of the wood: a slow random wobble of the friction.
    const double g = 0.75 + 2.5 * graininess.process(grain.next());
    const double env = softRise(t, 0.05) * (1.0 - softRise(t - (length - 0.08), 0.08));
    s[i] = env * g * dull2.process(dull1.process(0.8 * band.process(x) + 0.6 * rumble.process(x)));
  }
  Samples out = s;
  mixAt(out, woodKnock(kRest[variant], 0.14, 2200 + variant), length - 0.05, 1.2);
  fadeOut(out, 0.03);
  return out;
}

// 9-11: a piece taken off: a bright knock, then a soft tone falling away.
Samples removal(int variant) {
  static constexpr double kKnock[] = {1150, 1050, 1250};
  static constexpr double kFrom[] = {880, 784, 988};
  Samples out = woodKnock(kKnock[variant], 0.12, 3000 + variant);
  const Samples fall =
      tone(kFrom[variant], {{1, 1.0, 0.18}, {2, 0.3, 0.08}, {3, 0.1, 0.05}}, 0.42, 0.01, kFrom[variant] / 2.2);
  mixAt(out, fall, 0.035, 0.16);
  fadeOut(out, 0.05);
  return out;
}

// A bell-like note: slightly inharmonic partials with long decays.
Samples bell(double freq, double length) {
  return tone(freq, {{1, 1.0, 0.55}, {2.0, 0.35, 0.3}, {2.76, 0.18, 0.18}, {5.4, 0.06, 0.07}}, length, 0.004);
}

// A mellow mallet note: harmonic, quick to fade in its upper partials.
Samples mallet(double freq, double length, double decay) {
  return tone(freq, {{1, 1.0, decay}, {2, 0.25, decay * 0.4}, {3, 0.12, decay * 0.25}, {4, 0.05, decay * 0.15}},
              length, 0.006);
}

// 12: a game starts: three rising bell notes.
Samples startChime() {
  Samples out;
  mixAt(out, bell(523.25, 1.1), 0.0);
  mixAt(out, bell(659.26, 1.0), 0.14);
  mixAt(out, bell(783.99, 1.15), 0.28);
  fadeOut(out, 0.15);
  return out;
}

// 13: the computer has won: a falling minor figure.
Samples computerWin() {
  Samples out;
  mixAt(out, mallet(392.00, 0.6, 0.3), 0.0);
  mixAt(out, mallet(311.13, 0.6, 0.3), 0.26);
  mixAt(out, mallet(261.63, 1.2, 0.55), 0.52);
  mixAt(out, mallet(196.00, 1.2, 0.55), 0.52, 0.5);
  fadeOut(out, 0.2);
  return out;
}

// 14: the player has won: a rising major arpeggio closing on a full chord.
Samples playerWin() {
  Samples out;
  const double notes[] = {523.25, 659.26, 783.99, 1046.50};
  for (int i = 0; i < 4; ++i) mixAt(out, bell(notes[i], 0.5), 0.11 * i, 0.8);
  for (double f : notes) mixAt(out, bell(f, 1.35), 0.5, 0.45);
  mixAt(out, mallet(261.63, 1.35, 0.6), 0.5, 0.5);
  fadeOut(out, 0.25);
  return out;
}

// 15: the player has given up: a soft sigh, a tone sinking slowly away.
Samples giveUp() {
  Samples out = tone(440, {{1, 1.0, 0.6}, {2, 0.2, 0.3}, {3, 0.08, 0.2}}, 1.0, 0.04, 262);
  Samples low = tone(220, {{1, 1.0, 0.6}, {2, 0.15, 0.3}}, 1.0, 0.06, 131);
  mixAt(out, low, 0.0, 0.45);
  fadeOut(out, 0.3);
  return out;
}

// 16: a drop that is refused: two short low "no" knocks.
Samples refusal() {
  const std::vector<Partial> hollow{{1, 1.0, 0.05}, {3, 0.3, 0.03}, {5, 0.12, 0.02}};
  Samples out;
  mixAt(out, tone(196, hollow, 0.14, 0.004), 0.0);
  mixAt(out, tone(174.6, hollow, 0.16, 0.004), 0.13);
  fadeOut(out, 0.02);
  return out;
}

Samples makeSound(int number) {
  if (number >= 1 && number <= 5) return placing(number - 1);
  if (number >= 6 && number <= 8) return sliding(number - 6);
  if (number >= 9 && number <= 11) return removal(number - 9);
  switch (number) {
    case 12: return startChime();
    case 13: return computerWin();
    case 14: return playerWin();
    case 15: return giveUp();
    default: return refusal();
  }
}

// ---- Even loudness ------------------------------------------------------------------

// The loudest 50 ms of a sound (RMS), the measure the sounds are matched on.
double shortTermLoudness(const Samples& s) {
  const int window = samplesFor(0.05);
  const int hop = samplesFor(0.005);
  double best = 0;
  for (std::size_t start = 0; start < s.size(); start += hop) {
    const std::size_t end = std::min(s.size(), start + window);
    double sum = 0;
    for (std::size_t i = start; i < end; ++i) sum += s[i] * s[i];
    best = std::max(best, std::sqrt(sum / window));
    if (end == s.size()) break;
  }
  return best;
}

// Scales the sound to the common loudness, keeping the peak well below full scale.
void normalise(Samples& s) {
  constexpr double kTargetLoudness = 0.16;  // about -16 dBFS
  constexpr double kPeakCeiling = 0.89;     // about -1 dBFS
  const double loud = shortTermLoudness(s);
  if (loud <= 0) return;
  double gain = kTargetLoudness / loud;
  double peak = 0;
  for (double x : s) peak = std::max(peak, std::abs(x));
  if (peak * gain > kPeakCeiling) gain = kPeakCeiling / peak;
  for (double& x : s) x *= gain;
}

// ---- WAV ---------------------------------------------------------------------------

void put16(std::ofstream& f, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  f.write(b, 2);
}
void put32(std::ofstream& f, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((v >> (8 * i)) & 0xff);
    f.write(&c, 1);
  }
}

bool writeWav(const std::filesystem::path& path, const Samples& s) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
  f.write("RIFF", 4);
  put32(f, 36 + dataBytes);
  f.write("WAVE", 4);
  f.write("fmt ", 4);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, kRate);
  put32(f, kRate * 2);
  put16(f, 2);
  put16(f, 16);
  f.write("data", 4);
  put32(f, dataBytes);
  for (double x : s) {
    const long v = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
    put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quarn_sound_synth OUTPUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (int number = 1; number <= 16; ++number) {
    Samples s = makeSound(number);
    normalise(s);
    const auto path = folder / (std::to_string(number) + ".wav");
    if (!writeWav(path, s)) {
      std::cerr << "quarn_sound_synth: cannot write " << path.string() << "\n";
      return 1;
    }
  }
  return 0;
}
