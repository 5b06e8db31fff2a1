// soundgen: writes the game's sound effects and music loops as WAV files.
//
//   soundgen --out DIR [--seed N]
//
// Effects are short and bright, built from bells, plucks, blips and noise
// sweeps. The loops are played on a plucked santur-like string and a frame
// drum in Persian modes (Shur and Chahargah with their three-quarter-tone
// steps, and Mahur), and wrap their echoes over the seam so they loop
// without a click.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "synth.hpp"

namespace {

using namespace quillo::soundgen;

struct Effect {
  const char* name;
  double seconds;
  std::function<void(Track&, Noise&)> draw;
};

double n(double midi) {
  return midiToHz(midi);
}

void coinDing(Track& t, double at, double gain) {
  bell(t, at, n(83), 0.12, gain);        // B5
  bell(t, at + 0.07, n(88), 0.5, gain);  // E6
}

void arpeggio(Track& t, double at, const std::vector<double>& notes, double step, double dur,
              double gain) {
  for (std::size_t i = 0; i < notes.size(); ++i) {
    bell(t, at + step * static_cast<double>(i), n(notes[i]), dur, gain);
  }
}

// One letter of a word on the wheel: step `k` of a major (Mahur) scale from G5.
void connect(Track& t, Noise& z, int k) {
  static constexpr double kSteps[] = {0, 2, 4, 5, 7, 9, 11, 12};
  const double note = 79 + kSteps[static_cast<std::size_t>(k) % 8];
  pluck(t, z, 0, n(note), 0.28, 0.55, 0.6);
  bell(t, 0, n(note + 12), 0.18, 0.12);
}

std::vector<Effect> effects() {
  return {
      // Board word found.
      {"Match", 0.8,
       [](Track& t, Noise&) {
         arpeggio(t, 0, {72, 76, 79, 84}, 0.07, 0.5, 0.6);
       }},
      // Level complete.
      {"Win", 2.2,
       [](Track& t, Noise& z) {
         arpeggio(t, 0, {67, 72, 76, 79}, 0.11, 0.6, 0.5);
         pad(t, 0.45, 1.7, {n(72), n(76), n(79), n(84)}, 0.35);
         bell(t, 0.45, n(84), 1.6, 0.5);
         whoosh(t, z, 0.4, 1.2, 3000, 9000, 0.15, 4);
       }},
      {"Button", 0.12, [](Track& t, Noise&) { blip(t, 0, 0.1, 900, 500, 0.8, 0.002); }},
      {"ButtonDefault", 0.12, [](Track& t, Noise&) { blip(t, 0, 0.1, 760, 420, 0.8, 0.002); }},
      // Extra word: a star flies to the lamp.
      {"ExtraMatch", 1.0,
       [](Track& t, Noise& z) {
         arpeggio(t, 0, {84, 88, 91, 96}, 0.05, 0.6, 0.45);
         whoosh(t, z, 0, 0.8, 2000, 8000, 0.25, 5);
       }},
      // Wrong word.
      {"unComplete", 0.45,
       [](Track& t, Noise&) {
         tone(t, 0, 0.16, n(50), 0.6);
         tone(t, 0.16, 0.26, n(46), 0.6);
       }},
      {"alert", 0.4,
       [](Track& t, Noise&) {
         tone(t, 0, 0.12, n(81), 0.5);
         tone(t, 0.18, 0.14, n(81), 0.5);
       }},
      {"coin", 0.6, [](Track& t, Noise&) { coinDing(t, 0, 0.6); }},
      {"close", 0.25,
       [](Track& t, Noise& z) {
         blip(t, 0, 0.18, 600, 260, 0.6, 0.002);
         whoosh(t, z, 0, 0.2, 3000, 800, 0.2, 1.5);
       }},
      {"levelUp", 1.8,
       [](Track& t, Noise& z) {
         arpeggio(t, 0, {60, 64, 67, 72, 76, 79, 84}, 0.08, 0.6, 0.45);
         pad(t, 0.55, 1.2, {n(72), n(79), n(84)}, 0.3);
         whoosh(t, z, 0.5, 1.0, 4000, 10000, 0.12, 4);
       }},
      {"Star1", 0.9, [](Track& t, Noise&) { bell(t, 0, n(88), 0.8, 0.6); }},
      {"Star2", 0.9, [](Track& t, Noise&) { bell(t, 0, n(91), 0.8, 0.6); }},
      {"Star3", 1.2,
       [](Track& t, Noise&) {
         bell(t, 0, n(96), 1.0, 0.6);
         bell(t, 0.08, n(91), 1.0, 0.3);
       }},
      // Shuffle of the wheel.
      {"vortex", 0.6, [](Track& t, Noise& z) { whoosh(t, z, 0, 0.55, 400, 4000, 0.9, 3); }},
      {"coinCollect", 0.9,
       [](Track& t, Noise&) {
         for (int i = 0; i < 5; ++i) {
           coinDing(t, 0.08 * i, 0.35);
         }
       }},
      // The hint's lightning strike.
      {"tunderLight", 0.9,
       [](Track& t, Noise& z) {
         whoosh(t, z, 0, 0.25, 9000, 2000, 0.9, 0.8);
         drum(t, z, 0.05, 0.7, 45, 0.2);
         whoosh(t, z, 0.1, 0.75, 600, 150, 0.5, 1.2);
       }},
      // An extra word that was already found.
      {"TwiceExtra", 0.35,
       [](Track& t, Noise&) {
         blip(t, 0, 0.08, 1200, 1100, 0.5, 0.001);
         blip(t, 0.12, 0.08, 1000, 950, 0.5, 0.001);
       }},
      {"prizeCoin", 1.3,
       [](Track& t, Noise& z) {
         for (int i = 0; i < 8; ++i) {
           coinDing(t, 0.07 * i, 0.3);
         }
         bell(t, 0.6, n(91), 0.7, 0.35);
         whoosh(t, z, 0.5, 0.7, 5000, 10000, 0.1, 4);
       }},
      // Encouragement after a good streak.
      {"tashviq", 1.0,
       [](Track& t, Noise&) {
         arpeggio(t, 0, {74, 77, 81, 86}, 0.12, 0.5, 0.5);
       }},
      {"fireBall", 0.9,
       [](Track& t, Noise& z) {
         whoosh(t, z, 0, 0.5, 300, 3000, 0.8, 1.5);
         drum(t, z, 0.45, 0.8, 50, 0.6);
       }},
      {"Score", 0.12, [](Track& t, Noise&) { blip(t, 0, 0.09, 1400, 1500, 0.45, 0.001); }},
      // Letter under the finger: word-stack tiles and the wheel alike.
      {"tileSelected", 0.18, [](Track& t, Noise& z) { pluck(t, z, 0, n(79), 0.18, 0.7, 0.7); }},
      {"tileDeselected", 0.18, [](Track& t, Noise& z) { pluck(t, z, 0, n(72), 0.18, 0.6, 0.5); }},
      {"word_already_found", 0.35,
       [](Track& t, Noise&) {
         blip(t, 0, 0.1, 700, 650, 0.5, 0.001);
         blip(t, 0.13, 0.12, 700, 620, 0.5, 0.001);
       }},
      {"word_correct", 0.7,
       [](Track& t, Noise&) {
         arpeggio(t, 0, {74, 78, 81}, 0.06, 0.5, 0.6);
       }},
      {"word_extra", 0.9,
       [](Track& t, Noise& z) {
         arpeggio(t, 0, {86, 90, 93}, 0.05, 0.6, 0.45);
         whoosh(t, z, 0, 0.7, 2500, 8000, 0.2, 5);
       }},
      {"word_invalid", 0.4,
       [](Track& t, Noise&) {
         tone(t, 0, 0.14, n(52), 0.55);
         tone(t, 0.14, 0.24, n(47), 0.55);
       }},
      {"hint_used", 0.8,
       [](Track& t, Noise& z) {
         whoosh(t, z, 0, 0.6, 1500, 9000, 0.35, 6);
         arpeggio(t, 0.1, {79, 84, 88}, 0.08, 0.5, 0.35);
       }},
      {"coins_awarded", 1.1,
       [](Track& t, Noise&) {
         for (int i = 0; i < 6; ++i) {
           coinDing(t, 0.09 * i, 0.32);
         }
       }},
      {"menu_popping", 0.2, [](Track& t, Noise&) { blip(t, 0, 0.16, 300, 900, 0.7, 0.002); }},
      {"challenge", 1.4,
       [](Track& t, Noise& z) {
         drum(t, z, 0, 0.8, 60, 0.5);
         drum(t, z, 0.2, 0.6, 70, 0.7);
         tone(t, 0.35, 0.9, n(62), 0.45, 0.01);
         tone(t, 0.35, 0.9, n(69), 0.3, 0.01);
       }},
      {"comment", 0.4,
       [](Track& t, Noise&) {
         bell(t, 0, n(81), 0.3, 0.4);
         bell(t, 0.1, n(86), 0.3, 0.4);
       }},
      // The wheel's letters joining a word: a soft pluck that climbs the
      // Mahur scale one step per letter, so a longer word sounds higher.
      {"connect_1", 0.3, [](Track& t, Noise& z) { connect(t, z, 0); }},
      {"connect_2", 0.3, [](Track& t, Noise& z) { connect(t, z, 1); }},
      {"connect_3", 0.3, [](Track& t, Noise& z) { connect(t, z, 2); }},
      {"connect_4", 0.3, [](Track& t, Noise& z) { connect(t, z, 3); }},
      {"connect_5", 0.3, [](Track& t, Noise& z) { connect(t, z, 4); }},
      {"connect_6", 0.3, [](Track& t, Noise& z) { connect(t, z, 5); }},
      {"connect_7", 0.3, [](Track& t, Noise& z) { connect(t, z, 6); }},
      {"connect_8", 0.3, [](Track& t, Noise& z) { connect(t, z, 7); }},
      // The spin wheel's ticks, played in turn.
      {"spin_tick_1", 0.06, [](Track& t, Noise& z) { pluck(t, z, 0, n(96), 0.05, 0.6, 0.9); }},
      {"spin_tick_2", 0.06, [](Track& t, Noise& z) { pluck(t, z, 0, n(95), 0.05, 0.6, 0.9); }},
      {"spin_tick_3", 0.06, [](Track& t, Noise& z) { pluck(t, z, 0, n(97), 0.05, 0.6, 0.9); }},
  };
}

// A Persian mode as cents above its tonic, one octave.
struct Mode {
  std::vector<double> cents;
};
const Mode kShur{{0, 150, 300, 500, 700, 800, 1000}};
const Mode kChahargah{{0, 150, 400, 500, 700, 850, 1100}};
const Mode kMahur{{0, 200, 400, 500, 700, 900, 1100}};

double degreeHz(double tonicMidi, const Mode& mode, int degree) {
  const int size = static_cast<int>(mode.cents.size());
  const int octave = degree >= 0 ? degree / size : -((-degree + size - 1) / size);
  const int step = degree - octave * size;
  return midiToHz(tonicMidi) *
         std::pow(2.0, octave + mode.cents[static_cast<std::size_t>(step)] / 1200);
}

struct Song {
  const char* name;
  const Mode* mode;
  double tonicMidi;
  double bpm;
  int bars;
  std::uint64_t seed;
  double drums;  // drum level
};

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : noise_(seed) {}
  int below(int k) {
    const double u = (noise_.next() + 1) / 2;
    return std::min(k - 1, static_cast<int>(u * k));
  }

