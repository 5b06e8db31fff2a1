// levelgen: builds the puzzle levels, the word-stack packs, the extra-words
// list and the content report from Persian word lists.
#include <chrono>
#include <cstdio>

#include <CLI/CLI.hpp>

#include "content.hpp"

// Returns 0 on success and 1 when generating or writing fails; for a bad command line or --help,
// CLI11 picks the exit code.
int main(int argc, char** argv) {
  using namespace quillo::levelgen;
  CLI::App app{"Builds the game's word content from Persian word lists."};
  ContentOptions o;
  std::filesystem::path out;
  const std::filesystem::path data = LEVELGEN_DATA_DIR;
  // These defaults must be set before the options are added, since capture_default_str copies the
  // value held at that moment into the help text.
  o.boardWords = data / "board_words.txt";
  o.mustAccept = data / "must_accept.txt";
  o.blocklist = data / "blocklist.txt";
  o.notAnswers = data / "not_answers.txt";
  o.themes = data / "wordstack_themes.txt";
  app.add_option("--dictionary", o.dictionary, "expanded dictionary forms, one a line")->required();
  app.add_option("--common", o.common, "common word list, one a line")->required();
  // Left out, this path stays empty, and generateContent then skips the list.
  app.add_option("--aspell", o.aspell, "aspell's expanded forms, optional");
  app.add_option("--lilak", o.lilak, "the Lilak-based word list, optional");
  app.add_option("--board-words", o.boardWords, "tiers of board words with meanings")
      ->capture_default_str();
  app.add_option("--must-accept", o.mustAccept, "everyday words always accepted")
      ->capture_default_str();
  app.add_option("--blocklist", o.blocklist, "words never used")->capture_default_str();
  app.add_option("--not-answers", o.notAnswers, "real words never put on a board")
      ->capture_default_str();
  app.add_option("--themes", o.themes, "word-stack packs and themes")->capture_default_str();
  app.add_option("--seed", o.seed, "seed; the same seed gives the same files")
      ->capture_default_str();
  // Both ends of the range are allowed. The last level, 420, has index 419, for which levelShape
  // gives seven letters and 7 + 159 * 4 / 160 = 10 words in integer division.
  app.add_option("--levels", o.levels, "puzzle levels to make, from the first")
      ->capture_default_str()
      ->check(CLI::Range(1, 420));
  app.add_option("--packs", o.packs, "word-stack packs to make")
      ->capture_default_str()
      ->check(CLI::Range(1, 64));
  app.add_option("--out", out, "asset folder to write into")->required();
  // The macro returns from main itself when parsing fails or help is asked for, so nothing below
  // runs without the required paths.
  CLI11_PARSE(app, argc, argv);

  const auto start = std::chrono::steady_clock::now();
  // All content is built in memory first, so a bad input ends the run before the asset folder is
  // touched.
  const auto files = generateContent(o);
  if (!files) {
    std::fprintf(stderr, "levelgen: %s\n", files.error().c_str());
    return 1;
  }
  const auto written = writeContent(*files, out);
  if (!written) {
    std::fprintf(stderr, "levelgen: %s\n", written.error().c_str());
    return 1;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  // The cast gives the count the exact type %lld expects, as the clock's own integer type varies
  // by platform.
  std::fprintf(stderr, "levelgen: wrote %zu files under %s in %lld ms\n", *written,
               out.string().c_str(), static_cast<long long>(ms));
  return 0;
}
