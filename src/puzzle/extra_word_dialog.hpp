#pragma once

#include <memory>

#include "engine/node.hpp"
#include "framework/dialog.hpp"

namespace engine {
class Text;
}

namespace quillo {

class ExtraProgress;

// The extra-word dialog: the bar's count against its goal, the claim button
// while the bar is full, and the button that lists this level's extra words.
class ExtraWordDialog : public Dialog {
 public:
  ExtraProgress* extraProgress = nullptr;
  engine::Node* claimButton = nullptr;
  engine::Text* progressText = nullptr;
  // This level's found / total extra words.
  engine::Text* levelText = nullptr;
  engine::Node* prizeCoinTr = nullptr;
  engine::Node* prizeBag = nullptr;
  engine::Text* prizeBagText = nullptr;

  void Claim();
  void LevelFindedExtraWord();
  void Refresh();
  void start() override;
};

// Lists the extra words found in this level.
class LevelExtraWordDialog : public Dialog {
 public:
  engine::Text* extraWords = nullptr;
  // The list text: the found words that are not board words, two spaces after each.
  static std::string ListText();
  void start() override;
};

std::unique_ptr<engine::Node> makeExtraWordDialog();
std::unique_ptr<engine::Node> makeLevelExtraWordDialog();

}  // namespace quillo
