#include "engine/ui/text.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display_options.hpp"
#include "engine/render/resources.hpp"
#include "engine/ui/utf8.hpp"
#include "support/font_check.hpp"
#include "text/shaper.hpp"
#include "ui_fixture.hpp"

using enginetest::box;
using enginetest::UiTest;

namespace {

constexpr int kSize = 40;

// Width of the text in the default font at kSize, in canvas units.
float measure(engine::Resources& res, const std::string& s) {
  // The font is dereferenced below, so the default font has to be loadable wherever this helper is
  // used.
  engine::Font* f = res.font(engine::Resources::kDefaultFont, kSize);
  float w = 0.f;
  // Adds up advances per code point, not per byte, so Persian text is measured letter by letter.
  for (char32_t cp : engine::utf8::decode(s)) {
    w += static_cast<float>(res.advance(*f, cp));
  }
  return w;
}

// Turns the line starts into text such as 0,4,8, so a failed comparison prints both lists
// readably. An empty list gives an empty string.
std::string join(const std::vector<int>& v) {
  std::string out;
  for (int x : v) {
    out += (out.empty() ? "" : ",") + std::to_string(x);
  }
  return out;
}

}  // namespace

TEST_F(UiTest, TextWrapsAndReportsLineStarts) {
  QUILLO_REQUIRE_FONT();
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
  QUILLO_REQUIRE_FONT();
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
  // With a single argument the logical text is replaced too, so the earlier Persian string must
  // not linger.
  text->setText("plain");
  EXPECT_EQ(text->logicalText(), "plain");
}

TEST_F(UiTest, TextBestFitShrinksUntilTheTextFits) {
  QUILLO_REQUIRE_FONT();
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
  QUILLO_REQUIRE_FONT();
  engine::Text* text = nullptr;
  load([&](engine::Node& r) {
    text = &box(r, "T", {0, 0, 100, 500}).addComponent<engine::Text>("aaa bbb ccc", kSize);
    text->setFont("fonts/NoSuchFont.ttf");
  });
  text->forceLayout();
  EXPECT_GT(text->lineCount(), 1) << "measured with the default font";
}

namespace {

using enginetest::RenderTest;

// Bounding box of the pixels brighter than the background, or an empty rect.
engine::Rect ink(const std::vector<std::uint8_t>& px, int w, int h, engine::Rect area) {
  // Starts inverted, so the first bright pixel sets all four edges, and x1 still at -1 means none
  // was found.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.h); ++y) {
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.w); ++x) {
      if (px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4] > 100) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) {
    return {};
  }
  // Both edges are inclusive, hence the + 1: a single bright pixel gives a 1 by 1 rect.
  return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
          static_cast<float>(y1 - y0 + 1)};
}

}  // namespace

TEST_F(RenderTest, TextDrawsWrappedPersianInsideItsRectByAlignment) {
  QUILLO_REQUIRE_FONT();
  const std::string logical = "این یک متن فارسی است که باید در چند خط شکسته شود";
  struct Case {
    const char* what;
    engine::Text::HAlign align;
  };
  const Case cases[] = {{"right", engine::Text::HAlign::Right},
                        {"left", engine::Text::HAlign::Left},
                        {"centre", engine::Text::HAlign::Center}};
  for (const auto& c : cases) {
    engine::Text* text = nullptr;
    const engine::Rect area{140, 300, 800, 400};
    load([&](engine::Node& r) {
      text = &box(r, "T", area).addComponent<engine::Text>("", 64);
      text->setText(quillo::text::persianDisplayFix(logical), logical);
      text->hAlign = c.align;
      text->vAlign = engine::Text::VAlign::Top;
    });
    frames(1);
    ASSERT_GE(text->lineCount(), 2) << c.what;
    grab();
    engine::Rect all = ink(pixels_, width_, height_, {0, 0, 1080, 1920});
    ASSERT_GT(all.w, 0.f) << c.what << ": nothing drawn";
    EXPECT_GE(all.x, area.x - 2) << c.what;
    EXPECT_LE(all.x + all.w, area.x + area.w + 2) << c.what;
    EXPECT_GE(all.y, area.y) << c.what;
    EXPECT_LE(all.y + all.h, area.y + text->preferredHeight() + 2) << c.what;
    if (c.align == engine::Text::HAlign::Right) {
      EXPECT_GT(all.x + all.w, area.x + area.w - 10) << "flush right";
    } else if (c.align == engine::Text::HAlign::Left) {
      EXPECT_LT(all.x, area.x + 10) << "flush left";
    }
    app_->saveScreenshot(::testing::TempDir() + "quillo_text_" + c.what + ".png");
  }
}

