#include "framework/persian_label.hpp"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/display_options.hpp"
#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "framework_fixture.hpp"
#include "support/font_check.hpp"

namespace {

// Empty text gives an empty list, and a separator at the very end adds no empty piece. Two
// separators in a row do give one between them.
std::vector<std::string> splitOn(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, sep)) {
    out.push_back(piece);
  }
  return out;
}

// Empty pieces are skipped, so doubled spaces do not raise the count.
int words(const std::string& line) {
  int n = 0;
  for (const std::string& w : splitOn(line, ' ')) {
    n += w.empty() ? 0 : 1;
  }
  return n;
}

class PersianLabelTest : public frameworktest::FrameworkTest {};

// Paragraphs of one to twenty words, wrapped in a narrow box: whenever a
// paragraph needs more than one line, its last line holds two words or more.
TEST_F(PersianLabelTest, AWrappedParagraphNeverEndsOnALonelyWord) {
  QUILLO_REQUIRE_FONT();
  engine::Node& n = app_->scenes().persistentRoot().addChild("Text");
  n.rect.sizeDelta = {520.f, 400.f};
  auto& text = n.addComponent<engine::Text>("", 46, engine::Color{0, 0, 0, 255});
  text.setFont("fonts/Vazirmatn-Regular.ttf");
  const std::vector<std::string> pool = {"زرور",   "به",   "بالاترین", "ستاره‌ها",
                                         "نگاه",   "کرد؛", "کتاب",     "جنگل",
                                         "تقریباً", "پر"};
  int wrapped = 0;
  for (int count = 1; count <= 20; ++count) {
    std::string logical;
    for (int i = 0; i < count; ++i) {
      logical += (i ? " " : "") + pool[static_cast<std::size_t>(i * 7 % 10)];
    }
    text.setWrap(true);
    quillo::setPersianText(text, logical);
    EXPECT_EQ(text.logicalText(), logical) << "the logical text is kept";
    const std::vector<std::string> lines = splitOn(text.text(), '\n');
    int total = 0;
    for (const auto& line : lines) {
      total += words(line);
    }
    EXPECT_EQ(total, count) << "no word lost or doubled: " << logical;
    if (lines.size() >= 2) {
      ++wrapped;
      EXPECT_GE(words(lines.back()), 2) << count << " words: " << text.text();
    }
  }
  EXPECT_GT(wrapped, 10) << "the box is narrow enough that most paragraphs wrap";
}

// At every text size the lines are broken where they are drawn: the text never
// wraps a line again when it lays itself out, which would break it in visual
// order and leave the sentence's first word alone on the last line.
TEST_F(PersianLabelTest, LinesBrokenInReadingOrderStayAsBrokenAtEveryTextSize) {
  QUILLO_REQUIRE_FONT();
  engine::Node& n = app_->scenes().persistentRoot().addChild("Text");
  // The question dialog's body: 740 wide, 44 px, grown with the text size.
  n.rect.sizeDelta = {740.f, 340.f};
  auto& text = n.addComponent<engine::Text>("", 44, engine::Color{0, 0, 0, 255});
  text.setFont("fonts/Vazirmatn-Regular.ttf");
  const std::vector<std::string> sentences = {
      "به صفحه‌ی آغاز بازی برمی‌گردید؟",
      "سکه‌ی کافی برای این راهنمایی ندارید. یک ویدیوی کوتاه می‌بینید تا آن را رایگان "
      "بگیرید؟",
      "اگر ویدیو را پیش از پایانش ببندید، جایزه‌ای "
      "نمی‌گیرید.",
  };
  const float saved = engine::DisplayOptions::textScale;
  for (float scale : {1.f, 1.2f, 1.4f}) {
    engine::DisplayOptions::textScale = scale;
    for (const std::string& logical : sentences) {
      SCOPED_TRACE(std::to_string(scale) + ": " + logical);
      text.setWrap(true);
      quillo::setPersianText(text, logical);
      text.forceLayout();
      const std::vector<std::string> lines = splitOn(text.text(), '\n');
      EXPECT_EQ(text.lineCount(), static_cast<int>(lines.size()))
          << "drawn as broken: " << text.text();
      if (lines.size() >= 2) {
        EXPECT_GE(words(lines.back()), 2) << text.text();
      }
    }
  }
  engine::DisplayOptions::textScale = saved;
}

}  // namespace
