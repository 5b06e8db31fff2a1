#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "text/shaper.hpp"
#include "text/text_fixer.hpp"
#include "text/utf8.hpp"

namespace {

// A 40-letter Persian line with spaces, a ZWNJ, a lam-alef and digits, as a
// quiz question or a league board row would carry.
const std::string kLine =
    "سلام دوست، امروز می‌خواهی ۳ کلمهٔ تازه در سطح 12 پیدا "
    "کنی؟";

void BM_PersianDisplayFixLine(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::text::persianDisplayFix(kLine));
  }
}
BENCHMARK(BM_PersianDisplayFixLine);

void BM_ShapeOnCodePoints(benchmark::State& state) {
  const std::u32string line = quillo::text::toCodePoints(kLine);
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::text::shape(std::u32string_view(line), true, true));
  }
}
BENCHMARK(BM_ShapeOnCodePoints);

// A six-line text where every line wraps in three, as a word-stack hint panel.
void BM_FixWrappedText(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 6; ++i) {
    text += (i ? "\n" : "") + kLine;
  }
  const quillo::text::LineWrapper wrap = [](std::string_view shaped) {
    const std::size_t n = quillo::text::codePointLength(shaped);
    return std::vector<std::size_t>{0, n / 3, 2 * n / 3};
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::text::fixWrappedText(text, wrap));
  }
}
BENCHMARK(BM_FixWrappedText);

}  // namespace