TEST_F(RenderTest, TextPutsADiacriticOverItsOwnLetter) {
  QUILLO_REQUIRE_FONT();
  const std::string shaped = quillo::text::persianDisplayFix("بَ");
  const std::u32string cps = engine::utf8::decode(shaped);
  ASSERT_EQ(cps.size(), 2u);
  ASSERT_EQ(cps[1], U'\u064E') << "the mark follows its letter";
  load([&](engine::Node& r) {
    auto& t = box(r, "T", {100, 100, 800, 200}).addComponent<engine::Text>(shaped, 120);
    t.hAlign = engine::Text::HAlign::Left;
  });
  frames(1);
  grab();
  engine::Font* f = app_->resources().font(engine::Resources::kDefaultFont, 120);
  ASSERT_NE(f, nullptr);
  float letter_right = 100.f + static_cast<float>(app_->resources().advance(*f, cps[0]));
  engine::Rect drawn = ink(pixels_, width_, height_, {0, 0, 1080, 400});
  ASSERT_GT(drawn.w, 0.f);
  EXPECT_LE(drawn.x + drawn.w, letter_right + 2.f) << "the mark does not hang past its letter";
}

TEST_F(RenderTest, TextTurnsWithItsNode) {
  QUILLO_REQUIRE_FONT();
  load([&](engine::Node& r) {
    auto& n = box(r, "T", {340, 760, 400, 400});
    n.rect.rotation = 90.f;
    n.addComponent<engine::Text>("HHHHHHHH", 60);
  });
  frames(1);
  grab();
  engine::Rect drawn = ink(pixels_, width_, height_, {0, 0, 1080, 1920});
  ASSERT_GT(drawn.w, 0.f);
  EXPECT_GT(drawn.h, 2.f * drawn.w) << "a line turned upright is tall and narrow";
  // Turned about its top-left pivot, the node's centre lands at (140, 960).
  EXPECT_NEAR(drawn.x + drawn.w * 0.5f, 140.f, 30.f) << "centred on the node";
  EXPECT_NEAR(drawn.y + drawn.h * 0.5f, 960.f, 30.f);
}

TEST_F(RenderTest, ScalingTextDrawsFromAFewFontSizes) {
  engine::Node* node = nullptr;
  load([&](engine::Node& r) {
    node = &box(r, "T", {140, 800, 800, 200});
    node->addComponent<engine::Text>("HHHH", 80);
  });
  engine::Resources& res = app_->resources();
  frames(1);
  grab();
  float full = ink(pixels_, width_, height_, {0, 0, 1080, 1920}).w;
  // Taken after a full-size frame, so that size is already counted. The text uses a single letter,
  // so each new texture stands for a new size.
  std::size_t glyphs_before = res.glyphTextureCount();
  // A pop-in from half size to full over 30 frames.
  for (int i = 0; i <= 30; ++i) {
    // Runs through 31 scales from 0.5 to 1, each of which could ask for its own font size.
    float s = 0.5f + 0.5f * static_cast<float>(i) / 30.f;
    node->rect.localScale = {s, s};
    frames(1);
  }
  EXPECT_LE(res.glyphTextureCount() - glyphs_before, 10u)
      << "a handful of sizes, not one per frame";
  node->rect.localScale = {0.5f, 0.5f};
  frames(1);
  grab();
  // Reusing nearby sizes must not show: at half scale the ink is still half as wide, within 4
  // pixels.
  EXPECT_NEAR(ink(pixels_, width_, height_, {0, 0, 1080, 1920}).w, full * 0.5f, 4.f);
}

