/*
 * Lays out the letter wheel and keeps its order. letters_, ImageLetters, scalers and move_tweens_
 * run parallel by letter, the two position lists go by slot, and indexes maps a slot to the letter
 * in it. Load() builds them all, while Shuffle() reorders the map; both then call ApplyOrder() for
 * the preview's word and PlaceTiles() for the tiles. Lookups by slot go through the same map, so
 * the line drawer can work in slots alone.
 */
#include "puzzle/pan.hpp"

#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/random.hpp"
#include "engine/tween.hpp"
#include "engine/ui/text.hpp"
#include "framework/sound.hpp"
#include "puzzle/button_scaler.hpp"
#include "puzzle/line_drawer.hpp"
#include "puzzle/mono_utils.hpp"
#include "puzzle/pan_order.hpp"
#include "puzzle/shape.hpp"
#include "puzzle/text_preview.hpp"
#include "puzzle/wheel_geometry.hpp"

namespace quillo {

void Pan::awake() {
  instance = this;
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    nlohmann::json slots = nlohmann::json::array();
    const std::vector<std::string> shown = SlotLetters();
    // Stops at the shorter list, so a letter without a position is left out. Coordinates are
    // rounded to one decimal: 123.456 becomes 123.5.
    for (std::size_t p = 0; p < shown.size() && p < letterPositions.size(); ++p) {
      slots.push_back({{"letter", shown[p]},
                       {"x", std::round(letterPositions[p].x * 10.f) / 10.f},
                       {"y", std::round(letterPositions[p].y * 10.f) / 10.f}});
    }
    state["wheel"] = slots;
  });
}

void Pan::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

// The slot is not range-checked, so it must be below the number of local positions. Those are
// offsets from the centre of centerPoint's layout rect; without a centerPoint the offset itself is
// returned.
engine::Vec2 Pan::SlotCanvas(int slot) const {
  const engine::Vec2 local = letterLocalPositions[static_cast<std::size_t>(slot)];
  if (!centerPoint) {
    return local;
  }
  return centerPoint->worldTransform().apply(centerPoint->layoutRect().center() + local);
}

void Pan::Load(const GameLevel& lvl, int worldIndex, int subWorldIndex, int levelIndex) {
  // The lists hold plain pointers to the tiles and to components on them, so they are emptied
  // together with the destroyed tiles.
  for (engine::Node* tile : ImageLetters) {
    tile->destroy();
  }
  ImageLetters.clear();
  scalers.clear();
  move_tweens_.clear();

  gameLevel = lvl;
  world = worldIndex;
  subWorld = subWorldIndex;
  level = levelIndex;
  letters_.clear();
  for (const auto& letter : lvl.WheelLetters()) {
    letters_.push_back(UpperCase(letter));
  }
  numLetters = static_cast<int>(letters_.size());
  thisLevelNumLeters = numLetters;
  RADIUS = WheelGeometry::Radius(numLetters);

  letterLocalPositions.clear();
  letterPositions.clear();
  for (const engine::Vec2 p : WheelGeometry::SlotPositions(numLetters)) {
    // The wheel's geometry has y upwards; nodes have it downwards.
    letterLocalPositions.push_back({p.x, -p.y});
  }
  for (int p = 0; p < numLetters; ++p) {
    // Worked out from centerPoint's layout at load time, so the wheel's place must be settled
    // before Load() runs.
    letterPositions.push_back(SlotCanvas(p));
  }
  if (lineDrawer) {
    lineDrawer->SetLetterPositions(letterPositions);
  }

  engine::Node* parent = centerPoint ? centerPoint : &node();
  for (int i = 0; i < numLetters; ++i) {
    engine::Node& tile = MonoUtils::instance && MonoUtils::instance->imageLetter
                             ? MonoUtils::instance->imageLetter(*parent)
                             : MonoUtils::DefaultImageLetter(*parent);
    tile.setName("Letter" + std::to_string(i));
    tile.rect.anchorMin = tile.rect.anchorMax = {0.5f, 0.5f};
    tile.rect.pivot = {0.5f, 0.5f};
    tile.rect.localScale = {1.f, 1.f};
    tile.rect.rotation = 0.f;
    auto* text = tile.getComponentInChildren<engine::Text>(true);
    if (text) {
      // A lone letter is drawn in its own standalone form, as Persian writes it.
      text->setText(letters_[static_cast<std::size_t>(i)]);
    }
    auto& scaler = tile.addComponent<ButtonScaler>(numLetters, tile.getComponent<Shape>(), text);
    ImageLetters.push_back(&tile);
    // An empty handle for each tile, so that PlaceTiles() can index this list by letter from the
    // first call on.
    move_tweens_.emplace_back();
    scalers.push_back(&scaler);
  }

  // The first level always shows its seeded order, which its tutorial's hand
  // follows. Other levels show the order the player last had, kept across
  // restarts; a level seen for the first time starts from its seeded order.
  indexes.clear();
  if (level != 0) {
    indexes = PanOrder::Restore(world, subWorld, level, numLetters);
  }
  // Reached with an empty order on the first level or when nothing was restored. Storing the
  // seeded order at once lets a later load of another level find it.
  if (indexes.empty()) {
    indexes = PanOrder::Seeded(numLetters, level);
    PanOrder::Store(world, subWorld, level, indexes);
  }
  ApplyOrder();
  PlaceTiles(false);
}

