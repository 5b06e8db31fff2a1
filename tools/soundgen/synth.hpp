#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small synthesis kit for the game's sounds: a mono sample buffer and the
// few instruments the effects and loops are made of. Everything is
// deterministic: noise comes from a seeded generator of its own.
namespace quillo::soundgen {

inline constexpr int kRate = 22050;

class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed * 2654435761u + 0x9E3779B97F4A7C15ull) {}
  // Returns white noise in [-1, 1].
  double next();

 private:
  std::uint64_t state_;
};

// A mono buffer. When `loop` is set, writes past the end wrap to the start,
// so decays ring over the seam of a music loop.
class Track {
 public:
  Track(double seconds, bool loop = false);

  std::size_t size() const { return samples_.size(); }
  void add(std::size_t i, double v);
  double at(std::size_t i) const { return samples_[i]; }

  // Scales the peak to `peak` (0..1).
  void normalize(double peak);
  // Short fades so a one-shot starts and ends without a click.
  void fadeEdges(double in_sec, double out_sec);
  // Adds a feedback echo: a cheap room.
  void echo(double delay_sec, double feedback, double mix);

  bool writeWav(const std::string& path) const;

 private:
  std::vector<double> samples_;
  bool loop_;
};

double midiToHz(double note);

// Sine with an exponential pitch glide from f0 to f1 and an attack/decay envelope.
void blip(Track& t, double at_sec, double dur_sec, double f0, double f1, double gain,
          double attack_sec = 0.005);
// Bell: inharmonic partials with their own decays.
void bell(Track& t, double at_sec, double hz, double dur_sec, double gain);
// Plucked string (Karplus-Strong); `bright` 0..1.
void pluck(Track& t, Noise& noise, double at_sec, double hz, double dur_sec, double gain,
           double bright = 0.5);
// Band-passed noise whose centre sweeps from f0 to f1.
void whoosh(Track& t, Noise& noise, double at_sec, double dur_sec, double f0, double f1,
            double gain, double q = 2.0);
// Frame drum: a low thump with a noise slap.
void drum(Track& t, Noise& noise, double at_sec, double gain, double low_hz = 70,
          double slap = 0.5);
// Soft pad chord of sines and triangles with slow attack.
void pad(Track& t, double at_sec, double dur_sec, const std::vector<double>& hz, double gain);
// Triangle-wave tone (woodwind-like when soft).
void tone(Track& t, double at_sec, double dur_sec, double hz, double gain, double vibrato = 0);

}  // namespace quillo::soundgen
