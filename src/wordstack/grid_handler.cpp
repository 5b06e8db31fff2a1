/*
 * Draws the board as tiles and turns a pointer drag into a word. Build copies the letters into
 * cells_, the grid's own picture of the board; dragTo reads the selection from it, and update
 * hands the finished word out through OnWordSelected. PlayRemoval takes falls and shifts already
 * worked out on the board data and repeats them on cells_, so both must start from the same
 * layout. update moves falling tiles first and shifts columns after them, while flying tiles and
 * flashes run on their own timers.
 */
#include "wordstack/grid_handler.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/node.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "text/utf8.hpp"
#include "wordstack/wordstack_palette.hpp"

namespace quillo::wordstack {
namespace {

constexpr float kMaxTile = 130.f;
constexpr float kFlashSec = 0.35f;
// The tile's art untinted; the flashes tint it.
constexpr engine::Color kTileColor{255, 255, 255, 255};

std::string tileSprite(bool selected) {
  return look::artPath(selected ? "stack_tile_selected" : "stack_tile");
}

// Starts fast and slows towards the end: half the time covers 0.75 of the way.
float easeOut(float t) {
  return 1.f - (1.f - t) * (1.f - t);
}

}  // namespace

void GridHandler::awake() {
  instance = this;
}

void GridHandler::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

// Positions are measured from the area's bottom centre with y going up, while row 0 is the top
// row. With four columns, 100-unit tiles and an area 800 high, the cell at row 0, column 0 has its
// centre at (-150, 750).
engine::Vec2 GridHandler::localCenter(CellPos p) const {
  const float h = area ? area->rect.sizeDelta.y : 0.f;
  return {(static_cast<float>(p.col) - (static_cast<float>(cols_) - 1.f) / 2.f) * tile_size_,
          h - (static_cast<float>(p.row) + 0.5f) * tile_size_};
}

engine::Vec2 GridHandler::CellCenter(CellPos p) const {
  if (!area) {
    return {};
  }
  const engine::Rect r = area->worldRect();
  const engine::Vec2 local = localCenter(p);
  return {r.x + r.w / 2.f + local.x, r.y + local.y};
}

// The inverse of CellCenter. A point 160 below the top edge with 100-unit tiles gives 1.1, which
// rounds to row 1. Points outside the area are clamped to the nearest edge cell, so a drag may
// leave the grid; a caller that needs the pointer inside must test that itself.
std::optional<CellPos> GridHandler::NearestCell(engine::Vec2 canvas) const {
  if (!area || rows_ == 0 || cols_ == 0 || tile_size_ <= 0.f) {
    return std::nullopt;
  }
  const engine::Rect r = area->worldRect();
  const float fx =
      (canvas.x - (r.x + r.w / 2.f)) / tile_size_ + (static_cast<float>(cols_) - 1.f) / 2.f;
  const float fy = (r.y + r.h - canvas.y) / tile_size_ - 0.5f;
  return CellPos{std::clamp(static_cast<int>(std::lround(fy)), 0, rows_ - 1),
                 std::clamp(static_cast<int>(std::lround(fx)), 0, cols_ - 1)};
}

// Gives null outside the grid, so callers can pass positions without checking them. The pointer is
// good only until Clear or Build replaces cells_.
GridHandler::GridCell* GridHandler::cell(CellPos p) {
  if (p.row < 0 || p.row >= rows_ || p.col < 0 || p.col >= cols_) {
    return nullptr;
  }
  return &cells_[static_cast<std::size_t>(p.row)][static_cast<std::size_t>(p.col)];
}

void GridHandler::Clear() {
  for (auto& row : cells_) {
    for (auto& c : row) {
      if (c.letterTile) {
        c.letterTile->destroy();
      }
    }
  }
  cells_.clear();
  // Flying tiles were taken out of their cells by PlayRemoval, so the loop above does not reach
  // them. Tiles in motions_ still belong to cells, and their list is just emptied.
  for (const Motion& m : flying_) {
    m.node->destroy();
  }
  flying_.clear();
  motions_.clear();
  pending_shifts_.clear();
  flashes_.clear();
  selection_.clear();
  start_.reset();
  hinted_.clear();
  rows_ = cols_ = 0;
}

// The letters are copied and the board pointer is not kept, so later changes to the board data
// show only through PlayRemoval or another Build. A null or empty board leaves the grid cleared.
void GridHandler::Build(const BoardData* board) {
  Clear();
  if (!board || !area || board->rows <= 0 || board->cols <= 0) {
    return;
  }
  rows_ = board->rows;
  cols_ = board->cols;
  const engine::Vec2 size = area->rect.sizeDelta;
  // The tightest limit sets the size of the square tiles: a 900 by 1000 area with 6 columns and 8
  // rows allows 150 and 125, so tiles are 125, below the cap of 130.
  tile_size_ =
      std::min({kMaxTile, size.x / static_cast<float>(cols_), size.y / static_cast<float>(rows_)});
  cells_.assign(static_cast<std::size_t>(rows_),
                std::vector<GridCell>(static_cast<std::size_t>(cols_)));
  // The face is a little smaller than the cell, which leaves a gap between neighbours; the spacing
  // itself still uses tile_size_.
  const float face = tile_size_ * 0.92f;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) {
      GridCell& g = cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      g.row = r;
      g.col = c;
      g.letter = letterAt(*board, {r, c});
      g.isBlank = g.letter == 0;
      if (g.isBlank) {
        continue;
      }
      engine::Node& tile = look::place(*area, "Tile", localCenter({r, c}), {face, face});
      auto& img = tile.addComponent<engine::Image>(tileSprite(false), kTileColor);
      // Tiles take no part in raycasts, since update works out the touched cell from the pointer
      // position.
      img.raycastEnabled = false;
      // Children are placed from the tile's top centre.
      auto& mark = look::place(tile, "HintMark", {0.f, face * 0.5f}, {face * 0.84f, face * 0.84f});
      auto& ring = mark.addComponent<engine::Image>(shownWordStackPalette().hintRing);
      ring.raycastEnabled = false;
      mark.setActive(false);
      auto& t =
          look::addText(tile, "Letter", "", {0.f, face * 0.47f}, {face, face},
                        static_cast<int>(face * 0.55f), shownWordStackPalette().tileLetter, true);
      setPersianText(t, text::toUtf8(g.letter));
      g.letterTile = &tile;
    }
  }
}

