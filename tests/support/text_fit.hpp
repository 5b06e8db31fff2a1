#pragma once

#include <map>
#include <string>

#include "engine/node.hpp"
#include "engine/ui/text.hpp"

namespace testsupport {

// How each active text under a node is laid out: the font size it got and
// whether its lines fit its rect (width and height), by node path.
struct TextFit {
  int used = 0;
  int asked = 0;
  bool fits = true;
};

inline void collectTextFits(const engine::Node& n, std::map<std::string, TextFit>& out) {
  if (!n.activeSelf()) {
    return;
  }
  if (auto* t = n.getComponent<engine::Text>(); t && !t->text().empty()) {
    t->forceLayout();
    const engine::Rect r = n.layoutRect();
    constexpr float kSlack = 1.5f;
    const float h = t->preferredHeight();
    const bool wide_ok = t->wrap() || t->preferredWidth() <= r.w + kSlack;
    out[n.path()] = {t->usedFontSize(), t->fontSize(), wide_ok && h <= r.h + kSlack};
  }
  for (const auto& ch : n.children()) {
    collectTextFits(*ch, out);
  }
}

inline std::map<std::string, TextFit> textFits(const engine::Node& root) {
  std::map<std::string, TextFit> out;
  collectTextFits(root, out);
  return out;
}

}  // namespace testsupport
