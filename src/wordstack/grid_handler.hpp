#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "wordstack/board_ops.hpp"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

namespace quillo::wordstack {

// The board on screen: one tile a letter, the drag that selects a straight run
// of tiles, the flashes that answer a judged word, the hint marks, and the
// falling and closing-up of tiles after a removal.
class GridHandler : public engine::Component {
 public:
  struct GridCell {
    int row = 0;
    int col = 0;
    char32_t letter = 0;
    bool isBlank = true;
    engine::Node* letterTile = nullptr;
  };

  static inline GridHandler* instance = nullptr;

  // The board's area (tiles are laid out in it, bottom-aligned and centred).
  engine::Node* area = nullptr;
  // Seconds a tile takes to fall one step, and a column to close up.
  float fallDuration = 0.22f;
  float shiftDuration = 0.22f;
  // While true, pointer input is ignored (a panel or dialog covers the board).
  std::function<bool()> inputBlocked;

  // Where a found word's letters fly (canvas point), e.g. its place in the list.
  std::function<engine::Vec2(const std::string&)> flyTarget;
  float flyDuration = 0.4f;

  std::function<void(const std::string&)> OnSelectedWordChanged;
  std::function<void(const std::string&, const std::vector<CellPos>&)> OnWordSelected;

  void awake() override;
  void onDestroy() override;
  void update() override;

  // Lays out tiles for the board (nothing when null).
  void Build(const BoardData* board);
  void Clear();
  // True while any tile is still moving.
  bool IsMoving() const { return !motions_.empty() || !pending_shifts_.empty(); }

  engine::Vec2 CellCenter(CellPos p) const;  // canvas coordinates
  std::optional<CellPos> NearestCell(engine::Vec2 canvas) const;
  float TileSize() const { return tile_size_; }

  // Takes a found word's tiles away and replays the removal's falls, then its
  // column shifts once every tile has landed.
  void PlayRemoval(const std::vector<CellPos>& cells, const Removal& removal,
                   const std::string& word = {});
  // Shows the hint mark on exactly these cells.
  void ShowHint(const std::set<std::pair<int, int>>& cells);

  void NotifyWordFound(const std::vector<CellPos>& cells);
  void NotifyWordAlreadyFound(const std::vector<CellPos>& cells);
  void NotifyWordNotValid(const std::vector<CellPos>& cells);

  const std::vector<CellPos>& Selection() const { return selection_; }
  const std::vector<std::vector<GridCell>>& Cells() const { return cells_; }

 private:
  struct Motion {
    engine::Node* node;
    engine::Vec2 from;
    engine::Vec2 to;
    float elapsed = 0.f;
    float duration = 0.f;
  };
  struct Flash {
    engine::Node* node;
    float left = 0.f;
  };

  engine::Vec2 localCenter(CellPos p) const;
  GridCell* cell(CellPos p);
  void setSelected(const std::vector<CellPos>& cells);
  void flash(const std::vector<CellPos>& cells, engine::Color color);
  void paint(GridCell& c, engine::Color color);
  void startShifts();
  void dragTo(engine::Vec2 pointer);
  // Recolours the letters for the high-contrast switch.
  void followContrast();

  std::vector<std::vector<GridCell>> cells_;  // [row][col], row 0 at the bottom
  int rows_ = 0;
  int cols_ = 0;
  float tile_size_ = 0.f;
  std::vector<Motion> motions_;
  // Found letters on their way to the list; they do not hold up input.
  std::vector<Motion> flying_;
  std::vector<ColumnShift> pending_shifts_;
  std::vector<Flash> flashes_;
  int contrast_seen_ = -1;
  std::optional<CellPos> start_;
  std::vector<CellPos> selection_;
  std::set<std::pair<int, int>> hinted_;
};

}  // namespace quillo::wordstack
