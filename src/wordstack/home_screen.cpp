#include "wordstack/home_screen.hpp"

#include <string>

#include "engine/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_look.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "text/digits.hpp"
#include "wordstack/game_controller.hpp"
#include "wordstack/game_manager.hpp"

namespace quillo::wordstack {
namespace {

using look::ButtonStyle;

constexpr float kRowW = 900.f;
constexpr float kRowH = 104.f;
// This is the distance from one row's position to the next, not the space between them: 116 minus
// the 104 height leaves 12 units.
constexpr float kRowGap = 116.f;

}  // namespace

// manager and packList must be set before this runs, since Refresh draws nothing without them.
void HomeScreen::start() {
  Refresh();
}

void HomeScreen::Refresh() {
  if (!manager || !packList) {
    return;
  }
  for (const auto& c : packList->children()) {
    c->destroy();
  }
  const int packs = static_cast<int>(manager->packInfos.size());
  for (int i = 0; i < packs; ++i) {
    const PackInfo& p = manager->packInfos[static_cast<std::size_t>(i)];
    const bool locked = manager->IsLevelLocked(p.FromLevelNumber);
    const int done = manager->LevelsDoneInPack(i);
    const int size = static_cast<int>(p.LevelDatas.size());
    const float y = kRowH / 2.f + kRowGap * static_cast<float>(i);
    auto& row = look::addButton(
        *packList, "Pack" + std::to_string(i + 1), p.displayName, {90.f, y}, {kRowW - 180.f, kRowH},
        locked ? ButtonStyle::Secondary
               : (done == size ? ButtonStyle::Accent : ButtonStyle::Primary),
        [this, i, locked] {
          if (locked) {
            if (controller) {
              controller->Toast("این بسته هنوز قفل است.");
            }
            return;
          }
          OpenPack(i);
        });
    (void)row;
    const std::string progress = locked ? std::string("قفل") : text::countOf(done, size);
    look::addText(*packList, "Pack" + std::to_string(i + 1) + "Progress", progress,
                  {-kRowW / 2.f + 80.f, y}, {170.f, kRowH}, 38, look::kWhite, true);
    if (locked) {
      look::addPicture(*packList, "Pack" + std::to_string(i + 1) + "Lock", look::artPath("lock"),
                       {-kRowW / 2.f + 170.f, y}, {56.f, 56.f});
    }
  }
  if (continueLabel) {
    const int next = manager->LastCompletedLevel() + 1;
    setPersianText(*continueLabel,
                   next <= manager->NumLevels()
                       ? "ادامه: مرحله " + text::displayNumber(next)
                       : std::string("همه‌ی مرحله‌ها تمام شد"));
  }
  if (open_pack_ >= 0) {
    buildLevels();
  }
}

// The index is stored before buildLevels, which reads it and does the range check.
void HomeScreen::OpenPack(int packIndex) {
  open_pack_ = packIndex;
  if (packList) {
    packList->setActive(false);
  }
  if (levelGrid) {
    levelGrid->setActive(true);
  }
  buildLevels();
}

void HomeScreen::ClosePack() {
  // With -1 set, Refresh leaves the levels alone; the hidden buttons stay in level_nodes_ until
  // the next buildLevels destroys them.
  open_pack_ = -1;
  if (levelGrid) {
    levelGrid->setActive(false);
  }
  if (packList) {
    packList->setActive(true);
  }
}

void HomeScreen::buildLevels() {
  if (!manager || !levelGrid || open_pack_ < 0 ||
      open_pack_ >= static_cast<int>(manager->packInfos.size())) {
    return;
  }
  // Only nodes recorded here are removed, so other children of levelGrid survive a rebuild.
  for (engine::Node* n : level_nodes_) {
    n->destroy();
  }
  level_nodes_.clear();
  const PackInfo& p = manager->packInfos[static_cast<std::size_t>(open_pack_)];
  if (levelGridTitle) {
    setPersianText(*levelGridTitle, p.displayName);
  }
  constexpr int kPerRow = 5;
  constexpr float kCell = 170.f;
  const int count = static_cast<int>(p.LevelDatas.size());
  for (int i = 0; i < count; ++i) {
    // Level numbers run across packs: in a pack starting at 11, i = 3 is level 14.
    const int number = p.FromLevelNumber + i;
    const bool locked = manager->IsLevelLocked(number);
    const bool done = number <= manager->LastCompletedLevel();
    // Right to left, as Persian reads.
    const int col = i % kPerRow;
    const int row = i / kPerRow;
    // Column 0 is at x = 340 and column 4 at -340; i = 7 gives column 2, row 1, so x = 0 and y =
    // 320.
    const engine::Vec2 at{(2.f - static_cast<float>(col)) * kCell,
                          140.f + static_cast<float>(row) * (kCell + 10.f)};
    auto& b = look::addButton(
        *levelGrid, "Level" + std::to_string(number), text::displayNumber(number), at,
        {kCell - 14.f, kCell - 40.f},
        locked ? ButtonStyle::Secondary : (done ? ButtonStyle::Accent : ButtonStyle::Primary),
        [this, number, locked] {
          if (locked) {
            if (controller) {
              controller->Toast(
                  "مرحله " + text::displayNumber(number) +
                  " هنوز قفل است؛ مرحله‌های پیش از آن را تمام "
                  "کنید.");
            }
            return;
          }
          if (manager) {
            manager->StartLevel(number);
          }
        });
    level_nodes_.push_back(&b.node());
    if (locked) {
      auto& lock =
          look::addPicture(*levelGrid, "Lock" + std::to_string(number), look::artPath("lock"),
                           {at.x + 52.f, at.y - 40.f}, {46.f, 46.f});
      // The lock picture is added to levelGrid rather than to the button, so it needs its own
      // entry to be destroyed.
      level_nodes_.push_back(&lock.node());
    }
  }
}

}  // namespace quillo::wordstack
