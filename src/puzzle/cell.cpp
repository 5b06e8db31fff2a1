#include "puzzle/cell.hpp"

#include <cmath>

#include "engine/display_options.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/path.hpp"
#include "engine/tween.hpp"
#include "engine/ui/text.hpp"
#include "puzzle/answer_check.hpp"
#include "puzzle/mono_utils.hpp"
#include "puzzle/shape.hpp"
#include "puzzle/text_preview.hpp"
#include "puzzle/word_region.hpp"

namespace quillo {
namespace {

// 0.3 world units of the original camera (1920 canvas units over 10 world units).
constexpr float kFlyBowCanvas = 0.3f * 192.f;
constexpr double kFlySec = 0.2;
constexpr double kPopSec = 0.15;

}  // namespace

void Cell::start() {
  // A restore or hint may come before start, so a shown cell keeps its look, and one with only
  // isShown set gets the Shown look.
  if (!isShown) {
    SetLook(Look::Hidden);
  } else {
    SetLook(look_ == Look::Hidden ? Look::Shown : look_);
  }
}

void Cell::SetLook(Look look) {
  // Recorded even without an image, so look() stays right.
  look_ = look;
  if (!cellImage) {
    return;
  }
  switch (look) {
    case Look::Hidden:
      cellImage->color = invisibleColor;
      cellImage->bottomColor = {0, 0, 0, 0};
      cellImage->lipDepth = 0.f;
      break;
    case Look::Hinted:
      cellImage->color = hintColor;
      cellImage->bottomColor = hintBottomColor;
      cellImage->lipDepth = 4.f;
      break;
    case Look::Shown:
      cellImage->color = visibleColor;
      cellImage->bottomColor = visibleBottomColor;
      cellImage->lipDepth = 4.f;
      break;
  }
}

void Cell::ShowLetter() {
  if (letterText) {
    letterText->setText(letter);
    letterText->color = letterColor;
  }
}

void Cell::ShowRestored() {
  isShown = true;
  ShowLetter();
  SetLook(Look::Shown);
}

void Cell::Animate() {
  isShown = true;
  MonoUtils* utils = MonoUtils::instance;
  TextPreview* preview = TextPreview::instance;
  if (!letterText || !utils || !utils->textFlyTransform || !preview || !node().isLive()) {
    ShowLetter();
    SetLook(Look::Shown);
    return;
  }
  engine::Node& letter_node = letterText->node();
  // The landing restores this scale, whichever way the letter arrives.
  originLetterScale = letter_node.rect.localScale;
  if (engine::DisplayOptions::reducedMotion) {
    // Less motion: the letter is simply there.
    engine::Inspector::shared().note("effects", "LetterJump");
    Land();
    return;
  }
  engine::Inspector::shared().note("effects", "LetterFly");

  const engine::Vec2 start_pos = preview->FlyStart();
  const engine::Vec2 end_pos = node().worldPosition();
  const engine::Vec2 d = end_pos - start_pos;
  const float len = d.length();
  engine::Vec2 mid = engine::lerp(start_pos, end_pos, 0.5f);
  if (len > 0.f) {
    // Sideways by the normal (-dy, dx), on the canvas's y-down axes.
    mid = mid + engine::Vec2{-d.y / len, d.x / len} * -kFlyBowCanvas;
  }

  // A copy of the letter flies; the cell's own text shows once it lands.
  engine::Node& flyer = utils->textFlyTransform->addChild("Fly_" + letter);
  flyer.rect.sizeDelta = letter_node.rect.sizeDelta;
  auto& fly_text = flyer.addComponent<engine::Text>(letter, letterText->fontSize(), letterColor);
  fly_text.setFont(letterText->font());
  // Gold reads both on the white preview and on the dark sky it crosses.
  fly_text.color = visibleColor;
  const float cell_canvas_scale = letter_node.worldTransform().scaleY();
  const float fly_start_scale =
      preview->TextCanvasSize() / static_cast<float>(std::max(1, letterText->fontSize()));
  flyer.rect.localScale = {fly_start_scale, fly_start_scale};
  flyer.setWorldPosition(start_pos);

  const engine::Vec2 controls[] = {start_pos, mid, end_pos};
  auto& tweener = engine::Tweener::of(flyer);
  tweener.scaleTo(cell_canvas_scale, kFlySec).link(*this);
  tweener.moveAlong(engine::Path::curved(controls), kFlySec, engine::MoveSpace::World)
      .link(*this)
      .onComplete([this, &flyer] {
        flyer.destroy();
        Land();
      });
}

void Cell::Land() {
  ShowLetter();
  SetLook(Look::Shown);
  if (!letterText) {
    return;
  }
  // The landing pop stands in for a particle burst: the square flashes up and the letter bounces.
  engine::Node& letter_node = letterText->node();
  auto& tweener = engine::Tweener::of(letter_node);
  // Reset first, so a pop that cuts into an earlier one still grows from the resting size.
  letter_node.rect.localScale = originLetterScale;
  tweener.scaleTo(originLetterScale * 1.3f, kPopSec)
      .ease(engine::Ease::OutQuad)
      .onComplete([&letter_node, scale = originLetterScale] {
        engine::Tweener::of(letter_node).scaleTo(scale, kPopSec).ease(engine::Ease::InQuad);
      });
  auto& square = engine::Tweener::of(node());
  node().rect.localScale = {1.12f, 1.12f};
  square.scaleTo(1.f, 0.25).ease(engine::Ease::OutBack);
}

void Cell::ShowHint() {
  isShown = true;
  if (letterText) {
    originLetterScale = letterText->node().rect.localScale;
  }
  ShowLetter();
  if (AnswerCheck::instance) {
    AnswerCheck::instance->SetTargetPosition(node().worldPosition());
  }
  SetLook(Look::Hinted);
  if (node().isLive()) {
    auto& square = engine::Tweener::of(node());
    node().rect.localScale = {1.15f, 1.15f};
    square.scaleTo(1.f, 0.3).ease(engine::Ease::OutBack);
  }
}

void Cell::WordChangeCellToDefult() {
  if (isShown && cellImage) {
    // SetLook paints the colour as well, so the default tint has to follow it.
    SetLook(look_ == Look::Hidden ? Look::Shown : look_);
    cellImage->color = defultColor;
  }
}

}  // namespace quillo
