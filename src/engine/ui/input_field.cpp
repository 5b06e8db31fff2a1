/*
 * Edits one line of text held in text_ and mirrors it into the Text components it drives. While
 * focused, update gathers the frame's Backspace and typed text into a copy and hands it to
 * setText, which cleans it, cuts it to the limit, refreshes the display and tells the change
 * listeners. Every way of losing focus ends in unfocus, which stops text input and then calls the
 * end-edit listeners. The public fields take effect on the display only at the next refresh.
 */
#include "engine/ui/input_field.hpp"

#include <cmath>

#include <SDL_keycode.h>

#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/node.hpp"
#include "engine/render/draw.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/utf8.hpp"

namespace engine {
namespace {

// The caret blinks with this half period.
constexpr double kBlinkSec = 0.5;

// Hebrew and Arabic blocks, with their presentation forms.
bool isRightToLeft(char32_t cp) {
  return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFEFC);
}

bool isLeftToRight(char32_t cp) {
  return (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z') || (cp >= 0x00C0 && cp < 0x0590);
}

// Keeps what a player can type into one line: no control characters.
std::string printable(std::string_view typed) {
  // Drops code points rather than bytes, so a pasted "a", tab, "b", newline becomes "ab" and
  // multi-byte letters stay whole.
  std::string out;
  for (std::size_t i = 0; i < typed.size();) {
    char32_t cp = utf8::next(typed, i);
    if (cp >= 0x20 && cp != 0x7F) {
      utf8::append(out, cp);
    }
  }
  return out;
}

// A null hit, as for a press on empty space, is outside.
bool isInside(const Node* hit, const Node& root) {
  for (const Node* n = hit; n; n = n->parent()) {
    if (n == &root) {
      return true;
    }
  }
  return false;
}

}  // namespace

void InputField::setText(std::string logical) {
  std::string before = text_;
  setTextWithoutNotify(std::move(logical));
  // Compares after cleaning and cutting, so typing that leaves the stored text as it was does not
  // notify.
  if (text_ != before) {
    changed();
  }
}

void InputField::setTextWithoutNotify(std::string logical) {
  logical = printable(logical);
  if (characterLimit > 0 && utf8::length(logical) > static_cast<std::size_t>(characterLimit)) {
    logical = utf8::substr(logical, 0, static_cast<std::size_t>(characterLimit));
  }
  text_ = std::move(logical);
  refresh();
}

void InputField::setDisplayTransform(DisplayTransform fn) {
  display_ = std::move(fn);
  refresh();
}

void InputField::setInteractable(bool on) {
  interactable_ = on;
  if (!on) {
    unfocus();
  }
}

bool InputField::effectivelyInteractable() const {
  return interactable_ && CanvasGroup::interactableAt(node());
}

InputField::ListenerId InputField::addValueChangedListener(
    std::function<void(const std::string&)> fn) {
  ListenerId id = next_id_++;
  listeners_.push_back({id, false, std::move(fn)});
  return id;
}

InputField::ListenerId InputField::addEndEditListener(std::function<void(const std::string&)> fn) {
  ListenerId id = next_id_++;
  listeners_.push_back({id, true, std::move(fn)});
  return id;
}

void InputField::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void InputField::changed() {
  // Iterates over a copy, because a listener may add or remove listeners.
  auto snapshot = listeners_;
  for (auto& l : snapshot) {
    if (!l.end_edit) {
      l.fn(text_);
    }
  }
}

void InputField::endEdit() {
  auto snapshot = listeners_;
  for (auto& l : snapshot) {
    if (l.end_edit) {
      l.fn(text_);
    }
  }
}

void InputField::focus() {
  if (focused_ || !effectivelyInteractable()) {
    return;
  }
  focused_ = true;
  if (App* app = App::instance()) {
    app->setTextInputActive(true);
    // The blink counts from here, so the caret is visible as soon as the field gains focus.
    focus_time_ = app->time().unscaledTime;
  }
}

void InputField::unfocus() {
  if (!focused_) {
    return;
  }
  // Cleared before the listeners run, so one that calls unfocus again returns at once instead of
  // ending the edit twice.
  focused_ = false;
  if (App* app = App::instance()) {
    app->setTextInputActive(false);
  }
  endEdit();
}

void InputField::awake() {
  refresh();
}

std::string InputField::maskedText() const {
  std::string dots;
  for (std::size_t i = utf8::length(text_); i > 0; --i) {
    dots += "\u2022";
  }
  return dots;
}

void InputField::refresh() {
  if (textComponent) {
    if (masked) {
      std::string dots = maskedText();
      // The dots also go in as the logical text, so the component never receives the real one.
      textComponent->setText(dots, dots);
    } else {
      textComponent->setText(display_ ? display_(text_) : text_, text_);
    }
  }
  if (placeholder) {
    bool show = text_.empty();
    if (placeholder->node().activeSelf() != show) {
      placeholder->node().setActive(show);
    }
  }
}

void InputField::update() {
  if (!focused_) {
    return;
  }
  App* app = App::instance();
  if (!app) {
    return;
  }
  // A group above may have turned interaction off since the last frame.
  if (!effectivelyInteractable()) {
    unfocus();
    return;
  }
  const Input& in = app->input();
  // A press on the field or a node below it keeps the focus; any other ends the edit before this
  // frame's keys are read.
  if (in.pointerPressedThisFrame() && !isInside(app->raycast(in.pointerPosition()), node())) {
    unfocus();
    return;
  }
  std::string edited = text_;
  if (in.keyPressed(SDLK_BACKSPACE)) {
    utf8::popBack(edited);
  }
  if (!in.typedText().empty()) {
    std::string typed = printable(in.typedText());
    if (characterLimit > 0) {
      // Backspace has been applied already, so it makes room for a letter typed in the same frame.
      // With limit 10 and 8 code points, 2 more fit. The min keeps the unsigned subtraction from
      // wrapping when the text is longer than a limit lowered later.
      std::size_t room = static_cast<std::size_t>(characterLimit) -
                         std::min(utf8::length(edited), static_cast<std::size_t>(characterLimit));
      typed = utf8::substr(typed, 0, room);
    }
    edited += typed;
  }
  if (edited != text_) {
    setText(std::move(edited));
  }
  // Comes after the typed text is stored, so the end-edit listeners get the letters that arrived
  // in the same frame as Enter.
  if (in.keyPressed(SDLK_RETURN) || in.keyPressed(SDLK_KP_ENTER)) {
    unfocus();
  }
}

void InputField::onDisable() {
  unfocus();
}

bool InputField::caretAtLeft() const {
  // The caret sits after the last strong letter typed: on the left of
  // right-to-left text, on the right of left-to-right text.
  std::u32string cps = utf8::decode(text_);
  // Digits, spaces and punctuation decide nothing and are skipped: "abc 12" is settled by the "c",
  // so the caret goes right. Text without any strong letter counts as left-to-right.
  for (auto it = cps.rbegin(); it != cps.rend(); ++it) {
    if (isRightToLeft(*it)) {
      return true;
    }
    if (isLeftToRight(*it)) {
      return false;
    }
  }
  return false;
}

void InputField::render(RenderContext& ctx, const DrawInfo& /*info*/) const {
  App* app = App::instance();
  if (!focused_ || !ctx.renderer || !textComponent || !app) {
    return;
  }
  // Visible in the first half of each one-second cycle: 0.7 s after focus it is hidden, 1.2 s
  // after it shows again. Unscaled time keeps it independent of the game's time scale.
  double phase = std::fmod(app->time().unscaledTime - focus_time_, 2.0 * kBlinkSec);
  if (phase >= kBlinkSec) {
    return;
  }
  Node& tn = textComponent->node();
  Rect tr = tn.layoutRect();
  float x = 0.f, top = tr.y, h = textComponent->lineHeight();
  if (text_.empty()) {
    // Empty text has no line end to follow, so the caret stands where the alignment would start
    // the text.
    x = textComponent->hAlign == Text::HAlign::Left    ? tr.x
        : textComponent->hAlign == Text::HAlign::Right ? tr.x + tr.w
                                                       : tr.x + tr.w * 0.5f;
    Rect line = textComponent->lineRect(0);
    top = line.y;
  } else {
    Rect line = textComponent->lineRect(textComponent->lineCount() - 1);
    x = caretAtLeft() ? line.x : line.x + line.w;
    top = line.y;
  }
  Color c = draw::withAlpha(caretColor, CanvasGroup::drawAlpha(ctx, *this));
  // The rects are in the text node's space, so its transform is used, not the field's.
  draw::fillRect(ctx, tn.worldTransform(), {x - caretWidth * 0.5f, top, caretWidth, h}, c);
}

bool InputField::raycastTarget() const {
  return CanvasGroup::raycastsAllowedAt(node());
}

bool InputField::onPointerDown(const PointerEvent& /*e*/) {
  return effectivelyInteractable();
}

bool InputField::onPointerClick(const PointerEvent& /*e*/) {
  if (!effectivelyInteractable()) {
    return false;
  }
  focus();
  return true;
}

bool InputField::isClickable() const {
  return isActiveAndEnabled() && effectivelyInteractable() &&
         CanvasGroup::raycastsAllowedAt(node());
}

std::string InputField::label() const {
  if (!text_.empty()) {
    // A masked field gives its dots here too, so the label reveals only the length.
    return masked ? maskedText() : text_;
  }
  return placeholder ? placeholder->logicalText() : std::string{};
}

}  // namespace engine
