/*
 * Builds the cells of a board row from its answer and reveals them through restored progress, a
 * solved word or a hint. SetLineWidth() must run before Build(), which places the cells from
 * lineWidth, and SetProgress() must follow Build(), because it walks the finished cells.
 * ProgressText() writes the same one-character-per-cell string that SetProgress() reads.
 */
#include "puzzle/line_word.hpp"

#include "engine/node.hpp"
#include "engine/routine.hpp"
#include "engine/ui/text.hpp"
#include "levels/game_level.hpp"
#include "puzzle/board_layout.hpp"
#include "puzzle/cell.hpp"
#include "puzzle/mono_utils.hpp"

namespace quillo {
namespace {

// Delay between the starts of neighbouring cells: in a row of four the last letter sets off about
// 0.45 seconds after the first.
constexpr double kRevealStepSec = 0.15;

}  // namespace

void LineWord::SetLineWidth() {
  const int letters = static_cast<int>(SplitCharacters(answer).size());
  lineWidth = BoardLayout::LineWidth(letters, cellSize);
  node().rect.sizeDelta = {lineWidth, cellSize};
}

void LineWord::Build() {
  const std::vector<std::string> letters = SplitCharacters(answer);
  numLetters = static_cast<int>(letters.size());
  for (int i = 0; i < numLetters; ++i) {
    Cell& cell = MonoUtils::instance && MonoUtils::instance->cell
                     ? MonoUtils::instance->cell(node())
                     : MonoUtils::DefaultCell(node());
    cell.letter = letters[static_cast<std::size_t>(i)];
    engine::Node& n = cell.node();
    n.setName("Cell" + std::to_string(i));
    n.rect.anchorMin = n.rect.anchorMax = {0.f, 0.f};
    n.rect.pivot = {0.5f, 0.5f};
    n.rect.sizeDelta = {cellSize, cellSize};
    n.rect.localScale = {1.f, 1.f};
    // Character order runs along the row's x axis; the row reads right to left,
    // so the first letter takes the rightmost cell.
    n.rect.anchoredPosition = {lineWidth - BoardLayout::CellCentreX(i, cellSize), cellSize / 2.f};
    if (cell.letterText) {
      engine::Node& t = cell.letterText->node();
      // The letter's scale follows the cell, with 80 units as scale 1, so a cell of 60 units gets
      // 0.75.
      t.rect.localScale = {cellSize / 80.f, cellSize / 80.f};
    }
    cells.push_back(&cell);
  }
}

// Progress shorter than the row leaves the remaining cells as they are and the row not found: "11"
// on three cells shows two. Surplus characters are ignored.
void LineWord::SetProgress(const std::string& progress) {
  isShown = true;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i < progress.size() && progress[i] == '1') {
      cells[i]->ShowRestored();
    } else {
      isShown = false;
    }
  }
}

void LineWord::ShowAnswer() {
  isShown = true;
  for (Cell* cell : cells) {
    // Marked before the animation starts, so ProgressText() taken right after this call already
    // reports the full row.
    cell->isShown = true;
  }
  if (node().isLive()) {
    startRoutine(RevealRoutine());
  } else {
    for (Cell* cell : cells) {
      cell->ShowRestored();
    }
  }
}

engine::Routine LineWord::RevealRoutine() {
  for (Cell* cell : cells) {
    cell->Animate();
    co_await engine::waitSeconds(kRevealStepSec);
  }
}

void LineWord::ShowHint() {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i]->isShown) {
      continue;
    }
    // The scan below counts on this call having set the cell's isShown.
    cells[i]->ShowHint();
    // Found once no cell is hidden. (Checking only for the last cell would leave a
    // row restored as 1101 unfound after its gap is hinted, and the level unfinishable.)
    bool all_shown = true;
    for (const Cell* cell : cells) {
      all_shown = all_shown && cell->isShown;
    }
    if (all_shown) {
      isShown = true;
      // Hinted cells give up their own look once the row is complete, so it matches a row that was
      // solved.
      for (Cell* cell : cells) {
        cell->SetLook(Cell::Look::Shown);
      }
    }
    return;
  }
}

std::string LineWord::ProgressText() const {
  std::string out;
  for (const Cell* cell : cells) {
    out += cell->isShown ? '1' : '0';
  }
  return out;
}

// A letter can take several bytes, as Persian ones do in UTF-8, so this text cannot be indexed by
// cell the way ProgressText() can.
std::string LineWord::ShownText() const {
  std::string out;
  for (const Cell* cell : cells) {
    out += cell->isShown ? cell->letter : "_";
  }
  return out;
}

}  // namespace quillo
