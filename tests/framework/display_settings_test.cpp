#include "framework/display_settings.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/display_options.hpp"
#include "engine/ui/button.hpp"
#include "framework/my_button.hpp"
#include "framework_fixture.hpp"
#include "support/font_check.hpp"
#include "support/log_capture.hpp"
#include "support/text_fit.hpp"

namespace {

using quillo::DisplaySettings;
using quillo::TextSize;

class DisplaySettingsTest : public frameworktest::FrameworkTest {
 protected:
  // Both options are static, so a value left here would carry over into later tests in the same
  // process. They are reset last, when no app is left that could set them again.
  void TearDown() override {
    FrameworkTest::TearDown();
    engine::DisplayOptions::textScale = 1.f;
    engine::DisplayOptions::reducedMotion = false;
  }
  // The wait is 24 frames of 1/60 s, so the dialog is up before a test presses or measures
  // anything in it.
  void openSettings() {
    dialogs().ShowDialog(quillo::DialogType::Settings, quillo::DialogShow::REPLACE_CURRENT);
    wait(0.4);
  }
  void closeSettings() {
    dialogs().CloseCurrentDialog();
    wait(0.4);
  }
  // A missing node and a node without a Button both give an empty string, so a wrong path fails
  // the caption comparison instead of crashing.
  std::string label(const std::string& path) {
    engine::Node* n = node(path);
    auto* b = n ? n->getComponent<engine::Button>() : nullptr;
    return b ? b->label() : std::string();
  }
};

TEST_F(DisplaySettingsTest, EachSwitchStoresAtOnceAndSurvivesARestart) {
  struct Row {
    const char* row;
    const char* caption;
    // A getter and not a stored value, because it is read again after the press and after the
    // restart.
    std::function<bool()> value;
  };
  const Row rows[] = {
      {"ContrastRow", "رنگ‌های پرتضاد",
       [] { return DisplaySettings::HighContrast(); }},
      {"LeftHandedRow", "چیدمان چپ‌دست", [] { return DisplaySettings::LeftHanded(); }},
      {"MotionRow", "حرکت کمتر", [] { return DisplaySettings::ReducedMotion(); }},
  };
  start();
  openSettings();
  // Each label joins the row's caption with the word for off or on, so one press is checked in the
  // setting and in what the player reads.
  for (const Row& r : rows) {
    const std::string sw = std::string("SettingsDialog/Panel/") + r.row + "/Switch";
    EXPECT_FALSE(r.value()) << r.row << ": off until chosen";
    EXPECT_EQ(label(sw), std::string(r.caption) + ": خاموش");
    press(sw);
    EXPECT_TRUE(r.value()) << r.row;
    EXPECT_EQ(label(sw), std::string(r.caption) + ": روشن");
  }
  EXPECT_TRUE(engine::DisplayOptions::reducedMotion) << "the engine hears of it at once";
  closeSettings();

  restart();
  // restart() does not touch this static. Without clearing it, the last check would pass even if
  // starting the app loaded nothing.
  engine::DisplayOptions::reducedMotion = false;
  start();
  openSettings();
  for (const Row& r : rows) {
    EXPECT_TRUE(r.value()) << r.row << " kept across a restart";
    EXPECT_EQ(label(std::string("SettingsDialog/Panel/") + r.row + "/Switch"),
              std::string(r.caption) + ": روشن");
  }
  EXPECT_TRUE(engine::DisplayOptions::reducedMotion) << "loaded into the engine on start";
}

// Each press moves one size on, and the third wraps from Largest back to Normal. The list ends on
// Largest, so the check after the restart cannot be met by the default size.
TEST_F(DisplaySettingsTest, TextSizeStepsRoundAndIsKept) {
  start();
  openSettings();
  const std::string sw = "SettingsDialog/Panel/TextSizeRow/Switch";
  struct Step {
    TextSize size;
    float scale;
    const char* shown;
  };
  const Step steps[] = {{TextSize::Large, 1.2f, "بزرگ"},
                        {TextSize::Largest, 1.4f, "بزرگ‌تر"},
                        {TextSize::Normal, 1.f, "معمولی"},
                        {TextSize::Large, 1.2f, "بزرگ"},
                        {TextSize::Largest, 1.4f, "بزرگ‌تر"}};
  EXPECT_EQ(label(sw), "اندازه‌ی نوشته: معمولی");
  for (const Step& s : steps) {
    press(sw);
    EXPECT_EQ(DisplaySettings::GetTextSize(), s.size);
    EXPECT_FLOAT_EQ(engine::DisplayOptions::textScale, s.scale);
    EXPECT_EQ(label(sw), std::string("اندازه‌ی نوشته: ") + s.shown);
    // The Value child shows the size alone, while the button's label also carries the caption.
    auto* value = node(sw + "/Value")->getComponent<engine::Text>();
    EXPECT_EQ(value->logicalText(), s.shown);
  }
  closeSettings();
  restart();
  start();
  EXPECT_EQ(DisplaySettings::GetTextSize(), TextSize::Largest);
  EXPECT_FLOAT_EQ(engine::DisplayOptions::textScale, 1.4f);
}

TEST_F(DisplaySettingsTest, AStoredTextSizeOutOfRangeFallsBackToNormalWithALogLine) {
  // Written straight into the store, past DisplaySettings, and before start() so that it is
  // already there when the app loads its options.
  data_->settings().scrambled().setInt(DisplaySettings::kTextSizeKey, 7);
  testsupport::LogCapture log;
  start();
  EXPECT_EQ(DisplaySettings::GetTextSize(), TextSize::Normal);
  EXPECT_FLOAT_EQ(engine::DisplayOptions::textScale, 1.f);
  EXPECT_TRUE(log.contains("text size 7"));
}

// Every label of the settings dialog that fits at the normal size still fits
// at the largest, and some grow.
TEST_F(DisplaySettingsTest, SettingsLabelsStillFitAtTheLargestSize) {
  QUILLO_REQUIRE_FONT();
  start();
  openSettings();
  const auto normal = testsupport::textFits(*node("SettingsDialog"));
  closeSettings();
  DisplaySettings::SetTextSize(TextSize::Largest);
  openSettings();
  const auto largest = testsupport::textFits(*node("SettingsDialog"));
  ASSERT_EQ(largest.size(), normal.size());
  int grown = 0;
  for (const auto& [path, fit] : largest) {
    const auto before = normal.find(path);
    ASSERT_NE(before, normal.end()) << path;
    if (before->second.fits) {
      EXPECT_TRUE(fit.fits) << path << " overflows at the largest size";
    }
    grown += fit.used > before->second.used ? 1 : 0;
  }
  EXPECT_GT(grown, 3) << "the larger size shows";
}

}  // namespace
