#include "framework/dialog_look.hpp"

#include <algorithm>
#include <memory>

#include "engine/animator.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/render/resources.hpp"
#include "engine/ui/backdrop.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/contrast_follower.hpp"
#include "framework/dialog.hpp"
#include "framework/display_settings.hpp"
#include "framework/persian_label.hpp"

namespace quillo::look {
namespace {

// Dialogs pop in a little larger than they rest and fade; closing shrinks them.
constexpr double kShowSec = 0.25;
constexpr double kHideSec = 0.2;

// Used as a track target for fading; a node without a CanvasGroup is left as it is.
void setGroupAlpha(engine::Node& n, float v) {
  if (auto* g = n.getComponent<engine::CanvasGroup>()) {
    g->alpha = v;
  }
}

// Built on the first call and then shared by every frame. The tracks find their node by name, so
// the panel has to be called "Panel", and the clip name "Hide" has to match
// Dialog::hidingAnimation, whose length sets the wait before destruction.
const engine::AnimatorController& dialogAnimator() {
  static const engine::AnimatorController controller = [] {
    auto show = std::make_shared<engine::AnimationClip>("Show");
    show->track("Panel", engine::AnimProperty::Scale)
        .key(0.0, 0.6f, engine::Ease::OutBack)
        .key(kShowSec, 1.f);
    // The fade ends at 0.25 * 0.6 = 0.15 s, while the panel is still settling to its size.
    show->track("", setGroupAlpha).key(0.0, 0.f, engine::Ease::OutQuad).key(kShowSec * 0.6, 1.f);
    auto hide = std::make_shared<engine::AnimationClip>("Hide");
    hide->track("Panel", engine::AnimProperty::Scale)
        .key(0.0, 1.f, engine::Ease::InBack)
        .key(kHideSec, 0.7f);
    hide->track("", setGroupAlpha).key(0.0, 1.f, engine::Ease::InQuad).key(kHideSec, 0.f);
    engine::AnimatorController c;
    // Show returns to Idle by itself when its clip ends. Both triggers lead out of Idle only,
    // which is why Dialog checks IsIdle before setting them. Hide has no way out, so the dialog
    // stays faded until its node is destroyed.
    c.state(Dialog::kIdleState)
        .state("Show", show)
        .state("Hide", hide)
        .transition(Dialog::kIdleState, "Show", Dialog::kShowTrigger)
        .transition(Dialog::kIdleState, "Hide", Dialog::kHideTrigger)
        .exitTransition("Show", Dialog::kIdleState)
        .defaultState(Dialog::kIdleState);
    return c;
  }();
  return controller;
}

bool artExists(const std::string& path) {
  // Without an App no art counts as existing, so the callers choose their flat colours.
  engine::App* app = engine::App::instance();
  return app && app->resources().exists(path);
}

// The sprite without its high-contrast ending, whichever copy it shows.
std::string plainArt(const std::string& sprite) {
  constexpr std::string_view kHc = "_hc.svg";
  // Turns "art/icon_close_hc.svg" into "art/icon_close.svg". The length test comes first, as the
  // subtraction in compare would wrap around on a shorter name.
  if (sprite.size() > kHc.size() &&
      sprite.compare(sprite.size() - kHc.size(), kHc.size(), kHc) == 0) {
    return sprite.substr(0, sprite.size() - kHc.size()) + ".svg";
  }
  return sprite;
}

// Paints a button's face and label for a look: the art in the normal one, a
// flat deeper face in high contrast.
void paintButtonFace(engine::Image& face, engine::Text* label, ButtonStyle style,
                     const std::string& art, bool high) {
  face.sprite = high ? std::string() : art;
  face.color = face.sprite.empty() ? buttonFace(style, high) : engine::Color{};
  if (label) {
    label->color = buttonLabel(style, high);
  }
}

class ButtonOffLook : public engine::Component {
 public:
  ButtonOffLook(engine::Button& button, ButtonStyle style, std::string art)
      : button_(button), style_(style), art_(std::move(art)) {}

