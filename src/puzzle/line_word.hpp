#pragma once

#include <string>
#include <vector>

#include "engine/component.hpp"

namespace quillo {

class Cell;

// One board row: the cells of one board word, laid right to left so that the
// word's first letter sits in the rightmost cell. A row counts as found once
// every cell is shown; it never goes back.
class LineWord : public engine::Component {
 public:
  std::string answer;
  float cellSize = 0.f;
  std::vector<Cell*> cells;
  int numLetters = 0;
  float lineWidth = 0.f;
  bool isShown = false;
  int lineRowNum = 0;

  // Sizes the row for its answer and cell size.
  void SetLineWidth();
  // Makes one cell per character of the answer.
  void Build();
  // Applies saved progress: "1" shows the cell; the row is found when all are "1".
  void SetProgress(const std::string& progress);
  // Reveals the whole row, the letters flying in one after another.
  void ShowAnswer();
  // Reveals the first hidden cell; the row is found when that was its last cell.
  void ShowHint();
  // Returns the progress text: "1" per shown cell, "0" per hidden one.
  std::string ProgressText() const;
  // Returns the row as the driver reports it: letters, "_" for hidden cells.
  std::string ShownText() const;

 private:
  engine::Routine RevealRoutine();
};

}  // namespace quillo
