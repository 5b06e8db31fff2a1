#include "framework/framework_dialogs.hpp"

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/timer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/contrast_follower.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/my_button.hpp"
#include "framework/promote_controller.hpp"
#include "framework/rating.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "player/game_state.hpp"

namespace quillo {
namespace {

using look::ButtonStyle;

}  // namespace

// ---- Behaviour ----

void PauseDialog::OnContinue() {
  PlayButton();
  Close();
}

// Both status values are set before LoadScene(), so they are in place whenever the new scene reads
// them. The level number is one above currentLevel: a currentLevel of 4 is passed on as 5.
void PauseDialog::OnMenu() {
  SceneStatus::isGameLoadAfterPause = true;
  SceneStatus::curLevelNum = GameState::currentLevel + 1;
  CUtils::LoadScene(kLevelMapScene, true);
  PlayButton();
  Close();
}

// Does not call Close() itself: REPLACE_CURRENT leaves it to the controller to deal with this
// dialog.
void PauseDialog::OnHowToPlay() {
  PlayButton();
  if (DialogController::instance) {
    DialogController::instance->ShowDialog(DialogType::HowtoPlay, DialogShow::REPLACE_CURRENT);
  }
}

void PauseDialog::OnQuit() {
  PlayButton();
  CUtils::QuitApplication();
}

// The base handler runs first, so the question is answered before the rating is opened.
void RateDialog::OnYesClick() {
  YesNoDialog::OnYesClick();
  CUtils::RateGame();
}

void QuitGameDialog::OnYesClick() {
  YesNoDialog::OnYesClick();
  CUtils::QuitApplication();
}

// Tied to enabling rather than to building, so the alert sounds when the dialog is enabled and not
// when its tree is made.
void NetworkError::onEnable() {
  Sound::Effect(Sound::Others::alert);
}

void UpdateDialog::UpdateNow() {
  CafeIntent::OpenAPP(StoreLinkSettings::androidPackageID);
  Close();
}

void UpdateDialog::CloseButton() {
  Sound::Effect(Sound::Others::close);
  Close();
}

// Goes straight to apply() and not through TabChanged(), so the first tab is set up without a
// click sound.
void TabDialog::start() {
  apply();
}

// The index is not checked here. One that matches no page makes apply() unselect them all, which
// leaves the dialog without a visible page.
void TabDialog::TabChanged(int index) {
  PlayButton();
  currentTab = index;
  apply();
}

// A click on the tab already selected does nothing, not even the click sound.
void TabDialog::SetCurrentTab(int index) {
  if (index != currentTab) {
    TabChanged(index);
  }
}

// Walks the pages, not the buttons, and sets every one afresh, so it does not need to know the
// earlier tab. With three pages and currentTab 1, pages 0 and 2 are hidden and page 1 is shown.
void TabDialog::apply() {
  for (int i = 0; i < static_cast<int>(tabContents.size()); ++i) {
    TabVisible(i);
    if (i == currentTab) {
      TabSelected(i);
    } else {
      TabUnselected(i);
    }
  }
}

// A negative index turns into a huge unsigned one and fails both size checks. Pages and buttons
// are checked separately, so a shorter list or a null entry on one side does not stop the other.
void TabDialog::TabSelected(int index) {
  auto i = static_cast<std::size_t>(index);
  if (i < tabContents.size() && tabContents[i]) {
    tabContents[i]->setActive(true);
  }
  if (i < tabButtons.size() && tabButtons[i]) {
    if (auto* img = tabButtons[i]->node().getComponent<engine::Image>()) {
      // Undoes the dimming that TabUnselected() puts on the button.
      img->color = look::kWhite;
    }
  }
}

void TabDialog::TabUnselected(int index) {
  auto i = static_cast<std::size_t>(index);
  if (i < tabContents.size() && tabContents[i]) {
    tabContents[i]->setActive(false);
  }
  if (i < tabButtons.size() && tabButtons[i]) {
    if (auto* img = tabButtons[i]->node().getComponent<engine::Image>()) {
      // Unselected tabs sit back, dimmed.
      img->color = engine::Color{150, 140, 175, 255};
    }
  }
}

// Whether the game is rated is decided now, when scheduling; whether a controller exists is
// decided when the delay has passed, since the one of this moment may be gone by then.
void ShowRateDialog::Show() {
  if (CUtils::IsGameRated()) {
    return;
  }
  engine::Timer::Schedule(*this, kDelaySec, [] {
    if (DialogController::instance) {
      DialogController::instance->ShowDialog(DialogType::RateGame, DialogShow::REPLACE_CURRENT);
    }
  });
}

void ShowPromoteDialog::Show() {
  // Both conditions are tested when the delay has passed, not when Show() is called, so the answer
  // is the one of that later moment.
  engine::Timer::Schedule(*this, kDelaySec, [] {
    if (PromoteController::HasEntry("PopupDialog") && DialogController::instance) {
      DialogController::instance->ShowDialog(DialogType::UserLevel,
                                             DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
    }
  });
}

// ---- Templates ----
namespace {

constexpr float kPanelWidth = 900.f;
// Button sizes in the art's 3:1 shape.
constexpr engine::Vec2 kWide{510.f, 170.f};
// Two of these fit side by side with centres at x = 200 and -200: each covers 20 to 380 on its
// side, which leaves a gap of 40 between them and 70 to the edge of the 900 wide panel.
constexpr engine::Vec2 kHalf{360.f, 120.f};

// A text block of the panel, from the band down.
engine::Text& body(engine::Node& panel, std::string_view logical, float top, float height) {
  auto& t = look::addText(panel, "Message", logical, {0.f, top + height / 2.f},
                          {kPanelWidth - 160.f, height}, 44, look::kInk, false, true);
  t.setLineSpacing(1.25f);
  // What the grown panel cannot hold still shows whole, smaller.
  t.setBestFit(true, 28);
  return t;
}

std::unique_ptr<engine::Node> makePause() {
  auto frame = look::makeDialogFrame("PauseDialog", {kPanelWidth, 1060.f}, "توقف");
  auto& d = frame.root->addComponent<PauseDialog>();
  look::wireClose(frame, d);
  // The handlers capture a plain pointer to the component. It sits on the root of the tree that
  // also holds the buttons, so the buttons do not outlive it in normal use of the dialog.
  PauseDialog* p = &d;
  engine::Node& panel = *frame.panel;
  // The four buttons are 170 high and 190 apart, which leaves gaps of 20. The last one ends at 985
  // in a panel 1060 high, so a fifth needs a taller panel.
  look::addButton(panel, "Continue", "ادامه‌ی بازی", {0.f, 330.f}, kWide,
                  ButtonStyle::Primary, [p] { p->OnContinue(); });
  look::addButton(panel, "Menu", "نقشه‌ی مرحله‌ها", {0.f, 520.f}, kWide,
                  ButtonStyle::Secondary, [p] { p->OnMenu(); });
  look::addButton(panel, "HowToPlay", "راهنمای بازی", {0.f, 710.f}, kWide, ButtonStyle::Accent,
                  [p] { p->OnHowToPlay(); });
  look::addButton(panel, "Quit", "خروج از بازی", {0.f, 900.f}, kWide, ButtonStyle::Danger,
                  [p] { p->OnQuit(); });
  // The move must be written out: root is a member of a local, which a return does not move by
  // itself, and a unique_ptr cannot be copied.
  return std::move(frame.root);
}

// One row of the settings: the caption on the right (where a reader of
// Persian starts), the control on the left.
constexpr float kRowW = kPanelWidth - 200.f;
constexpr float kRowH = 130.f;

// Positions inside a row are measured from its top centre, so y is half the row height. In a row
// 700 wide the caption is centred at 120 and covers -100 to 340, which leaves the part left of
// -100 for the control.
engine::Node& settingsRow(engine::Node& panel, const char* name, std::string_view caption,
                          float y) {
  auto& row = look::place(panel, name, {0.f, y}, {kRowW, kRowH});
  auto& label = look::addText(row, "Caption", caption, {kRowW / 2.f - 230.f, kRowH / 2.f},
                              {440.f, 110.f}, 56, look::kInk, true);
  label.hAlign = engine::Text::HAlign::Right;
  label.setBestFit(true, 30);
  return row;
}

// A row with the round on/off button.
template <class Toggle>
void switchRow(engine::Node& panel, const char* name, std::string_view caption, float y,
               const char* icon_on = nullptr, const char* icon_off = nullptr) {
  auto& row = settingsRow(panel, name, caption, y);
  // The lambda is called on the spot and returns the Toggle by reference, so both layouts share
  // the lines below. A Toggle type must therefore have knob, caption, on and off, even if a row
  // uses only some of them. The pill covers x from -340 to -140 and the round button -335 to -205,
  // both clear of the caption.
  auto& t = [&]() -> Toggle& {
    if (!icon_on || !icon_off) {
      // A sliding switch: a pill with a white knob, right while on.
      auto& sw = look::place(row, "Switch", {-kRowW / 2.f + 110.f, kRowH / 2.f}, {200.f, 100.f});
      sw.addComponent<engine::Image>(look::kGreen);
      sw.addComponent<engine::Button>();
      auto& knob = look::place(sw, "Knob", {0.f, 50.f}, {80.f, 80.f});
      // The knob takes no raycasts, so that a tap on it can reach the pill beneath, which carries
      // the button.
      knob.addComponent<engine::Image>(look::kWhite).raycastEnabled = false;
      auto& toggle = sw.addComponent<Toggle>();
      toggle.knob = &knob;
      return toggle;
    }
    auto& sw = look::place(row, "Switch", {-kRowW / 2.f + 80.f, kRowH / 2.f}, {kRowH, kRowH});
    sw.addComponent<engine::Image>(look::kGreen);
    sw.addComponent<engine::Button>();
    return sw.addComponent<Toggle>();
  }();
  t.caption = std::string(caption);
  if (!icon_on || !icon_off) {
    return;
  }
  std::string on = look::artPath(icon_on);
  std::string off = look::artPath(icon_off);
  engine::App* app = engine::App::instance();
  // Both pictures are set or neither is: with just one file present the toggle would have a
  // picture for one state and none for the other. Without an app nothing can be looked up, and the
  // toggle keeps its defaults.
  if (app && app->resources().exists(on) && app->resources().exists(off)) {
    t.on = on;
    t.off = off;
  }
}

// The text size row: a wide button naming the size, stepping on each click.
void textSizeRow(engine::Node& panel, float y) {
  constexpr std::string_view caption = "اندازه‌ی نوشته";
  auto& row = settingsRow(panel, "TextSizeRow", caption, y);
  auto& sw = look::place(row, "Switch", {-kRowW / 2.f + 140.f, kRowH / 2.f}, {260.f, kRowH});
  auto& face = sw.addComponent<engine::Image>(
      look::buttonFace(look::ButtonStyle::Primary, DisplaySettings::HighContrast()));
  sw.addComponent<engine::Button>();
  auto& value =
      look::addText(sw, "Value", "", {0.f, kRowH / 2.f}, {230.f, 100.f}, 48, look::kWhite, true);
  value.setBestFit(true, 28);
  // The image is captured by reference, so it must stay where it is while more components are
  // added to the node. Image and follower belong to the same node.
  sw.addComponent<ContrastFollower>(
      [&face](bool high) { face.color = look::buttonFace(look::ButtonStyle::Primary, high); });
  auto& t = sw.addComponent<ButtonTextSize>();
  t.caption = std::string(caption);
  // The text is a child of the node that carries ButtonTextSize, so the pointer stays within one
  // tree.
  t.value = &value.node();
}

std::unique_ptr<engine::Node> makeSettings() {
  auto frame = look::makeDialogFrame("SettingsDialog", {kPanelWidth, 1620.f}, "تنظیمات");
  auto& d = frame.root->addComponent<SettingsDialog>();
  look::wireClose(frame, d);
  engine::Node& panel = *frame.panel;
  // Below the title ribbon, which grows with the panel.
  constexpr float kFirstRow = 355.f;
  constexpr float kRowStep = 118.f;
  auto row_y = [](int i) { return kFirstRow + kRowStep * static_cast<float>(i); };
  switchRow<ButtonSoundToggle>(panel, "SoundRow", "صداها", row_y(0), "icon_sound_on",
                               "icon_sound_off");
  switchRow<ButtonMusicToggle>(panel, "MusicRow", "موسیقی", row_y(1), "icon_music_on",
                               "icon_music_off");
  textSizeRow(panel, row_y(2));
  switchRow<ButtonHighContrastToggle>(panel, "ContrastRow", "رنگ‌های پرتضاد",
                                      row_y(3));
  switchRow<ButtonLeftHandedToggle>(panel, "LeftHandedRow", "چیدمان چپ‌دست", row_y(4));
  switchRow<ButtonReducedMotionToggle>(panel, "MotionRow", "حرکت کمتر", row_y(5));
#ifdef __EMSCRIPTEN__
  // A page cannot remind a player once it is closed; say so rather than
  // offer a switch that does nothing.
  look::addText(panel, "RemindersOff",
                "یادآورها در نسخه‌ی مرورگر خاموش‌اند.",
                {0.f, row_y(6)}, {kRowW, 80.f}, 38, look::kInk, false);
#else
  switchRow<ButtonRemindersToggle>(panel, "RemindersRow",
                                   "یادآوری جایزه‌ی روزانه", row_y(6));
#endif
  // Six links in three rows, the first on the right.
  const engine::Vec2 link{380.f, 112.f};
  const float links = row_y(6) + 150.f;
  auto link_y = [links](int r) { return links + 126.f * static_cast<float>(r); };
  auto& how = look::addButton(panel, "HowToPlay", "راهنمای بازی", {200.f, link_y(0)}, link,
                              ButtonStyle::Accent, nullptr);
  how.node().addComponent<ButtonOpenDialog>(DialogType::HowtoPlay, DialogShow::STACK);
  auto& about = look::addButton(panel, "About", "درباره‌ی ما", {-200.f, link_y(0)}, link,
                                ButtonStyle::Secondary, nullptr);
  about.node().addComponent<ButtonOpenDialog>(DialogType::aboutUs, DialogShow::STACK);
  auto& rate = look::addButton(panel, "Rate", "امتیاز به بازی", {200.f, link_y(1)}, link,
                               ButtonStyle::Primary, nullptr);
  rate.node().addComponent<ButtonRate>();
  auto& account = look::addButton(panel, "Account", "حساب کاربری", {-200.f, link_y(1)}, link,
                                  ButtonStyle::Accent, nullptr);
  account.node().addComponent<ButtonOpenDialog>(DialogType::Account, DialogShow::STACK);
  auto& privacy = look::addButton(panel, "Privacy", "حریم خصوصی", {200.f, link_y(2)}, link,
                                  ButtonStyle::Secondary, nullptr);
  privacy.node().addComponent<ButtonOpenDialog>(DialogType::Privacy, DialogShow::STACK);
  auto& licences = look::addButton(panel, "Licences", "مجوزها", {-200.f, link_y(2)}, link,
                                   ButtonStyle::Secondary, nullptr);
  licences.node().addComponent<ButtonOpenDialog>(DialogType::Licences, DialogShow::STACK);
  return std::move(frame.root);
}

// D has to provide OnYesClick() and OnNoClick(). The frame is made without a close button, so the
// panel offers no way out but the two answers, and wireClose() is not called.
template <class D>
std::unique_ptr<engine::Node> makeQuestion(const char* name, std::string_view title,
                                           std::string_view message, std::string_view yes,
                                           std::string_view no, bool yes_leaves = false) {
  auto frame = look::makeDialogFrame(name, {kPanelWidth, 780.f}, title, false);
  auto& d = frame.root->addComponent<D>();
  D* p = &d;
  // The text block covers 170 to 510 and the buttons start at 640 - 60 = 580, so a longer message
  // has to fit the block or the layout must grow.
  body(*frame.panel, message, 170.f, 340.f);
  // Yes on the right, where the eye of a reader of Persian lands first.
  // A yes that leaves the game is the red one; staying is the safe green.
  look::addButton(*frame.panel, "Yes", yes, {200.f, 640.f}, kHalf,
                  yes_leaves ? ButtonStyle::Danger : ButtonStyle::Primary,
                  [p] { p->OnYesClick(); });
  look::addButton(*frame.panel, "No", no, {-200.f, 640.f}, kHalf,
                  yes_leaves ? ButtonStyle::Primary : ButtonStyle::Danger, [p] { p->OnNoClick(); });
  return std::move(frame.root);
}

// Has no close button either, so the panel's one control is Ok, which goes through OnOkClick().
std::unique_ptr<engine::Node> makeOk() {
  auto frame = look::makeDialogFrame("OkDialog", {kPanelWidth, 780.f}, "پیام", false);
  auto& d = frame.root->addComponent<OkDialog>();
  OkDialog* p = &d;
  body(*frame.panel, "", 170.f, 340.f);
  look::addButton(*frame.panel, "Ok", "باشه", {0.f, 640.f}, kHalf, ButtonStyle::Primary,
                  [p] { p->OnOkClick(); });
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeNoInternet() {
  auto frame = look::makeDialogFrame("NetworkError", {kPanelWidth, 820.f}, "بدون اینترنت");
  auto& d = frame.root->addComponent<NetworkError>();
  look::wireClose(frame, d);
  NetworkError* p = &d;
  body(*frame.panel,
       "اتصال به اینترنت برقرار نیست.\nلطفاً اتصال خود را بررسی کنید و دوباره امتحان کنید.", 190.f,
       380.f);
  // Unlike the other notices, the handler plays the click sound itself before closing, so the
  // order of sound and close is set here.
  look::addButton(*frame.panel, "Ok", "باشه", {0.f, 680.f}, kHalf, ButtonStyle::Primary, [p] {
    p->PlayButton();
    p->ClosePanel();
  });
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeUpdate() {
  auto frame =
      look::makeDialogFrame("UpdateDialog", {kPanelWidth, 820.f}, "نسخه‌ی تازه", false);
  auto& d = frame.root->addComponent<UpdateDialog>();
  UpdateDialog* p = &d;
  // Adjacent literals join into one string, and the pieces carry their own trailing spaces;
  // dropping one would run two words together.
  body(*frame.panel,
       "نسخه‌ی تازه‌ای از کوئیلو آمده است.\nبرای "
       "مرحله‌ها "
       "و "
       "جایزه‌های "
       "تازه، "
       "بازی "
       "را "
       "به‌روز کنید.",
       190.f, 380.f);
  // Update on the right, where a reader of Persian looks first.
  look::addButton(*frame.panel, "Update", "به‌روزرسانی", {200.f, 680.f}, kHalf,
                  ButtonStyle::Primary, [p] { p->UpdateNow(); });
  // Goes through CloseButton() and so plays the close sound, which UpdateNow() does not.
  look::addButton(*frame.panel, "Later", "بعداً", {-200.f, 680.f}, kHalf, ButtonStyle::Secondary,
                  [p] { p->CloseButton(); });
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeAbout() {
  auto frame =
      look::makeDialogFrame("AboutDialog", {kPanelWidth, 1040.f}, "درباره‌ی ما");
  auto& d = frame.root->addComponent<AboutDialog>();
  look::wireClose(frame, d);
  AboutDialog* p = &d;
  look::addPicture(*frame.panel, "Logo", look::artPath("letter_tile_selected"), {0.f, 290.f},
                   {170.f, 170.f}, look::kGold);
  // Ink reads on the gold tile; white did not.
  look::addText(*frame.panel, "Letter", "ک", {0.f, 282.f}, {170.f, 170.f}, 100, look::kInk, true);
  look::addText(*frame.panel, "Name", "کوئیلو، بازی واژه‌های فارسی",
                {0.f, 440.f}, {kPanelWidth - 160.f, 90.f}, 54, look::kHeader, true);
  // The block covers 480 to 850 and the button below starts at 930 - 60 = 870. Text that needs
  // more height means moving the button and growing the panel.
  body(*frame.panel,
       "نسخه‌ی 0.1.0\nحروف را به هم وصل کنید، واژه بسازید و "
       "مرحله "
       "به "
       "مرحله "
       "جلو "
       "بروید.\n"
       "ساخته‌شده برای دوستداران زبان فارسی.",
       480.f, 370.f);
  // Shares OnCloseButton() with the help dialog's Ok button, so a change to that handler affects
  // both.
  look::addButton(*frame.panel, "Ok", "باشه", {0.f, 930.f}, kHalf, ButtonStyle::Primary,
                  [p] { p->OnCloseButton(); });
  return std::move(frame.root);
}

// The notices of what the game ships that others made.
std::unique_ptr<engine::Node> makeLicences() {
  auto frame = look::makeDialogFrame("LicencesDialog", {kPanelWidth, 1240.f}, "مجوزها");
  auto& d = frame.root->addComponent<Dialog>();
  look::wireClose(frame, d);
  Dialog* p = &d;
  body(
      *frame.panel,
      "کوئیلو با این کارهای آزاد ساخته شده است؛ از سازندگانشان سپاسگزاریم.\n"
      "قلم وزیرمتن (Vazirmatn) از صابر راستی‌کردار: مجوز SIL Open Font License نسخه‌ی "
      "۱٫۱\n"
      "SDL2 و SDL2_image و SDL2_ttf و SDL2_mixer: مجوز zlib\n"
      "FriBidi: مجوز LGPL نسخه‌ی ۲٫۱\n"
      "SQLite: مالکیت عمومی\n"
      "libcurl: مجوز curl؛ OpenSSL: مجوز Apache نسخه‌ی ۲٫۰\n"
      "nlohmann/json و spdlog و fmt و CLI11: مجوزهای MIT و BSD\n"
      "متن کامل هر مجوز در پرونده‌ی licenses.txt کنار بازی است.",
      200.f, 860.f);
  look::addButton(*frame.panel, "Ok", "باشه", {0.f, 1130.f}, kHalf, ButtonStyle::Primary,
                  [p] { p->OnCloseButton(); });
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeHowToPlay() {
  auto frame = look::makeDialogFrame("HowToPlayDialog", {kPanelWidth, 1100.f}, "راهنمای بازی");
  auto& d = frame.root->addComponent<HowToPlayDialog>();
  look::wireClose(frame, d);
  HowToPlayDialog* p = &d;
  struct Page {
    const char* tab;
    const char* icon;
    const char* text;
  };
  // The table is local, but its pointers refer to string literals, which last for the whole
  // program. The handlers below capture just the dialog and the index, never the table.
  const Page pages[] = {
      {"واژه‌سازی", "wheel",
       "انگشتتان را روی حروف چرخ بکشید و رها کنید تا واژه ساخته شود. "
       "هر واژه‌ی درست، ردیف خودش را در جدول پر می‌کند."},
      {"واژه‌ی اضافه", "lamp",
       "واژه‌های درستی که در جدول نیستند، نوار واژه‌های "
       "اضافه "
       "را "
       "پر "
       "می‌کنند. "
       "نوار که پر شود، سکه جایزه می‌گیرید."},
      {"سکه و راهنما", "icon_hint",
       "با سکه می‌توانید راهنما بگیرید و یک حرف جدول را "
       "باز "
       "کنید. "
       "با تمام کردن هر مرحله، سکه‌ی تازه به دست "
       "می‌آورید."},
  };
  engine::Node& panel = *frame.panel;
  const float tab_w = 240.f;
  // The centres come out as 260, 0 and -260 for tabs 0, 1 and 2: the width of 240 plus a gap of
  // 20. The factor 1 - i and the limit 3 both assume three pages, so a fourth needs both changed.
  for (int i = 0; i < 3; ++i) {
    // The first tab sits on the right: tabs read right to left.
    float x = static_cast<float>(1 - i) * (tab_w + 20.f);
    auto& b =
        look::addButton(panel, "Tab" + std::to_string(i), pages[i].tab, {x, 270.f}, {tab_w, 80.f},
                        ButtonStyle::Secondary, [p, i] { p->SetCurrentTab(i); });
    // Button and page are appended in the same pass, so index i means the same tab in both lists;
    // TabSelected() and TabUnselected() rely on that.
    d.tabButtons.push_back(&b);
    // The page covers 340 to 900, between the tabs, which end at 310, and the Ok button, which
    // starts at 930. Its children are placed from the page's own top centre, not the panel's.
    auto& page =
        look::place(panel, "Page" + std::to_string(i), {0.f, 620.f}, {kPanelWidth - 100.f, 560.f});
    // The fallback colour is fully transparent, so missing art leaves an empty space instead of a
    // coloured block.
    look::addPicture(page, "Icon", look::artPath(pages[i].icon), {0.f, 90.f}, {180.f, 180.f},
                     engine::Color{0, 0, 0, 0});
    if (i == 0) {
      look::addPicture(page, "Hand", look::artPath("hand"), {60.f, 150.f}, {110.f, 110.f},
                       engine::Color{0, 0, 0, 0});
    }
    // Centred at 370 and 380 high, the text runs from the icon's lower edge at 180 to the page's
    // end at 560.
    auto& t = look::addText(page, "Text", pages[i].text, {0.f, 370.f}, {kPanelWidth - 180.f, 380.f},
                            44, look::kInk, false, true);
    t.setLineSpacing(1.25f);
    d.tabContents.push_back(&page);
    // Leaves just the first page active from the start, so the pages do not lie over each other
    // before start() calls apply().
    page.setActive(i == 0);
  }
  look::addButton(panel, "Ok", "فهمیدم", {0.f, 990.f}, kHalf, ButtonStyle::Primary,
                  [p] { p->OnCloseButton(); });
  return std::move(frame.root);
}

}  // namespace

void registerFrameworkDialogTemplates() {
  DialogTemplates::Register(DialogType::Pause, makePause);
  DialogTemplates::Register(DialogType::Settings, makeSettings);
  DialogTemplates::Register(DialogType::YesNo, [] {
    return makeQuestion<YesNoDialog>("YesNoDialog", "پرسش", "", "بله", "خیر");
  });
  DialogTemplates::Register(DialogType::Ok, makeOk);
  DialogTemplates::Register(DialogType::HowtoPlay, makeHowToPlay);
  DialogTemplates::Register(DialogType::RateGame, [] {
    return makeQuestion<RateDialog>(
        "RateDialog", "امتیاز به کوئیلو",
        "اگر کوئیلو را دوست دارید، با امتیاز دادن در فروشگاه به ما دلگرمی بدهید.",
        "امتیاز می‌دهم", "بعداً");
  });
  DialogTemplates::Register(DialogType::NoInternet, makeNoInternet);
  DialogTemplates::Register(DialogType::aboutUs, makeAbout);
  DialogTemplates::Register(DialogType::updateMenu, makeUpdate);
  DialogTemplates::Register(DialogType::Licences, makeLicences);
  DialogTemplates::Register(DialogType::PromoteQuit, [] {
    return makeQuestion<PromoteQuitDialog>(
        "PromoteQuitDialog", "خروج", "می‌خواهید از بازی بیرون بروید؟",
        "خروج", "می‌مانم", true);
  });
}

}  // namespace quillo
