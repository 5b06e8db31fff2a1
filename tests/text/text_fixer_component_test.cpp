#include "text/text_fixer_component.hpp"

#include <memory>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "support/font_check.hpp"
#include "text/shaper.hpp"
#include "text/text_fixer.hpp"
#include "text/utf8.hpp"

namespace quillo::text {
namespace {

constexpr const char* kThreeLines = "سلام\nامروز یک روز خوب و آفتابی برای بازی است\nخداحافظ";

class TextFixerComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AppConfig cfg;
    cfg.video = false;
    app_ = std::make_unique<engine::App>(cfg);
    app_->resources().setAssetDir(std::getenv("QUILLO_ASSET_DIR"));
  }
  // Builds a scene with one 420-wide text element.
  void open(bool fix_on_enable) {
    app_->scenes().registerScene(3, "Scene", [this, fix_on_enable](engine::Scene& s) {
      auto& n = s.root().addChild("Label");
      n.rect.sizeDelta = {420.f, 600.f};
      text_ = &n.addComponent<engine::Text>("", 44);
      fixer_ = &n.addComponent<TextFixer>();
      fixer_->EnterText = kThreeLines;
      fixer_->fixOnEnable = fix_on_enable;
    });
    app_->scenes().loadScene(3);
    app_->scenes().processPendingLoads();
  }
  std::unique_ptr<engine::App> app_;
  engine::Text* text_ = nullptr;
  TextFixer* fixer_ = nullptr;
};

TEST_F(TextFixerComponentTest, FixesByItselfWhenEnabledIfAskedTo) {
  QUILLO_REQUIRE_FONT();
  open(true);
  auto lines = splitLines(text_->text());
  ASSERT_GE(lines.size(), 4u) << "the long middle line wraps";
  EXPECT_EQ(lines.front(), persianDisplayFix("سلام"));
  EXPECT_EQ(lines.back(), persianDisplayFix("خداحافظ"));
  EXPECT_EQ(text_->logicalText(), kThreeLines);
  // Reading order inside the wrapped line: its first part starts with "امروز",
  // which is shaped at the right end of the first wrapped line.
  std::u32string first_wrapped = toCodePoints(lines[1]);
  std::u32string amruz = toCodePoints(persianDisplayFix("امروز"));
  ASSERT_GE(first_wrapped.size(), amruz.size());
  EXPECT_EQ(first_wrapped.substr(first_wrapped.size() - amruz.size()), amruz);
}

TEST_F(TextFixerComponentTest, WaitsForStartFixOtherwise) {
  QUILLO_REQUIRE_FONT();
  open(false);
  EXPECT_TRUE(text_->text().empty());
  fixer_->StartFix();
  EXPECT_GE(splitLines(text_->text()).size(), 4u);
}

TEST(TextFontFixerComponent, MovesOnlyForLettersInItsTable) {
  engine::AppConfig cfg;
  cfg.video = false;
  engine::App app(cfg);
  engine::Node node("Tile");
  node.rect.anchoredPosition = {1.f, 2.f};
  auto& fixer = node.addComponent<TextFontFixerComponent>(
      TextFontFixer({U'ی', U'گ'}, {engine::Vec2{0.f, -6.f}, engine::Vec2{0.f, 4.f}}));
  EXPECT_FALSE(fixer.FixTextFont(U'ب'));
  EXPECT_EQ(node.rect.anchoredPosition, (engine::Vec2{1.f, 2.f}));
  EXPECT_TRUE(fixer.FixTextFont(U'ي')) << "the Arabic yeh counts as the Persian one";
  // The table position replaces the old one and is not added to it: (1, 2) becomes (0, -6), not
  // (1, -4).
  EXPECT_EQ(node.rect.anchoredPosition, (engine::Vec2{0.f, -6.f}));
}

}  // namespace
}  // namespace quillo::text
