#include "framework/message_fit.hpp"

#include <algorithm>
#include <string>

#include "engine/node.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/persian_label.hpp"

namespace quillo {
namespace {

// The tallest panel the 1920-high canvas shows with a margin around it.
constexpr float kMaxPanelH = 1640.f;
// The frame art is 1100 high with its ribbon over 30..190 (centre 110, 160 high).
constexpr float kArtH = 1100.f;
constexpr float kRibbonY = 110.f;
constexpr float kRibbonH = 160.f;
constexpr float kRibbonBottom = kRibbonY + kRibbonH / 2.f;
constexpr float kPad = 12.f;

}  // namespace

bool MessageFit::capture(engine::Node& root) {
  engine::Node* panel = root.child("Panel");
  engine::Node* message = panel ? panel->child("Message") : nullptr;
  if (!message || !message->getComponent<engine::Text>()) {
    return false;
  }
  base_.panel = panel;
  base_.message = message;
  base_.panel_h = panel->rect.sizeDelta.y;
  base_.message_y = message->rect.anchoredPosition.y;
  base_.message_h = message->rect.sizeDelta.y;
  const auto* face = panel->getComponent<engine::Image>();
  base_.framed = face && !face->sprite.empty();
  base_.header = panel->child("Header");
  if (base_.header) {
    base_.header_y = base_.header->rect.anchoredPosition.y;
    base_.header_h = base_.header->rect.sizeDelta.y;
    base_.title = base_.header->child("Title");
    if (base_.title) {
      base_.title_y = base_.title->rect.anchoredPosition.y;
      base_.title_h = base_.title->rect.sizeDelta.y;
    }
  }
  for (const auto& ch : panel->children()) {
    if (ch.get() != message && ch.get() != base_.header &&
        ch->rect.anchoredPosition.y > base_.message_y) {
      base_.below.emplace_back(ch.get(), ch->rect.anchoredPosition.y);
    }
  }
  return true;
}

void MessageFit::restore() {
  base_.panel->rect.sizeDelta.y = base_.panel_h;
  base_.message->rect.anchoredPosition.y = base_.message_y;
  base_.message->rect.sizeDelta.y = base_.message_h;
  if (base_.header) {
    base_.header->rect.anchoredPosition.y = base_.header_y;
    base_.header->rect.sizeDelta.y = base_.header_h;
  }
  if (base_.title) {
    base_.title->rect.anchoredPosition.y = base_.title_y;
    base_.title->rect.sizeDelta.y = base_.title_h;
  }
  for (auto& [node, y] : base_.below) {
    node->rect.anchoredPosition.y = y;
  }
}

void MessageFit::apply(engine::Node& root) {
  if (!captured_) {
    if (!capture(root)) {
      return;
    }
    captured_ = true;
  }
  restore();
  auto* text = base_.message->getComponent<engine::Text>();
  if (text->text().empty()) {
    return;
  }
  const std::string logical = text->logicalText();
  // On the art the ribbon grows with the panel, taking part of each step.
  const float kept = base_.framed ? 1.f - kRibbonBottom / kArtH : 1.f;
  // The height the message takes at its full size, in the tallest box the
  // panel can give it.
  base_.message->rect.sizeDelta.y =
      base_.message_h + std::max(0.f, kMaxPanelH - base_.panel_h) * kept;
  setPersianText(*text, logical);
  const float needed = text->preferredHeight() + kPad;
  base_.message->rect.sizeDelta.y = base_.message_h;
  if (needed <= base_.message_h) {
    setPersianText(*text, logical);
    return;
  }
  const float grow = std::min((needed - base_.message_h) / kept, kMaxPanelH - base_.panel_h);
  if (grow <= 0.f) {
    setPersianText(*text, logical);
    return;
  }
  const float panel_h = base_.panel_h + grow;
  float ribbon_shift = 0.f;
  if (base_.framed && base_.header) {
    const float header_h = kRibbonH * panel_h / kArtH;
    base_.header->rect.anchoredPosition.y = kRibbonY * panel_h / kArtH;
    base_.header->rect.sizeDelta.y = header_h;
    if (base_.title) {
      base_.title->rect.anchoredPosition.y = base_.title_y + (header_h - base_.header_h) / 2.f;
      base_.title->rect.sizeDelta.y = base_.title_h + (header_h - base_.header_h);
    }
    ribbon_shift = grow * kRibbonBottom / kArtH;
  }
  base_.panel->rect.sizeDelta.y = panel_h;
  const float message_h = base_.message_h + grow - ribbon_shift;
  const float top = base_.message_y - base_.message_h / 2.f + ribbon_shift;
  base_.message->rect.anchoredPosition.y = top + message_h / 2.f;
  base_.message->rect.sizeDelta.y = message_h;
  for (auto& [node, y] : base_.below) {
    node->rect.anchoredPosition.y = y + grow;
  }
  setPersianText(*text, logical);
}

}  // namespace quillo
