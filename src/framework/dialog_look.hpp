#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/geometry.hpp"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace quillo {

class Dialog;

// Draw order of the dialogs (over the scene) and of the screen fader (over all).
inline constexpr int kDialogSortingOrder = 100;
inline constexpr int kFaderSortingOrder = 1000;

// The game's colours and the shared look of its dialogs and buttons.
namespace look {

inline constexpr engine::Color kInk{52, 36, 92, 255};
inline constexpr engine::Color kWhite{255, 255, 255, 255};
inline constexpr engine::Color kPaper{253, 247, 236, 255};
inline constexpr engine::Color kShade{18, 10, 40, 170};
inline constexpr engine::Color kHeader{108, 72, 196, 255};
inline constexpr engine::Color kGreen{62, 170, 96, 255};
inline constexpr engine::Color kRed{214, 82, 82, 255};
inline constexpr engine::Color kBlue{64, 132, 220, 255};
inline constexpr engine::Color kGold{245, 176, 46, 255};
inline constexpr engine::Color kGrey{150, 144, 168, 255};

enum class ButtonStyle { Primary, Secondary, Danger, Accent };

// A button's face as drawn without art, and in high contrast always: deep
// enough for its label to read at AA.
engine::Color buttonFace(ButtonStyle style, bool high_contrast);
// The label drawn on that face: white, but dark ink on the bright orange art.
engine::Color buttonLabel(ButtonStyle style, bool high_contrast);
// A sliding switch's pill, on and off, under its white knob.
engine::Color switchFace(bool on, bool high_contrast);
inline constexpr engine::Color kSwitchKnob = kWhite;

// The art of the normal look (button_*), as a name under assets/art.
const char* buttonArt(ButtonStyle style);

// Places a child centred at `center`, measured from the parent's top-centre
// (x to the right, y down), with the given size.
engine::Node& place(engine::Node& parent, std::string name, engine::Vec2 center, engine::Vec2 size);

// Adds a text element showing logical Persian text.
engine::Text& addText(engine::Node& parent, std::string name, std::string_view logical,
                      engine::Vec2 center, engine::Vec2 size, int font_size,
                      engine::Color color = kInk, bool bold = false, bool wrap = false);

// The same with a soft dark copy behind, for text over a busy picture.
engine::Text& addShadowedText(engine::Node& parent, std::string name, std::string_view logical,
                              engine::Vec2 center, engine::Vec2 size, int font_size,
                              engine::Color color, bool bold);

// Adds a rounded button with a Persian label; clicks run on_click. The art is
// drawn 3:1, so sizes of that shape keep its round ends.
engine::Button& addButton(engine::Node& parent, std::string name, std::string_view label,
                          engine::Vec2 center, engine::Vec2 size, ButtonStyle style,
                          std::function<void()> on_click);

// Gives a button made by addButton a flat grey face while it takes no taps,
// so a control that is off looks off in both looks; its own face returns
// when it is on again.
void greyWhenOff(engine::Button& button, ButtonStyle style);

// Adds a round picture button from the art set (icon_*), labelled for the driver.
engine::Button& addIconButton(engine::Node& parent, std::string name, std::string_view icon,
                              std::string_view label, engine::Vec2 center, float size,
                              std::function<void()> on_click);

// Adds a picture (an SVG under assets/art) or, while it is missing, a plain
// rect of the colour.
engine::Image& addPicture(engine::Node& parent, std::string name, std::string sprite,
                          engine::Vec2 center, engine::Vec2 size, engine::Color color = kWhite);

// The object of a dialog: a full-screen root (stretched over the canvas) with
// a CanvasGroup and the dialog animator, a shade that stops taps reaching the
// scene, and a centred panel with a title band and a close button.
struct DialogFrame {
  std::unique_ptr<engine::Node> root;
  engine::Node* panel = nullptr;
  engine::Button* close = nullptr;
};
DialogFrame makeDialogFrame(std::string name, engine::Vec2 panel_size, std::string_view title,
                            bool close_button = true);

// Makes the frame's close button close the dialog.
void wireClose(DialogFrame& frame, Dialog& dialog);

// Sprite paths of the art set.
std::string artPath(std::string_view name);
// The high-contrast copy of an art sprite (art/<name>_hc.svg) when the
// switch is on and the copy exists; otherwise the sprite itself.
std::string contrastArt(const std::string& sprite, bool high_contrast);
// Keeps a picture on the copy of its art for the look, whatever art the
// game has put on it since (a toggle's on and off pictures).
void followContrastArt(engine::Node& node, engine::Image& image);

}  // namespace look
}  // namespace quillo