 private:
  Noise noise_;
};

Track compose(const Song& s, std::uint64_t seed) {
  const double beat = 60.0 / s.bpm;
  const double bar = 4 * beat;
  Track t(bar * s.bars, true);
  Noise z(seed ^ s.seed);
  Dice dice(s.seed * 7 + seed);

  // A two-bar motif, answered and varied, so the tune has a shape a player
  // can hum rather than a random walk.
  std::vector<std::pair<int, double>> motif;  // degree, length in beats
  {
    int degree = 2 + dice.below(3);
    double beats = 0;
    while (beats < 8) {
      const double len =
          std::min(8 - beats, dice.below(3) == 0 ? 1.0 : (dice.below(2) ? 0.5 : 1.5));
      motif.emplace_back(degree, len);
      beats += len;
      degree = std::clamp(degree + dice.below(5) - 2, 0, 9);
    }
  }
  for (int phrase = 0; phrase < s.bars / 2; ++phrase) {
    const double start = phrase * 2 * bar;
    const int shift = (phrase % 4 == 1) ? 1 : (phrase % 4 == 2 ? -1 : 0);
    const bool cadence = phrase % 2 == 1;
    double at = start;
    for (std::size_t i = 0; i < motif.size(); ++i) {
      int degree = motif[i].first + shift;
      // The answer comes home to the tonic or the fifth.
      if (cadence && i + 1 == motif.size()) {
        degree = phrase % 4 == 3 ? 7 : 4;
      }
      const double len = motif[i].second * beat;
      const double hz = degreeHz(s.tonicMidi + 12, *s.mode, degree);
      pluck(t, z, at, hz, len + 0.6, 0.5, 0.6);
      // Long notes are held with a tremolo of repeated strokes, as on a santur.
      if (len >= beat * 1.5) {
        for (double r = at + beat / 4; r < at + len - 0.05; r += beat / 4) {
          pluck(t, z, r, hz, beat / 2, 0.22, 0.5);
        }
      }
      at += len;
    }
  }
  // Bass and drone.
  for (int b = 0; b < s.bars; ++b) {
    const double at = b * bar;
    const int root = (b % 4 == 2) ? 3 : ((b % 4 == 3) ? 4 : 0);
    pluck(t, z, at, degreeHz(s.tonicMidi - 12, *s.mode, root), bar, 0.45, 0.3);
    pluck(t, z, at + 2 * beat, degreeHz(s.tonicMidi - 12, *s.mode, root + 4), bar / 2, 0.3, 0.3);
    pad(t, at, bar + 0.3, {degreeHz(s.tonicMidi, *s.mode, 0), degreeHz(s.tonicMidi, *s.mode, 4)},
        0.08);
  }
  // Frame drum: "dum" on one, "tak" on the off-beats.
  for (int b = 0; b < s.bars; ++b) {
    const double at = b * bar;
    drum(t, z, at, 0.55 * s.drums, 70, 0.3);
    drum(t, z, at + 1.5 * beat, 0.3 * s.drums, 180, 0.9);
    drum(t, z, at + 2 * beat, 0.4 * s.drums, 80, 0.4);
    drum(t, z, at + 3 * beat, 0.3 * s.drums, 180, 0.9);
    if (b % 2 == 1) {
      drum(t, z, at + 3.5 * beat, 0.25 * s.drums, 200, 0.9);
    }
  }
  t.echo(beat * 0.75, 0.3, 0.25);
  t.normalize(0.8);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--out") {
      out = argv[i + 1];
    } else if (a == "--seed") {
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: soundgen --out DIR [--seed N]\n");
    return 2;
  }
  int written = 0;
  for (const auto& e : effects()) {
    Track t(e.seconds);
    Noise z(seed);
    e.draw(t, z);
    t.normalize(0.85);
    t.fadeEdges(0.002, 0.02);
    if (!t.writeWav(out + "/" + e.name + ".wav")) {
      std::fprintf(stderr, "soundgen: cannot write %s/%s.wav\n", out.c_str(), e.name);
      return 1;
    }
    ++written;
  }
  const Song songs[] = {
      {"Menu", &kMahur, 62, 96, 16, 11, 0.8},       {"Main_0", &kShur, 62, 84, 16, 21, 0.6},
      {"Main_1", &kChahargah, 60, 88, 16, 31, 0.6}, {"Main_2", &kShur, 65, 80, 16, 41, 0.5},
      {"WordStack", &kMahur, 64, 112, 16, 51, 0.9},
  };
  for (const auto& s : songs) {
    const Track t = compose(s, seed);
    if (!t.writeWav(out + "/music_" + s.name + ".wav")) {
      std::fprintf(stderr, "soundgen: cannot write music %s\n", s.name);
      return 1;
    }
    ++written;
  }
  std::fprintf(stderr, "soundgen: wrote %d WAV files to %s\n", written, out.c_str());
  return 0;
}