void GridHandler::paint(GridCell& c, engine::Color color) {
  if (!c.letterTile) {
    return;
  }
  if (auto* img = c.letterTile->getComponent<engine::Image>()) {
    img->color = color;
  }
}

// The old selection is reset before the new one is painted, so a cell in both ends up selected.
// Cells that have lost their tile are skipped.
void GridHandler::setSelected(const std::vector<CellPos>& cells) {
  for (CellPos p : selection_) {
    if (GridCell* c = cell(p); c && c->letterTile) {
      c->letterTile->getComponent<engine::Image>()->sprite = tileSprite(false);
    }
  }
  selection_ = cells;
  for (CellPos p : selection_) {
    if (GridCell* c = cell(p); c && c->letterTile) {
      c->letterTile->getComponent<engine::Image>()->sprite = tileSprite(true);
    }
  }
}

void GridHandler::dragTo(engine::Vec2 pointer) {
  std::optional<CellPos> end = NearestCell(pointer);
  if (!start_ || !end) {
    return;
  }
  // The shared selection helpers work on BoardData, so the grid's present letters are put into
  // that form, with 0 for a blank.
  BoardData view{rows_, cols_, {}};
  view.board.assign(static_cast<std::size_t>(rows_),
                    std::vector<char32_t>(static_cast<std::size_t>(cols_), 0));
  for (const auto& row : cells_) {
    for (const auto& c : row) {
      view.board[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)] =
          c.isBlank ? 0 : c.letter;
    }
  }
  std::vector<CellPos> next = selectionCells(view, *start_, *end);
  // Leaving early on an unchanged selection keeps the sound and the label callback from firing
  // each frame while the pointer rests.
  if (next == selection_) {
    return;
  }
  // A selection that turns to another direction with the same length has not grown, so it plays
  // the deselect sound.
  const bool grew = next.size() > selection_.size();
  setSelected(next);
  Sound::Effect(grew ? Sound::Others::tileSelected : Sound::Others::tileDeselected);
  if (OnSelectedWordChanged) {
    OnSelectedWordChanged(wordAt(view, selection_));
  }
}

// Recolours the tiles in place, so a change of contrast in mid-level does not disturb the
// selection or moving tiles as a rebuild would. The generation is stored first, so the work is
// done once for each change.
void GridHandler::followContrast() {
  contrast_seen_ = DisplaySettings::Generation();
  const WordStackPalette& p = shownWordStackPalette();
  for (auto& row : cells_) {
    for (auto& c : row) {
      if (!c.letterTile) {
        continue;
      }
      if (engine::Node* letter = c.letterTile->child("Letter")) {
        letter->getComponent<engine::Text>()->color = p.tileLetter;
      }
      if (engine::Node* mark = c.letterTile->child("HintMark")) {
        mark->getComponent<engine::Image>()->color = p.hintRing;
      }
    }
  }
}

