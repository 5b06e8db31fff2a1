// The game's content parsers: a puzzle level file, the map layout, and the
// word-stack pack list, level texts and extra words. The first byte picks one.
#include "levelmap/level_map_layout.hpp"
#include "levels/game_level.hpp"
#include "temp_folder.hpp"
#include "wordstack/content.hpp"
#include "wordstack/extra_words.hpp"
#include "wordstack/level_data.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  fuzzFolder();
  const std::string_view text = asText(data + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      if (auto level = quillo::GameLevel::FromJson(text, "fuzz")) {
        (void)level->WheelLetters();
        (void)level->AnswerList();
        (void)level->ValidWordList();
      }
      break;
    case 1: {
      quillo::LevelMapLayout layout;
      (void)layout.parse(text, 420);
      break;
    }
    case 2:
      (void)quillo::wordstack::parsePackList(text, "/nonexistent");
      break;
    case 3:
      (void)quillo::wordstack::parseLevelText(text, "fuzz");
      break;
    default:
      (void)quillo::wordstack::parseExtraWords(text);
      break;
  }
  return 0;
}