void Pan::ApplyOrder() {
  panWord = PanOrder::PanWord(letters_, indexes);
  if (textPreview) {
    textPreview->word = UpperCase(panWord);
  }
}

// Sends each letter's tile to the slot that holds it. With indexes {2, 0, 1}, tile 2 goes to slot
// 0, tile 0 to slot 1 and tile 1 to slot 2.
void Pan::PlaceTiles(bool animate) {
  for (int p = 0; p < static_cast<int>(indexes.size()); ++p) {
    const int letter = indexes[static_cast<std::size_t>(p)];
    // An index outside the tiles is passed over, which leaves that slot empty instead of reading
    // past the list.
    if (letter < 0 || letter >= static_cast<int>(ImageLetters.size())) {
      continue;
    }
    engine::Node& tile = *ImageLetters[static_cast<std::size_t>(letter)];
    const engine::Vec2 target = letterLocalPositions[static_cast<std::size_t>(p)];
    tile.rect.rotation = 0.f;
    auto& move = move_tweens_[static_cast<std::size_t>(letter)];
    // A second shuffle before the first has settled takes over from it.
    move.cancel();
    // A tile that is not live is put straight in its place instead of being given a tween.
    if (animate && tile.isLive()) {
      move = engine::Tweener::of(tile).moveTo(target, kShuffleSec).ease(engine::Ease::InOutQuad);
    } else {
      tile.rect.anchoredPosition = target;
    }
  }
}

void Pan::Shuffle() {
  // One letter or none has no other order, so the effect, the sound and the store are skipped too.
  if (numLetters < 2) {
    return;
  }
  PanOrder::Reshuffle(indexes, letters_, engine::Random::shared());
  ApplyOrder();
  if (vortexFx && vortexFx->node().isLive()) {
    engine::Inspector::shared().note("effects", "vortexFx");
    engine::Node& fx = vortexFx->node();
    // The colour is remembered from the first shuffle, because the effect fades the renderer's own
    // alpha: reading it again mid-fade would make each later effect fainter.
    if (!vortex_color_) {
      vortex_color_ = vortexFx->color;
    }
    const engine::Color base = *vortex_color_;
    fx.setActive(true);
    // An effect still running is stopped first, or two tweens would write the same scale and
    // colour.
    engine::Tweener::of(fx).cancelAll();
    engine::Tweener::of(fx)
        .value(0.f, 1.f, 0.45,
               [this, &fx, base](float t) {
                 // The effect grows from 0.7 to 1.3 while it fades: halfway through it stands at
                 // scale 1 with half its alpha.
                 const float s = 0.7f + 0.6f * t;
                 fx.rect.localScale = {s, s};
                 vortexFx->color = base;
                 vortexFx->color.a =
                     static_cast<unsigned char>(static_cast<float>(base.a) * (1.f - t));
               })
        .onComplete([&fx] { fx.setActive(false); });
  }
  // Stored before the tiles travel, so leaving during the animation keeps the new order.
  // TileAtSlot() also answers by the new order from here on, while the tiles are still moving.
  PanOrder::Store(world, subWorld, level, indexes);
  PlaceTiles(true);
  Sound::Effect(Sound::Others::vortex);
  spdlog::info("wheel: shuffled to {}", panWord);
}

// Returns null for a slot or letter out of range, so callers must test the result, as the line
// drawer does.
ButtonScaler* Pan::TileAtSlot(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(indexes.size())) {
    return nullptr;
  }
  const int letter = indexes[static_cast<std::size_t>(slot)];
  if (letter < 0 || letter >= static_cast<int>(scalers.size())) {
    return nullptr;
  }
  return scalers[static_cast<std::size_t>(letter)];
}

// Invalid indexes are dropped without a gap, so the result can be shorter than the wheel and its
// later entries move up.
std::vector<std::string> Pan::SlotLetters() const {
  std::vector<std::string> out;
  for (int i : indexes) {
    if (i >= 0 && static_cast<std::size_t>(i) < letters_.size()) {
      out.push_back(letters_[static_cast<std::size_t>(i)]);
    }
  }
  return out;
}

}  // namespace quillo