void GridHandler::update() {
  if (contrast_seen_ != DisplaySettings::Generation()) {
    followContrast();
  }
  const float dt = static_cast<float>(engine::App::get().time().deltaTime);
  // Falls first; columns close up once every tile has landed.
  for (auto it = motions_.begin(); it != motions_.end();) {
    it->elapsed += dt;
    // The lower bound on the duration avoids a division by zero when a duration is set to 0.
    // Progress is capped at 1, so the last step lands exactly on the target.
    const float t = std::min(1.f, it->elapsed / std::max(1e-3f, it->duration));
    const float k = easeOut(t);
    it->node->rect.anchoredPosition = {it->from.x + (it->to.x - it->from.x) * k,
                                       it->from.y + (it->to.y - it->from.y) * k};
    it = t >= 1.f ? motions_.erase(it) : std::next(it);
  }
  if (motions_.empty() && !pending_shifts_.empty()) {
    startShifts();
  }
  for (auto it = flying_.begin(); it != flying_.end();) {
    it->elapsed += dt;
    // Elapsed time starts below zero for tiles that wait their turn, and the clamp holds them in
    // place until then. At a start of -0.1 the third tile leaves a tenth of a second after the
    // first.
    const float t = std::clamp(it->elapsed / std::max(1e-3f, it->duration), 0.f, 1.f);
    const float k = easeOut(t);
    it->node->rect.anchoredPosition = {it->from.x + (it->to.x - it->from.x) * k,
                                       it->from.y + (it->to.y - it->from.y) * k};
    // The tile shrinks from full size to 0.4 on its way and is destroyed on arrival.
    const float shrink = 1.f - 0.6f * k;
    it->node->rect.localScale = {shrink, shrink};
    if (t >= 1.f) {
      it->node->destroy();
      it = flying_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = flashes_.begin(); it != flashes_.end();) {
    it->left -= dt;
    if (it->left <= 0.f) {
      if (auto* img = it->node->getComponent<engine::Image>()) {
        img->color = kTileColor;
      }
      it = flashes_.erase(it);
    } else {
      ++it;
    }
  }

  const engine::Input& in = engine::App::get().input();
  // Blocking stops only the start of a drag; one already begun is followed to its release.
  const bool blocked = IsMoving() || (inputBlocked && inputBlocked());
  if (in.pointerPressedThisFrame() && !blocked && area) {
    start_.reset();
    const engine::Rect r = area->worldRect();
    const engine::Vec2 p = in.pointerPosition();
    // NearestCell would turn a press outside the area into an edge cell, so the press is tested
    // against the area first.
    if (p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h) {
      std::optional<CellPos> at = NearestCell(p);
      if (at && cell(*at) && !cell(*at)->isBlank) {
        start_ = at;
        // With the selection empty, dragTo sees the first cell as a change, so it is painted,
        // sounded and reported like later ones.
        selection_.clear();
        dragTo(p);
      }
    }
  } else if (start_ && in.pointerHeld() && !in.pointerReleasedThisFrame()) {
    dragTo(in.pointerPosition());
  }
  // Tested apart from the press, so a press and release within one frame still count as a one-cell
  // selection.
  if (start_ && in.pointerReleasedThisFrame()) {
    dragTo(in.pointerPosition());
    // The cells are copied and the word is read before setSelected empties the selection. The drag
    // is closed before OnWordSelected runs, because that callback may remove tiles or change the
    // letters.
    std::vector<CellPos> picked = selection_;
    std::string word;
    for (CellPos p : picked) {
      if (GridCell* c = cell(p)) {
        text::appendUtf8(word, c->letter);
      }
    }
    setSelected({});
    start_.reset();
    if (OnSelectedWordChanged) {
      OnSelectedWordChanged("");
    }
    if (!picked.empty() && OnWordSelected) {
      OnWordSelected(word, picked);
    }
  }
}

void GridHandler::PlayRemoval(const std::vector<CellPos>& cells, const Removal& removal,
                              const std::string& word) {
  std::optional<engine::Vec2> target;
  if (flyTarget && area && !word.empty()) {
    const engine::Rect r = area->worldRect();
    const engine::Vec2 at = flyTarget(word);
    // The target comes in canvas coordinates and is turned into the bottom-centre ones that tile
    // positions use.
    target = engine::Vec2{at.x - (r.x + r.w / 2.f), at.y - r.y};
  }
  float delay = 0.f;
  for (CellPos p : cells) {
    if (GridCell* c = cell(p)) {
      if (c->letterTile && target) {
        // One after another, as the word is read, over the tiles that stay.
        c->letterTile->setAsLastSibling();
        flying_.push_back(
            {c->letterTile, c->letterTile->rect.anchoredPosition, *target, -delay, flyDuration});
        delay += 0.05f;
      } else if (c->letterTile) {
        c->letterTile->destroy();
      }
      // The cell becomes blank right away, even while its tile is still flying, so a falling tile
      // can be swapped into it.
      c->letterTile = nullptr;
      c->isBlank = true;
      c->letter = 0;
    }
  }
  // A flash never outlives its tile: flying and removed tiles keep their colour.
  flashes_.erase(std::remove_if(flashes_.begin(), flashes_.end(),
                                [this](const Flash& f) {
                                  if (f.node->isDestroyed()) {
                                    return true;
                                  }
                                  return std::any_of(
                                      flying_.begin(), flying_.end(),
                                      [&f](const Motion& m) { return m.node == f.node; });
                                }),
                 flashes_.end());
  // Falls are listed bottom first, so a tile's landing cell is free when it moves.
  for (const TileFall& f : removal.falls) {
    GridCell* from = cell({f.fromRow, f.col});
    GridCell* to = cell({f.toRow, f.col});
    if (!from || !to) {
      continue;
    }
    // Content changes place while each cell keeps its row and col. The data is at its landing cell
    // at once, and the motion only brings the picture after it.
    std::swap(from->letterTile, to->letterTile);
    std::swap(from->letter, to->letter);
    std::swap(from->isBlank, to->isBlank);
    if (to->letterTile) {
      motions_.push_back({to->letterTile, to->letterTile->rect.anchoredPosition,
                          localCenter({f.toRow, f.col}), 0.f,
                          fallDuration * std::sqrt(static_cast<float>(f.fromRow - f.toRow))});
    }
  }
  pending_shifts_.insert(pending_shifts_.end(), removal.shifts.begin(), removal.shifts.end());
  // If nothing falls, the columns start to close now instead of waiting for the next update.
  if (motions_.empty() && !pending_shifts_.empty()) {
    startShifts();
  }
}

void GridHandler::startShifts() {
  std::vector<ColumnShift> shifts;
  // The waiting list is emptied first, so update does not start the same shifts again when these
  // motions end.
  shifts.swap(pending_shifts_);
  for (const ColumnShift& s : shifts) {
    for (int r = 0; r < rows_; ++r) {
      GridCell* from = cell({r, s.fromCol});
      GridCell* to = cell({r, s.toCol});
      if (!from || !to) {
        continue;
      }
      std::swap(from->letterTile, to->letterTile);
      std::swap(from->letter, to->letter);
      std::swap(from->isBlank, to->isBlank);
      if (to->letterTile) {
        motions_.push_back({to->letterTile, to->letterTile->rect.anchoredPosition,
                            localCenter({r, s.toCol}), 0.f, shiftDuration});
      }
    }
  }
}

// Sets the mark on each tile to on or off, so the new set replaces the old one and an empty set
// hides all marks.
void GridHandler::ShowHint(const std::set<std::pair<int, int>>& cells) {
  hinted_ = cells;
  for (auto& row : cells_) {
    for (auto& c : row) {
      if (c.letterTile) {
        if (engine::Node* mark = c.letterTile->child("HintMark")) {
          mark->setActive(hinted_.count({c.row, c.col}) > 0);
        }
      }
    }
  }
}

// Tints the tiles now and leaves it to update to bring back the plain colour after kFlashSec. The
// timer holds the tile node, not the cell, so it follows a tile that moves.
void GridHandler::flash(const std::vector<CellPos>& cells, engine::Color color) {
  for (CellPos p : cells) {
    if (GridCell* c = cell(p); c && c->letterTile) {
      paint(*c, color);
      flashes_.push_back({c->letterTile, kFlashSec});
    }
  }
}

void GridHandler::NotifyWordFound(const std::vector<CellPos>& cells) {
  flash(cells, shownWordStackPalette().tileFound);
}

void GridHandler::NotifyWordAlreadyFound(const std::vector<CellPos>& cells) {
  flash(cells, shownWordStackPalette().tileAlready);
}

void GridHandler::NotifyWordNotValid(const std::vector<CellPos>& cells) {
  flash(cells, shownWordStackPalette().tileInvalid);
}

}  // namespace quillo::wordstack
