/*
 * Renders sounds into a buffer of samples and saves it as a 16-bit mono WAV. The instrument
 * functions convert their times to sample positions with index(), compute one value per sample and
 * mix it in through Track::add, so overlapping notes sum and may pass 1. normalize(), fadeEdges()
 * and echo() rework the whole buffer, so they affect just what was mixed in before them. pluck(),
 * whoosh() and drum() advance the Noise they are given, so reordering them, or changing a length
 * or pitch, alters the noise that later calls draw.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace quillo::soundgen {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Truncates to a whole sample, and negative times become 0: 0.35 s gives 7717.
std::size_t index(double sec) {
  return static_cast<std::size_t>(std::max(0.0, sec) * kRate);
}

// Writes the low byte first, as WAV requires, whatever the host's byte order.
void put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

double Noise::next() {
  // xorshift64*: the same sequence everywhere.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  const std::uint64_t v = state_ * 0x2545F4914F6CDD1Dull;
  // The top 53 bits fit a double exactly; dividing by 2^52 gives [0, 2), so the result reaches -1
  // but stays just below 1.
  return static_cast<double>(v >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

Track::Track(double seconds, bool loop) : samples_(index(seconds), 0.0), loop_(loop) {}

void Track::add(std::size_t i, double v) {
  if (i >= samples_.size()) {
    if (!loop_) {
      return;
    }
    // In a one-second loop of 22050 samples, index 22060 lands on sample 10.
    i %= samples_.size();
  }
  samples_[i] += v;
}

void Track::normalize(double peak) {
  double m = 0;
  for (const double s : samples_) {
    m = std::max(m, std::abs(s));
  }
  // A silent or empty track has no peak to divide by.
  if (m <= 0) {
    return;
  }
  for (double& s : samples_) {
    s *= peak / m;
  }
}

void Track::fadeEdges(double in_sec, double out_sec) {
  const auto n = samples_.size();
  // Capping at n keeps both ramps inside the buffer; on a short track they may overlap and
  // multiply. The first and last samples become exactly 0.
  const auto fi = std::min(n, index(in_sec));
  const auto fo = std::min(n, index(out_sec));
  for (std::size_t i = 0; i < fi; ++i) {
    samples_[i] *= static_cast<double>(i) / static_cast<double>(fi);
  }
  for (std::size_t i = 0; i < fo; ++i) {
    samples_[n - 1 - i] *= static_cast<double>(i) / static_cast<double>(fo);
  }
}

void Track::echo(double delay_sec, double feedback, double mix) {
  const auto d = index(delay_sec);
  // With a zero delay a sample would feed on itself, and a delay as long as the track has no room
  // to sound; both leave the track dry.
  if (d == 0 || d >= samples_.size()) {
    return;
  }
  std::vector<double> wet(samples_.size(), 0.0);
  // Two passes around a loop let the echo tail cross the seam.
  const int passes = loop_ ? 2 : 1;
  for (int p = 0; p < passes; ++p) {
    for (std::size_t i = 0; i < samples_.size(); ++i) {
      const std::size_t j = i >= d ? i - d : (loop_ ? i + samples_.size() - d : SIZE_MAX);
      const double back = j == SIZE_MAX ? 0.0 : wet[j];
      // Assigns rather than adds, so the second pass replaces the first while reading the tail it
      // left at the end of the buffer.
      wet[i] = samples_[i] + back * feedback;
    }
  }
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    // wet already contains the dry signal. With mix 0.3 and feedback 0.5, a lone 1.0 stays 1.0 and
    // its first echo is 0.15.
    samples_[i] = samples_[i] * (1 - mix) + wet[i] * mix;
  }
}

bool Track::writeWav(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  if (!out) {
    return false;
  }
  const auto bytes = static_cast<std::uint32_t>(samples_.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
  put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, bytes);
  for (const double s : samples_) {
    // Clamping first keeps loud samples from wrapping round in the 16-bit conversion.
    const double c = std::clamp(s, -1.0, 1.0);
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767))));
  }
  return static_cast<bool>(out);
}

// Note 69 is 440 Hz and 12 notes double it, so 81 gives 880; fractions give pitches in between.
double midiToHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12);
}

void blip(Track& t, double at, double dur, double f0, double f1, double gain, double attack) {
  const auto start = index(at);
  const auto n = index(dur);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(n);
    const double f = f0 * std::pow(f1 / f0, x);
    // Summing phase step by step keeps the wave continuous while the pitch moves. The glide is
    // even in ratio: 400 to 1600 Hz passes 800 halfway. f0 and f1 must both be above zero.
    phase += kTwoPi * f / kRate;
    const double tsec = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, tsec / attack) * std::pow(1 - x, 2);
    t.add(start + i, gain * env * std::sin(phase));
  }
}

void bell(Track& t, double at, double hz, double dur, double gain) {
  static constexpr double kRatios[] = {1.0, 2.0, 2.76, 4.07, 5.4};
  static constexpr double kGains[] = {1.0, 0.45, 0.35, 0.18, 0.1};
  static constexpr double kDecay[] = {1.0, 0.7, 0.5, 0.35, 0.25};
  const auto start = index(at);
  const auto n = index(dur);
  for (std::size_t i = 0; i < n; ++i) {
    const double tsec = static_cast<double>(i) / kRate;
    double v = 0;
    for (int p = 0; p < 5; ++p) {
      // Higher partials fade sooner: in a one-second bell the time constant is 0.3 s for the first
      // and 0.075 s for the last.
      v += kGains[p] * std::exp(-tsec / (dur * 0.3 * kDecay[p])) *
           std::sin(kTwoPi * hz * kRatios[p] * tsec);
    }
    const double attack = std::min(1.0, tsec / 0.002);
    t.add(start + i, gain * 0.5 * attack * v);
  }
}

void pluck(Track& t, Noise& noise, double at, double hz, double dur, double gain, double bright) {
  // The ring holds one period, so its length sets the pitch, rounded to whole samples: 440 Hz
  // gives 50. At least 2 are needed for a sample to have a distinct neighbour.
  const auto period = std::max<std::size_t>(2, static_cast<std::size_t>(kRate / hz));
  std::vector<double> ring(period);
  for (auto& s : ring) {
    s = noise.next();
  }
  // A light low-pass on the excitation sets the brightness.
  for (std::size_t i = 1; i < period; ++i) {
    ring[i] = bright * ring[i] + (1 - bright) * ring[i - 1];
  }
  const auto start = index(at);
  const auto n = index(dur);
  std::size_t pos = 0;
  const double damping = 0.996;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t next = (pos + 1) % period;
    const double out = ring[pos];
    // Averaging neighbours on every trip round the ring wears down high frequencies first, while
    // damping shrinks the rest.
    ring[pos] = damping * 0.5 * (ring[pos] + ring[next]);
    pos = next;
    const double x = static_cast<double>(i) / static_cast<double>(n);
    t.add(start + i, gain * out * (1 - x * x));
  }
}

void whoosh(Track& t, Noise& noise, double at, double dur, double f0, double f1, double gain,
            double q) {
  const auto start = index(at);
  const auto n = index(dur);
  double low = 0, band = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(n);
    const double fc = f0 * std::pow(f1 / f0, x);
    // Chamberlin state-variable filter.
    const double f = 2 * std::sin(std::numbers::pi * std::min(fc, kRate / 6.0) / kRate);
    const double in = noise.next();
    low += f * band;
    // Uses the low just updated and the previous band, so the order of these three updates
    // matters. A larger q damps less and narrows the band.
    const double high = in - low - band / q;
    band += f * high;
    const double env = std::sin(std::numbers::pi * x);
    t.add(start + i, gain * env * band);
  }
}

void drum(Track& t, Noise& noise, double at, double gain, double low_hz, double slap) {
  const auto start = index(at);
  const auto n = index(0.35);
  double phase = 0;
  double lp = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double tsec = static_cast<double>(i) / kRate;
    // The pitch drops quickly from 2.5 times low_hz, so 70 starts at 175 Hz and settles towards
    // 70.
    const double f = low_hz * (1 + 1.5 * std::exp(-tsec * 40));
    phase += kTwoPi * f / kRate;
    const double body = std::exp(-tsec * 9) * std::sin(phase);
    lp += 0.35 * (noise.next() - lp);
    const double hit = slap * std::exp(-tsec * 60) * lp;
    t.add(start + i, gain * (body + hit));
  }
}

void pad(Track& t, double at, double dur, const std::vector<double>& hz, double gain) {
  const auto start = index(at);
  const auto n = index(dur);
  for (std::size_t i = 0; i < n; ++i) {
    const double tsec = static_cast<double>(i) / kRate;
    const double x = static_cast<double>(i) / static_cast<double>(n);
    const double env = std::min(1.0, tsec / 0.4) * std::min(1.0, (1 - x) * 4);
    double v = 0;
    for (const double f : hz) {
      // The second, slightly sharp sine beats slowly against the first: at 220 Hz, about 0.66
      // times a second.
      v += std::sin(kTwoPi * f * tsec) + 0.3 * std::sin(kTwoPi * f * 1.003 * tsec);
    }
    // Dividing by the note count keeps big chords from getting louder; hz needs at least one
    // entry.
    t.add(start + i, gain * env * v / static_cast<double>(hz.size()));
  }
}

void tone(Track& t, double at, double dur, double hz, double gain, double vibrato) {
  const auto start = index(at);
  const auto n = index(dur);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double tsec = static_cast<double>(i) / kRate;
    const double x = static_cast<double>(i) / static_cast<double>(n);
    // vibrato is a fraction of the pitch, so 0.01 swings it by 1%, and it fades in over the first
    // third of a second.
    const double f = hz * (1 + vibrato * std::sin(kTwoPi * 5.5 * tsec) * std::min(1.0, tsec * 3));
    phase += f / kRate;
    // phase counts cycles, not radians. Its distance from the nearest whole number, 0 to 0.5, is
    // stretched to -1 to 1: phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1.
    const double tri = 4 * std::abs(phase - std::floor(phase + 0.5)) - 1;
    const double env = std::min(1.0, tsec / 0.03) * std::min(1.0, (1 - x) * 6);
    t.add(start + i, gain * env * (0.7 * tri + 0.3 * std::sin(kTwoPi * phase)));
  }
}

}  // namespace quillo::soundgen