  void lateUpdate() override {
    auto* face = node().getComponent<engine::Image>();
    engine::Node* label_node = node().child("Label");
    auto* label = label_node ? label_node->getComponent<engine::Text>() : nullptr;
    if (!face) {
      return;
    }
    const bool high = DisplaySettings::HighContrast();
    if (!button_.effectivelyInteractable()) {
      // Every frame: the look's own repaint may have put the art back.
      face->sprite.clear();
      face->color = switchFace(false, high);
      face->tint = engine::Color{255, 255, 255, 255};
      button_.disabledTint = engine::Color{255, 255, 255, 255};
      if (label) {
        label->color = kWhite;
      }
      off_ = true;
    } else if (off_) {
      paintButtonFace(*face, label, style_, art_, high);
      off_ = false;
    }
  }

 private:
  engine::Button& button_;
  ButtonStyle style_;
  std::string art_;
  bool off_ = false;
};

}  // namespace

void greyWhenOff(engine::Button& button, ButtonStyle style) {
  std::string art = artPath(buttonArt(style));
  button.node().addComponent<ButtonOffLook>(button, style, artExists(art) ? art : std::string());
}

const char* buttonArt(ButtonStyle style) {
  switch (style) {
    case ButtonStyle::Primary:
      return "button_green";
    case ButtonStyle::Secondary:
      return "button_blue";
    case ButtonStyle::Danger:
      return "button_red";
    case ButtonStyle::Accent:
      return "button_orange";
  }
  // Reached only by a value outside the enumerators; it gets the Primary art.
  return "button_green";
}

engine::Color buttonFace(ButtonStyle style, bool high_contrast) {
  if (high_contrast) {
    switch (style) {
      case ButtonStyle::Primary:
        return {20, 100, 45, 255};
      case ButtonStyle::Secondary:
        return {25, 70, 160, 255};
      case ButtonStyle::Danger:
        return {170, 30, 30, 255};
      case ButtonStyle::Accent:
        return {140, 80, 0, 255};
    }
  }
  // The lower stop of each button's art.
  switch (style) {
    case ButtonStyle::Primary:
      return {28, 94, 52, 255};
    case ButtonStyle::Secondary:
      return {24, 85, 144, 255};
    case ButtonStyle::Danger:
      return {176, 24, 29, 255};
    case ButtonStyle::Accent:
      return {245, 166, 35, 255};
  }
  return {28, 94, 52, 255};
}

engine::Color buttonLabel(ButtonStyle style, bool high_contrast) {
  // The bright Accent face is the exception: pure white on 245, 166, 35 has a contrast of about 2,
  // but about 6.4 on the high-contrast 140, 80, 0.
  return style == ButtonStyle::Accent && !high_contrast ? kInk : kWhite;
}

engine::Color switchFace(bool on, bool high_contrast) {
  if (on) {
    return buttonFace(ButtonStyle::Primary, high_contrast);
  }
  return high_contrast ? engine::Color{60, 56, 76, 255} : engine::Color{112, 104, 132, 255};
}

std::string artPath(std::string_view name) {
  return "art/" + std::string(name) + ".svg";
}

void followContrastArt(engine::Node& n, engine::Image& img) {
  // The sprite may be either copy by now, so it is brought back to the plain name first. Without
  // that, contrastArt would return an "_hc" sprite unchanged when the setting goes off. The lambda
  // holds a reference, so img must live as long as n.
  n.addComponent<ContrastFollower>(
      [&img](bool high) { img.sprite = contrastArt(plainArt(img.sprite), high); });
}

std::string contrastArt(const std::string& sprite, bool high_contrast) {
  constexpr std::string_view kSvg = ".svg";
  // Names that do not end in ".svg" have no contrast copy and come back unchanged.
  if (!high_contrast || sprite.size() <= kSvg.size() ||
      sprite.compare(sprite.size() - kSvg.size(), kSvg.size(), kSvg) != 0) {
    return sprite;
  }
  std::string copy = sprite.substr(0, sprite.size() - kSvg.size()) + "_hc.svg";
  // Art without a high-contrast copy keeps its normal picture.
  return artExists(copy) ? copy : sprite;
}

// Measures center from the middle of the parent's top edge, with x to the right and y downward,
// and pins the child's own middle there. A child at {0, 70} with height 140 thus starts flush with
// the top.
engine::Node& place(engine::Node& parent, std::string name, engine::Vec2 center,
                    engine::Vec2 size) {
  auto& n = parent.addChild(std::move(name));
  n.rect.anchorMin = {0.5f, 0.f};
  n.rect.anchorMax = {0.5f, 0.f};
  n.rect.pivot = {0.5f, 0.5f};
  n.rect.anchoredPosition = center;
  n.rect.sizeDelta = size;
  return n;
}

engine::Text& addText(engine::Node& parent, std::string name, std::string_view logical,
                      engine::Vec2 center, engine::Vec2 size, int font_size, engine::Color color,
                      bool bold, bool wrap) {
  auto& n = place(parent, std::move(name), center, size);
  auto& t = n.addComponent<engine::Text>();
  t.setFontSize(font_size);
  t.color = color;
  t.setWrap(wrap);
  if (bold) {
    t.setFont(engine::Resources::kBoldFont);
  }
  // An empty string leaves the text unset, for nodes that are filled later.
  if (!logical.empty()) {
    setPersianText(t, logical);
  }
  return t;
}

engine::Text& addShadowedText(engine::Node& parent, std::string name, std::string_view logical,
                              engine::Vec2 center, engine::Vec2 size, int font_size,
                              engine::Color color, bool bold) {
  // The offset is 5% of the font size but at least 3: size 100 gives 5 down and 2.5 right, size 40
  // gives 3 and 1.5.
  float drop = std::max(3.f, static_cast<float>(font_size) * 0.05f);
  // The shadow is added first so that it lies beneath the text. Only the front text is returned,
  // so changing its words later leaves the shadow as it was.
  addText(parent, name + "Shadow", logical, {center.x + drop * 0.5f, center.y + drop}, size,
          font_size, engine::Color{20, 10, 45, 150}, bold);
  return addText(parent, std::move(name), logical, center, size, font_size, color, bold);
}

engine::Image& addPicture(engine::Node& parent, std::string name, std::string sprite,
                          engine::Vec2 center, engine::Vec2 size, engine::Color color) {
  auto& n = place(parent, std::move(name), center, size);
  // The colour is used only when there is no picture to show; with a picture it is ignored.
  if (!sprite.empty() && artExists(sprite)) {
    auto& img = n.addComponent<engine::Image>(std::move(sprite));
    img.preserveAspect = true;
    return img;
  }
  return n.addComponent<engine::Image>(color);
}

engine::Button& addIconButton(engine::Node& parent, std::string name, std::string_view icon,
                              std::string_view label, engine::Vec2 center, float size,
                              std::function<void()> on_click) {
  auto& n = place(parent, std::move(name), center, {size, size});
  std::string art = artPath(icon);
  if (artExists(art)) {
    // Chosen for the present setting right away; the follower added next handles later changes.
    auto& img = n.addComponent<engine::Image>(contrastArt(art, DisplaySettings::HighContrast()));
    followContrastArt(n, img);
  } else {
    n.addComponent<engine::Image>(kHeader);
  }
  auto& button = n.addComponent<engine::Button>();
  // This label goes to the button itself and no text node is made for it, unlike in addButton.
  button.setLabel(std::string(label));
  if (on_click) {
    button.addListener(std::move(on_click));
  }
  return button;
}

engine::Button& addButton(engine::Node& parent, std::string name, std::string_view label,
                          engine::Vec2 center, engine::Vec2 size, ButtonStyle style,
                          std::function<void()> on_click) {
  std::string art = artPath(buttonArt(style));
  auto& n = place(parent, std::move(name), center, size);
  auto& face = n.addComponent<engine::Image>();
  auto& button = n.addComponent<engine::Button>();
  if (on_click) {
    button.addListener(std::move(on_click));
  }
  engine::Text* text = nullptr;
  if (!label.empty()) {
    text = &addText(n, "Label", label, {0.f, size.y / 2.f - 4.f}, {size.x - 40.f, size.y - 16.f},
                    50, buttonLabel(style, false), true);
    text->setBestFit(true, 28);
  }
  // High contrast trades the art for a flat, deeper face.
  auto paint = [&face, text, style, art = artExists(art) ? art : std::string()](bool high) {
    paintButtonFace(face, text, style, art, high);
  };
  paint(DisplaySettings::HighContrast());
  n.addComponent<ContrastFollower>(std::move(paint));
  return button;
}

DialogFrame makeDialogFrame(std::string name, engine::Vec2 panel_size, std::string_view title,
                            bool close_button) {
  // The frame owns the tree through root; panel and close are plain pointers into it, and close
  // stays null when no close button is wanted.
  DialogFrame frame;
  frame.root = std::make_unique<engine::Node>(std::move(name));
  engine::Node& root = *frame.root;
  root.rect.stretch();
  root.addComponent<engine::CanvasGroup>();
  auto& anim = root.addComponent<engine::Animator>(dialogAnimator());
  // Dialogs move while a paused game stands still.
  anim.setUnscaledTime(true);

  // Added before the panel, so the shade lies behind it and covers the whole root.
  auto& shade = root.addChild("Shade");
  shade.rect.stretch();
  shade.addComponent<engine::Image>(kShade);

  auto& panel = root.addChild("Panel");
  // Anchored and pivoted at the centre, so the scale animation grows and shrinks the panel around
  // its middle.
  panel.rect.anchorMin = {0.5f, 0.5f};
  panel.rect.anchorMax = {0.5f, 0.5f};
  panel.rect.pivot = {0.5f, 0.5f};
  panel.rect.sizeDelta = panel_size;
  frame.panel = &panel;

  // The frame art is drawn 900x1100 with its title ribbon at y 30..190; the
  // ribbon scales with the panel's height.
  std::string panel_art = artPath("dialog_frame");
  bool framed = artExists(panel_art);
  // 110 is the middle of 30..190 and 160 its height. A panel 880 high gets a centre of 88 and a
  // height of 128, so the ribbon spans 24..152. Without the art, a flat band fills 0..140.
  float ribbon_y = framed ? 110.f * panel_size.y / 1100.f : 70.f;
  float ribbon_h = framed ? 160.f * panel_size.y / 1100.f : 140.f;
  if (framed) {
    panel.addComponent<engine::Image>(panel_art);
  } else {
    panel.addComponent<engine::Image>(kPaper);
  }
  // Once the dialog stands still, the frame up to the panel's picture is held
  // and copied whole; what lies on the panel is drawn live.
  panel.addComponent<engine::Backdrop>();
  auto& band = place(panel, "Header", {0.f, ribbon_y}, {panel_size.x, ribbon_h});
  if (!framed) {
    band.addComponent<engine::Image>(kHeader);
  }
  // Dialog::SetTitle finds this node by the name "Title"; a "Message" node is not made here and
  // has to be added by whoever fills the panel. The 300 taken off the width leaves 150 on each
  // side, clear of the close button, which reaches 110 into the panel.
  auto& t = addText(band, "Title", title, {0.f, ribbon_h / 2.f - 4.f},
                    {panel_size.x - 300.f, ribbon_h - 24.f}, 62, kWhite, true);
  t.setBestFit(true, 30);

  if (close_button) {
    // Close sits on the frame's left corner: the far end for a reader of
    // right-to-left text, where the title starts.
    auto& close = place(panel, "Close", {-panel_size.x / 2.f + 50.f, 40.f}, {120.f, 120.f});
    std::string close_art = artPath("icon_close");
    if (artExists(close_art)) {
      auto& img = close.addComponent<engine::Image>(
          contrastArt(close_art, DisplaySettings::HighContrast()));
      followContrastArt(close, img);
    } else {
      close.addComponent<engine::Image>(kRed);
      addText(close, "Label", "×", {0.f, 56.f}, {120.f, 120.f}, 72, kWhite, true);
    }
    frame.close = &close.addComponent<engine::Button>();
    frame.close->setLabel("بستن");
  }
  return frame;
}

void wireClose(DialogFrame& frame, Dialog& dialog) {
  // A frame without a close button is accepted and left alone. The listener keeps a plain pointer,
  // so the dialog must live as long as the button, as it does when it is a component of the
  // frame's root.
  if (frame.close) {
    Dialog* d = &dialog;
    frame.close->addListener([d] { d->OnCloseButton(); });
  }
}

}  // namespace quillo::look
