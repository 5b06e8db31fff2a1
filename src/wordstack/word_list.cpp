#include "wordstack/word_list.hpp"

#include <algorithm>

#include "engine/node.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/persian_label.hpp"
#include "levels/display_forms.hpp"
#include "text/utf8.hpp"
#include "wordstack/wordstack_palette.hpp"

namespace quillo::wordstack {
// Spaces separate the signs: "word" with 2 revealed gives "w o • •".
std::string WordList::maskedWord(const std::string& word, int revealed) {
  const std::u32string letters = text::toCodePoints(word);
  std::string out;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (i > 0) {
      out += ' ';
    }
    if (static_cast<int>(i) < revealed) {
      text::appendUtf8(out, letters[i]);
    } else {
      out += "•";
    }
  }
  return out;
}

void WordList::Layout(LevelData& level, LevelSaveData& save) {
  // Only pointers are kept, so both objects must outlive their use here or be replaced by another
  // Layout.
  level_ = &level;
  save_ = &save;
  for (engine::Text* t : labels_) {
    t->node().destroy();
  }
  labels_.clear();
  const auto& words = level.Words();
  const int n = static_cast<int>(words.size());
  const engine::Vec2 size = node().rect.sizeDelta;
  // Two columns; the first word at the top right, as Persian reads.
  const int per_column = std::max(1, (n + 1) / 2);
  // Seven words make four rows a column; in a height of 200 each is 50 high, while 400 would give
  // 100 and is capped at 64. Counting at least one row avoids dividing by zero for an empty level.
  const float row_h = std::min(64.f, size.y / static_cast<float>(per_column));
  for (int i = 0; i < n; ++i) {
    const int column = i / per_column;
    const int row = i % per_column;
    const float x = column == 0 ? size.x * 0.25f : -size.x * 0.25f;
    auto& t = look::addText(node(), "Word", "", {x, row_h * (static_cast<float>(row) + 0.5f)},
                            {size.x * 0.48f, row_h}, static_cast<int>(row_h * 0.62f),
                            wordStackPalette(DisplaySettings::HighContrast()).wordOpen, true);
    labels_.push_back(&t);
  }
  Refresh();
}

engine::Vec2 WordList::WordCenter(const std::string& word) const {
  if (level_) {
    const auto& words = level_->Words();
    for (std::size_t i = 0; i < words.size() && i < labels_.size(); ++i) {
      if (words[i] == word) {
        return labels_[i]->node().worldRect().center();
      }
    }
  }
  return node().worldRect().center();
}

void WordList::update() {
  if (contrast_seen_ != DisplaySettings::Generation()) {
    Refresh();
  }
}

void WordList::Refresh() {
  contrast_seen_ = DisplaySettings::Generation();
  const WordStackPalette& palette = wordStackPalette(DisplaySettings::HighContrast());
  entries_.clear();
  if (!level_ || !save_) {
    return;
  }
  const auto& words = level_->Words();
  for (std::size_t i = 0; i < words.size() && i < labels_.size(); ++i) {
    Entry e{words[i], save_->foundLevelWords.count(words[i]) > 0, 0};
    if (auto it = save_->letterHints.find(words[i]); it != save_->letterHints.end()) {
      e.revealed = it->second + 1;
    }
    engine::Text& t = *labels_[i];
    t.color = e.found ? palette.wordFound : palette.wordOpen;
    setPersianText(t, e.found ? Utils::DisplayForm(e.word) : maskedWord(e.word, e.revealed));
    entries_.push_back(std::move(e));
  }
}

}  // namespace quillo::wordstack
