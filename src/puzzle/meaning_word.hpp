#pragma once

#include <memory>
#include <string>

#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "framework/dialog.hpp"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace quillo {

class LineWord;

// The small panel that says what a found board word means. A tap anywhere on
// it, its close button or the back key closes it.
class MeaningWordDialog : public Dialog {
 public:
  engine::Text* wordText = nullptr;
  engine::Text* meaningText = nullptr;

  // The word the next panel shows, with its meaning; set by ShowWordMeaning.
  static std::string pendingWord;
  static std::string pendingMeaning;

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  std::string word_;
  std::string meaning_;
  engine::Inspector::Token token_;
};

std::unique_ptr<engine::Node> makeMeaningWordDialog();

// Makes a board row open its meaning when tapped once it is found.
void AddMeaningTap(LineWord& row);

// Opens the meaning panel for a found row; false (and no panel) when the row
// is not found yet, another dialog is up, or the word has no meaning.
bool ShowWordMeaning(const LineWord& row);

}  // namespace quillo
