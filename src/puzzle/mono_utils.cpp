/*
 * Supplies the factories that build wheel tiles, board rows and cells. The constructor points each
 * one at a static Default function, which a scene may replace. Pan and LineWord call the factories
 * through instance, fall back on the Default functions when there is no instance or the factory is
 * empty, and then name and place what they get.
 */
#include "puzzle/mono_utils.hpp"

#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "framework/display_settings.hpp"
#include "framework/game_config.hpp"
#include "puzzle/cell.hpp"
#include "puzzle/line_word.hpp"
#include "puzzle/puzzle_palette.hpp"
#include "puzzle/shape.hpp"

namespace quillo {

// Set in the constructor and not in awake(), so a factory assigned before awake() runs is not
// overwritten.
MonoUtils::MonoUtils()
    : imageLetter(&MonoUtils::DefaultImageLetter),
      lineWord(&MonoUtils::DefaultLineWord),
      cell(&MonoUtils::DefaultCell) {}

void MonoUtils::awake() {
  instance = this;
}

void MonoUtils::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

engine::Node& MonoUtils::DefaultImageLetter(engine::Node& parent) {
  engine::Node& tile = parent.addChild("Letter");
  tile.rect.sizeDelta = {60.f, 60.f};
  // The disc starts fully transparent, but the Shape has to exist: Pan passes it to the tile's
  // ButtonScaler.
  auto& disc = tile.addComponent<Shape>(engine::Color{255, 255, 255, 0}, 0.5f);
  disc.lipColor = {0, 0, 0, 0};
  engine::Node& label = tile.addChild("Text");
  label.rect.stretch();
  auto& text = label.addComponent<engine::Text>("", 48, engine::Color{255, 255, 255, 255});
  text.setFont("fonts/Vazirmatn-Bold.ttf");
  text.setWrap(false);
  return tile;
}

// The row comes back without size or cells. The caller sets answer and cellSize, then runs
// SetLineWidth() and Build().
LineWord& MonoUtils::DefaultLineWord(engine::Node& parent) {
  engine::Node& row = parent.addChild("Row");
  return row.addComponent<LineWord>();
}

Cell& MonoUtils::DefaultCell(engine::Node& parent) {
  engine::Node& n = parent.addChild("Cell");
  auto& square = n.addComponent<Shape>(engine::Color{255, 255, 255, 70}, 0.2f);
  square.lipColor = {110, 50, 10, 90};
  engine::Node& letter = n.addChild("Letter");
  letter.rect.anchorMin = letter.rect.anchorMax = {0.5f, 0.5f};
  letter.rect.pivot = {0.5f, 0.5f};
  // This box matches the 80 that LineWord::Build() divides by when it scales the letter, so the
  // two must change together.
  letter.rect.sizeDelta = {80.f, 80.f};
  // The letter sits a little high in its em box; nudge it to look centred.
  letter.rect.anchoredPosition = {0.f, -2.f};
  auto& text =
      letter.addComponent<engine::Text>("", ConfigController::Config.fontSizeInCellMainScene);
  text.setFont("fonts/Vazirmatn-Bold.ttf");
  text.setWrap(false);
  auto& cell = n.addComponent<Cell>();
  cell.cellImage = &square;
  cell.letterText = &text;
  // The palette is chosen once, as the cell is built; switching high contrast later does not
  // recolour existing cells from here.
  const PuzzlePalette& palette = puzzlePalette(DisplaySettings::HighContrast());
  cell.visibleColor = cell.defultColor = palette.cellShown;
  cell.visibleBottomColor = palette.cellShownBottom;
  cell.hintColor = palette.cellHinted;
  cell.hintBottomColor = palette.cellHintedBottom;
  cell.letterColor = palette.cellLetter;
  return cell;
}

}  // namespace quillo
