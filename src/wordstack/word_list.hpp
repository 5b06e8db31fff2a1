#pragma once

#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "wordstack/level_data.hpp"
#include "wordstack/mode_save.hpp"

namespace engine {
class Text;
}

namespace quillo::wordstack {

// The level's words under the board: a found word in full, the others as one
// dot a letter with the letters a hint has shown.
class WordList : public engine::Component {
 public:
  struct Entry {
    std::string word;
    bool found = false;
    int revealed = 0;  // letters shown by hints
  };

  void Layout(LevelData& level, LevelSaveData& save);
  void Refresh();
  // Follows the high-contrast switch.
  void update() override;
  const std::vector<Entry>& Entries() const { return entries_; }
  // The canvas centre of a word's place in the list (the list's when absent).
  engine::Vec2 WordCenter(const std::string& word) const;

  // What the list shows for a word with `revealed` letters known.
  static std::string maskedWord(const std::string& word, int revealed);

 private:
  LevelData* level_ = nullptr;
  LevelSaveData* save_ = nullptr;
  std::vector<Entry> entries_;
  std::vector<engine::Text*> labels_;
  int contrast_seen_ = -1;
};

}  // namespace quillo::wordstack
