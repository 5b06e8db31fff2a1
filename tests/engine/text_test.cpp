#include "engine/ui/text.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/resources.hpp"
#include "engine/ui/utf8.hpp"
#include "text/shaper.hpp"
#include "ui_fixture.hpp"

using enginetest::box;
using enginetest::UiTest;

namespace {

constexpr int kSize = 40;

// Width of the text in the default font at kSize, in canvas units.
float measure(engine::Resources& res, const std::string& s) {
  engine::Font* f = res.font(engine::Resources::kDefaultFont, kSize);
  float w = 0.f;
  for (char32_t cp : engine::utf8::decode(s)) {
    w += static_cast<float>(res.advance(*f, cp));
  }
  return w;
}

std::string join(const std::vector<int>& v) {
  std::string out;
  for (int x : v) {
    out += (out.empty() ? "" : ",") + std::to_string(x);
  }
  return out;
}

}  // namespace

TEST_F(UiTest, TextWrapsAndReportsLineStarts) {
  engine::Resources& res = app_->resources();
  ASSERT_NE(res.font(engine::Resources::kDefaultFont, kSize), nullptr) << "font missing";
  const std::string fa = quillo::text::persianDisplayFix("سلام دوست من");
  // The shaped words keep their spaces, so the visual line "من دوست سلام"
  // (in presentation forms) splits after its first two words.
  const std::string fa_two = engine::utf8::substr(fa, 0, 8);

  struct Case {
    const char* what;
    std::string text;
    float width;
    bool wrap;
    std::vector<int> starts;
  };
  const Case cases[] = {
      {"fits on one line", "aaa bbb", measure(res, "aaa bbb") + 1.f, true, {0}},
      {"wraps at the last space that fits",
       "aaa bbb ccc",
       measure(res, "aaa bbb") + 1.f,
       true,
       {0, 8}},
      {"several wraps", "aa bb cc dd", measure(res, "aa bb") + 1.f, true, {0, 6}},
      {"a line feed always breaks", "ab\ncd", 1000.f, true, {0, 3}},
      {"empty lines count", "a\n\nb", 1000.f, true, {0, 2, 3}},
      {"a word wider than the rect is cut", "abcdefgh", measure(res, "abcd") + 1.f, true, {0, 4}},
      {"an overflowing space ends its line", "aaa bbb", measure(res, "aaa") + 0.5f, true, {0, 4}},
      {"no wrap keeps one line", "aaa bbb ccc", 10.f, false, {0}},
      {"empty text has one line", "", 100.f, true, {0}},
      {"persian counts code points", fa, measure(res, fa_two) + 1.f, true, {0, 8}},
  };
  for (const auto& c : cases) {
    engine::Text* text = nullptr;
    load([&](engine::Node& r) {
      text = &box(r, "T", {0, 0, c.width, 1000}).addComponent<engine::Text>(c.text, kSize);
      text->setWrap(c.wrap);
    });
    text->forceLayout();
    EXPECT_EQ(join(text->lineStartIndexes()), join(c.starts)) << c.what;
  }
}

TEST_F(UiTest, TextLaysOutAgainWhenTheRectWidthChanges) {
  engine::Text* text = nullptr;
  engine::Node* node = nullptr;
  load([&](engine::Node& r) {
    node = &box(r, "T", {0, 0, 2000, 200});
    text = &node->addComponent<engine::Text>("aaa bbb ccc", kSize);
  });
  frames(1);
  EXPECT_EQ(text->lineCount(), 1);
  node->rect.sizeDelta.x = measure(app_->resources(), "aaa") + 1.f;
  frames(1);
  EXPECT_EQ(join(text->lineStartIndexes()), "0,4,8");
  EXPECT_GT(text->preferredHeight(), 2.5f * text->lineHeight());
}

TEST_F(UiTest, TextLogicalTextIsKeptBesideTheShapedOne) {
  engine::Text* text = nullptr;
  load([&](engine::Node& r) {
    text = &box(r, "T", {0, 0, 500, 100}).addComponent<engine::Text>();
  });
  const std::string logical = "بازی";
  text->setText(quillo::text::persianDisplayFix(logical), logical);
  EXPECT_EQ(text->logicalText(), logical);
  EXPECT_NE(text->text(), logical);
  text->setText("plain");
  EXPECT_EQ(text->logicalText(), "plain");
}

TEST_F(UiTest, TextBestFitShrinksUntilTheTextFits) {
  engine::Text* text = nullptr;
  float one_line = measure(app_->resources(), "a few words here");
  load([&](engine::Node& r) {
    // Half the width and one line of height: only a smaller size fits.
    text = &box(r, "T", {0, 0, one_line * 0.6f, 70})
                .addComponent<engine::Text>("a few words here", kSize);
    text->setBestFit(true, 8);
  });
  text->forceLayout();
  EXPECT_LT(text->usedFontSize(), kSize);
  EXPECT_GE(text->usedFontSize(), 8);
  EXPECT_LE(text->preferredHeight(), 70.f);
}

TEST_F(UiTest, TextWithMissingFontFallsBackToTheDefault) {
  engine::Text* text = nullptr;
  load([&](engine::Node& r) {
    text = &box(r, "T", {0, 0, 100, 500}).addComponent<engine::Text>("aaa bbb ccc", kSize);
    text->setFont("fonts/NoSuchFont.ttf");
  });
  text->forceLayout();
  EXPECT_GT(text->lineCount(), 1) << "measured with the default font";
}