// The player's text size lifts a text only as far as its rect holds it.
TEST_F(UiTest, TextSizeScaleGrowsOnlyWithinTheRect) {
  QUILLO_REQUIRE_FONT();
  engine::Resources& res = app_->resources();
  ASSERT_NE(res.font(engine::Resources::kDefaultFont, kSize), nullptr) << "font missing";
  struct Case {
    const char* what;
    float width;
    float height;
    bool best_fit;
    int expected;  // -1: part way up; -2: below kSize; -3: at most a pixel up
  };
  const float word = measure(res, "word");
  const Case cases[] = {
      {"room to spare: the full scale", word * 3.f, 200.f, false, 56},
      {"no room: stays near its own size", word, 200.f, false, -3},
      {"some room: grows part way", word * 1.2f, 200.f, false, -1},
      {"best fit in a tight rect still shrinks", word * 0.6f, 200.f, true, -2},
  };
  for (const Case& c : cases) {
    engine::DisplayOptions::textScale = 1.4f;
    engine::Text* text = nullptr;
    load([&](engine::Node& r) {
      text = &box(r, "T", {0.f, 0.f, c.width, c.height}).addComponent<engine::Text>("word", kSize);
    });
    engine::Text& t = *text;
    t.setWrap(false);
    t.setBestFit(c.best_fit, 10);
    t.forceLayout();
    const int used = t.usedFontSize();
    if (c.expected == -1) {
      EXPECT_GT(used, kSize) << c.what;
      EXPECT_LT(used, 56) << c.what;
    } else if (c.expected == -2) {
      EXPECT_LT(used, kSize) << c.what;
    } else if (c.expected == -3) {
      EXPECT_GE(used, kSize) << c.what;
      EXPECT_LE(used, kSize + 1) << c.what;
    } else {
      EXPECT_EQ(used, c.expected) << c.what;
    }
    EXPECT_LE(t.preferredWidth(), c.width + 1.f) << c.what << ": never wider than its rect";
    engine::DisplayOptions::textScale = 1.f;
    t.forceLayout();
    EXPECT_EQ(t.usedFontSize(), c.best_fit ? used : kSize) << c.what << ": back at normal";
  }
}

// Glyphs are made in the few inks a game uses (a tinted copy is slow in the
// software renderer); a colour that changes every frame falls back to tinting
// after a bounded number of inks, and both paths draw the exact ink.
TEST_F(RenderTest, TextInksAreExactAndTheirPicturesBounded) {
  QUILLO_REQUIRE_FONT();
  engine::Text* text = nullptr;
  load([&](engine::Node& r) {
    text = &box(r, "T", {140, 800, 800, 200}).addComponent<engine::Text>("HHHH", 80);
  });
  engine::Resources& res = app_->resources();
  frames(1);
  const std::size_t glyphs_before = res.glyphTextureCount();
  constexpr int kInks = 40;
  for (int i = 0; i < kInks; ++i) {
    const engine::Color ink{static_cast<unsigned char>(40 + i * 5),
                            static_cast<unsigned char>(200 - i * 3),
                            static_cast<unsigned char>(90 + i), 255};
    text->color = ink;
    frames(1);
    grab();
    int exact = 0;
    for (int y = 800; y < 1000; ++y) {
      for (int x = 140; x < 940; ++x) {
        exact += pixel(x, y) == ink ? 1 : 0;
      }
    }
    EXPECT_GT(exact, 200) << "ink " << i << " is not drawn exactly";
  }
  EXPECT_LE(res.glyphTextureCount() - glyphs_before, engine::Resources::kInksPerFont + 1)
      << "one picture of the letter per kept ink, and the white one to tint";
}
