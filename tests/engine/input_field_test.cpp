/*
 * Types into a text field through the app's input and checks what it stores, shows and reports.
 * The fixture builds a field with a text and a placeholder, plus a button elsewhere to tap away
 * to, and records both kinds of listener calls in vectors. A test first taps the field to focus
 * it, then sends text or keys, with one frame after each. The stored text stays in logical order,
 * while the shown text goes through the display transform or is masked.
 */
#include "engine/ui/input_field.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "text/shaper.hpp"
#include "ui_fixture.hpp"

using enginetest::box;
using enginetest::UiTest;

namespace {

// SDL's key codes for these keys are their ASCII control characters.
constexpr int kBackspace = '\b';
constexpr int kReturn = '\r';

}  // namespace

// One focusable field per test, with its change and end-of-edit calls kept in the order they came.
class InputFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    load([this](engine::Node& r) {
      auto& n = box(r, "Name", {100, 100, 800, 120});
      auto& text = box(n, "Text", {0, 0, 800, 120}).addComponent<engine::Text>();
      auto& hint = box(n, "Hint", {0, 0, 800, 120}).addComponent<engine::Text>("name");
      field_ = &n.addComponent<engine::InputField>(text, &hint);
      field_->addValueChangedListener([this](const std::string& s) { changes_.push_back(s); });
      field_->addEndEditListener([this](const std::string& s) { ended_.push_back(s); });
      box(r, "Elsewhere", {100, 1000, 300, 100}).addComponent<engine::Button>();
    });
    // The transform affects only what is shown. The tests compare text() with the typed string and
    // the Text component with the transformed one.
    field_->setDisplayTransform(
        [](const std::string& s) { return quillo::text::persianDisplayFix(s); });
  }
  // Press and release go in together and one frame handles both, so focus has changed by the time
  // this returns.
  void tap(engine::Vec2 at) {
    app_->input().pointerDown(at);
    app_->input().pointerUp(at);
    frames(1);
  }
  void type(const std::string& s) {
    app_->input().text(s);
    frames(1);
  }
  void key(int k) {
    app_->input().key(k);
    frames(1);
  }
  engine::Text& shown() { return *field_->textComponent; }

  engine::InputField* field_ = nullptr;
  std::vector<std::string> changes_;
  std::vector<std::string> ended_;
};

TEST_F(InputFieldTest, TypesPersianKeepingLogicalTextAndShowingItShaped) {
  type("سلام");
  EXPECT_EQ(field_->text(), "") << "typing before focus is ignored";
  tap({300, 150});
  ASSERT_TRUE(field_->focused());
  type("سلا");
  type("م");
  EXPECT_EQ(field_->text(), "سلام");
  EXPECT_EQ(shown().text(), quillo::text::persianDisplayFix("سلام"));
  EXPECT_EQ(shown().logicalText(), "سلام");
  EXPECT_FALSE(field_->placeholder->node().activeSelf());
  key(kBackspace);
  EXPECT_EQ(field_->text(), "سلا") << "backspace removes one letter, not one byte";
  // There are three entries and not four, since the text typed before the focus changed nothing
  // and was not reported.
  EXPECT_EQ(changes_, (std::vector<std::string>{"سلا", "سلام", "سلا"}));
  key(kReturn);
  EXPECT_FALSE(field_->focused());
  EXPECT_EQ(ended_, (std::vector<std::string>{"سلا"}));
}

// The limit counts letters, not bytes: "abc" with one Persian letter is 4 letters but 5 bytes.
// Input that is too long is cut to what fits instead of being refused, and setText() is held to
// the same limit.
TEST_F(InputFieldTest, KeepsToTheCharacterLimit) {
  field_->characterLimit = 4;
  tap({300, 150});
  type("abcdef");
  EXPECT_EQ(field_->text(), "abcd");
  key(kBackspace);
  type("یکدو");
  EXPECT_EQ(field_->text(), "abcی");
  field_->setText("longer text");
  EXPECT_EQ(field_->text(), "long");
}

TEST_F(InputFieldTest, TapElsewhereEndsEditingAndEmptyShowsThePlaceholder) {
  tap({300, 150});
  type("a");
  key(kBackspace);
  EXPECT_TRUE(field_->placeholder->node().activeSelf());
  // This lands on the Elsewhere button, which spans y 1000 to 1100, so focus is lost by a tap on
  // another control.
  tap({200, 1050});
  EXPECT_FALSE(field_->focused());
  EXPECT_EQ(ended_.size(), 1u);
  EXPECT_EQ(field_->label(), "name") << "an empty field is labelled by its placeholder";
}

TEST_F(InputFieldTest, ControlCharactersAreDropped) {
  tap({300, 150});
  // The six bytes are a, tab, b, newline, c and delete. Delete is 0x7f, above the printable ASCII
  // range, so a check for codes below the space alone would let it through.
  type(std::string("a\tb\nc\x7f", 6));
  EXPECT_EQ(field_->text(), "abc");
}

TEST_F(InputFieldTest, AMaskedFieldShowsAndLabelsOnlyDots) {
  field_->masked = true;
  tap({300, 150});
  type("رمز1x");
  EXPECT_EQ(field_->text(), "رمز1x") << "the owner still reads what was typed";
  // Five dots for three Persian letters, a digit and a Latin letter, which take 8 bytes in UTF-8.
  const std::string dots = "\u2022\u2022\u2022\u2022\u2022";
  EXPECT_EQ(shown().text(), dots) << "one dot per letter, not per byte";
  EXPECT_EQ(shown().logicalText(), dots) << "the typed text is not kept in the shown text";
  EXPECT_EQ(field_->label(), dots) << "nor in the label the driver reads";
}
