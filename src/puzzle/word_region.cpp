#include "puzzle/word_region.hpp"

#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "platform/settings.hpp"
#include "player/prefs.hpp"
#include "puzzle/answer_check.hpp"
#include "puzzle/cell.hpp"
#include "puzzle/line_word.hpp"
#include "puzzle/meaning_word.hpp"
#include "puzzle/mono_utils.hpp"
#include "puzzle/text_preview.hpp"
#include "text/utf8.hpp"

namespace quillo {

void WordRegion::awake() {
  instance = this;
  // The provider captures this and reads the rows each time it is called, so it reports the
  // current board rather than a copy from awake.
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    nlohmann::json rows = nlohmann::json::array();
    for (const LineWord* line : lines) {
      rows.push_back(
          {{"length", line->numLetters}, {"shown", line->ShownText()}, {"found", line->isShown}});
    }
    state["board"] = rows;
    state["released"] = {{"word", last_released_}, {"count", released_count_}};
  });
}

void WordRegion::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void WordRegion::Clear() {
  for (LineWord* line : lines) {
    // The row nodes are destroyed before the list is emptied, as the list is the way to reach them
    // here.
    line->node().destroy();
  }
  lines.clear();
}

bool WordRegion::Load(const GameLevel& level) {
  // The old rows go, and the level data is replaced, even if the new level then proves to have no
  // answers and false is returned.
  Clear();
  gameLevel = level;
  const std::vector<std::string> answers = level.AnswerList();
  validWords = level.ValidWordList();
  numWords = static_cast<int>(answers.size());
  numLetters = level.NumLetters();
  if (answers.empty()) {
    spdlog::error("board: the level has no board words; nothing is laid out");
    return false;
  }

  std::vector<int> lengths;
  // Counts code points, not bytes: a three-letter Persian word takes six bytes in UTF-8 but needs
  // three cells.
  for (const auto& answer : answers) {
    lengths.push_back(static_cast<int>(text::codePointLength(answer)));
  }
  const engine::Rect area = node().layoutRect();
  layout_ = BoardLayout::Compute(lengths, area.w, area.h);
  numCol = layout_.numCol;
  numRow = layout_.numRow;
  cellSize = layout_.cellSize;
  hasLongLine = layout_.hasLongLine;
  maxXLine0 = layout_.maxXLine0;
  maxXLine1 = layout_.maxXLine1;

  std::vector<std::string> progress = GetLevelProgress();
  bool use_progress = false;
  if (!progress.empty()) {
    // Has to pass before the loop below, which reads progress[i] for every answer.
    if (CheckLevelProgress(progress, answers)) {
      use_progress = true;
    } else {
      spdlog::warn("board: saved progress does not fit this level; it is cleared");
      ClearLevelProgress();
    }
  }

  for (std::size_t i = 0; i < answers.size(); ++i) {
    // A factory set on MonoUtils takes precedence over the default row.
    LineWord& line = MonoUtils::instance && MonoUtils::instance->lineWord
                         ? MonoUtils::instance->lineWord(node())
                         : MonoUtils::DefaultLineWord(node());
    engine::Node& n = line.node();
    n.setName("Row" + std::to_string(i));
    // The answer and the cell size are set before the width is computed and the row is built;
    // saved progress is applied only to a row already built.
    line.answer = UpperCase(answers[i]);
    line.cellSize = cellSize;
    line.SetLineWidth();
    line.Build();
    if (use_progress) {
      line.SetProgress(progress[i]);
    }
    // Board units have y upwards from the bottom edge; the node tree has y down
    // from the top, so a row's lower-left corner becomes its top-left.
    const BoardLayout::Row& row = layout_.rows[i];
    n.rect.anchorMin = n.rect.anchorMax = {0.f, 0.f};
    n.rect.pivot = {0.f, 0.f};
    n.rect.localScale = {1.f, 1.f};
    // With an area 600 high, a row at y = 100 and cells of 80, the top edge lies at 600 - 100 - 80
    // = 420.
    n.rect.anchoredPosition = {row.x, area.h - row.y - cellSize};
    line.lineRowNum = static_cast<int>(i);
    AddMeaningTap(line);
    lines.push_back(&line);
  }
  return true;
}

void WordRegion::CheckAnswer(const std::string& checkWord) {
  last_released_ = checkWord;
  ++released_count_;
  // A tap off the letters (the hint or shuffle button) releases no word.
  if (!checkWord.empty()) {
    spdlog::info("board: word released: \"{}\"", checkWord);
  }
  // The answer check ends with the preview's fade, as the release leaves that to it.
  if (AnswerCheck::instance) {
    AnswerCheck::instance->CheckAnswer(checkWord);
    return;
  }
  if (textPreview) {
    textPreview->FadeOut();
  }
}

void WordRegion::HintClick() {
  if (AnswerCheck::instance) {
    AnswerCheck::instance->HintClick();
  } else {
    spdlog::info("board: hint pressed, but no hint logic is set up");
  }
}

void WordRegion::SaveLevelProgress() const {
  // Replaying another level must not overwrite the progress stored for the last one, as there is a
  // single stored entry.
  if (!Prefs::IsLastLevel()) {
    return;
  }
  std::vector<std::string> progress;
  for (const LineWord* line : lines) {
    progress.push_back(line->ProgressText());
  }
  Prefs::setLevelProgress(progress);
}

std::vector<std::string> WordRegion::GetLevelProgress() {
  // An empty list means no progress to restore, and Load then starts with a fresh board.
  return Prefs::IsLastLevel() ? Prefs::levelProgress() : std::vector<std::string>{};
}

bool WordRegion::CheckLevelProgress(const std::vector<std::string>& progress,
                                    const std::vector<std::string>& answers) {
  if (progress.size() != answers.size()) {
    return false;
  }
  for (std::size_t i = 0; i < progress.size(); ++i) {
    // Progress holds one single-byte digit per letter, so its byte size can be compared with the
    // answer's code points. A four-letter answer fits "0110" but not "011".
    if (progress[i].size() != text::codePointLength(answers[i])) {
      return false;
    }
  }
  return true;
}

void WordRegion::ClearLevelProgress() {
  // The same guard as for saving: clearing from another level would wipe the last level's entry.
  if (Prefs::IsLastLevel()) {
    platform::Settings::current().scrambled().remove("level_progress");
  }
}

}  // namespace quillo
