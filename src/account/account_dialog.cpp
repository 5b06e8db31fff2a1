#include "account/account_dialog.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <spdlog/spdlog.h>

#include "account/account_form.hpp"
#include "account/account_messages.hpp"
#include "account/account_palette.hpp"
#include "engine/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_look.hpp"
#include "framework/dialog_templates.hpp"
#include "framework/display_settings.hpp"
#include "framework/persian_label.hpp"
#include "online/device_login.hpp"
#include "online/playfab_controller.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "text/digits.hpp"
#include "text/shaper.hpp"
#include "text/utf8.hpp"

namespace quillo::account {
namespace {

using online::AccountSession;
using online::PlayFabController;

struct StatRow {
  const char* key;
  const char* caption;
  std::int32_t (*value)();
};

// The game's own figures, as this device holds them (a restored account's
// progress among them).
std::int32_t levelReached() {
  const GameDataController* g = GameDataController::instance;
  if (g == nullptr) {
    return 0;
  }
  std::int32_t open = 0;
  for (const auto& locked : g->levelLock) {
    open += locked.get() ? 0 : 1;
  }
  return std::max(open, 1);
}

std::int32_t starsEarned() {
  const GameDataController* g = GameDataController::instance;
  float stars = 0.f;
  if (g != nullptr) {
    for (const auto& score : g->levelScore) {
      stars += score.get();
    }
  }
  return static_cast<std::int32_t>(std::lround(stars));
}

std::int32_t wordsFound() {
  const GameDataController* g = GameDataController::instance;
  return g == nullptr ? 0 : g->findedNormalWordsNum.get() + g->findedExtraWordsNum.get();
}

constexpr StatRow kStats[] = {
    {"level", "مرحله", &levelReached},
    {"stars", "ستاره‌ها", &starsEarned},
    {"words", "واژه‌های پیداشده", &wordsFound},
    {"exams", "آزمون‌های داده‌شده", &CurrencyHandler::GetExamsTaken},
    {"league", "امتیاز لیگ", &CurrencyHandler::GetUserLeagueScore},
};

// Indexed by the numeric value of Page, so the order has to follow that enum.
constexpr const char* kPageNames[] = {"sign_in", "attach", "statistics", "top"};
constexpr const char* kBusy = "در حال فرستادن به سرور…";

const char* sessionName(AccountSession s) {
  switch (s) {
    case AccountSession::Device:
      return "device";
    case AccountSession::Email:
      return "email";
    case AccountSession::None:
      break;
  }
  return "none";
}

}  // namespace

// Looked up afresh on each call instead of being kept in a member. It can be null, so callers test
// it, or rely on send() having done so.
PlayFabController* AccountDialog::controller() {
  return PlayFabController::PFC;
}

void AccountDialog::awake() {
  Dialog::awake();
  // The callback captures this, and the token it is registered under is held as a member of the
  // same dialog.
  token_ = engine::Inspector::shared().addStateProvider(
      [this](nlohmann::json& state) { publish(state); });
}

void AccountDialog::start() {
  PlayFabController* c = controller();
  if (c == nullptr) {
    tell("حساب کاربری در این نسخه در دسترس نیست.", true);
    ShowPage(Page::SignIn);
    return;
  }
  // Only outcomes of what the player does from here on are told.
  seen_outcome_ = c->outcomeCount();
  // update() looks for a change from signed out to signed in, so the state at opening is recorded
  // as its starting point.
  was_signed_in_ = !c->signedInEmail().empty();
  std::string stored =
      platform::Settings::current().plain().getString(PlayFabController::kEmailKey);
  if (signIn.email && !stored.empty()) {
    signIn.email->setTextWithoutNotify(stored);
  }
  if (!c->signedInEmail().empty()) {
    ShowPage(Page::Statistics);
    // refresh_asked_ is still false here, so update() shows the numbers from this read without a
    // sentence about it.
    c->GetStats();
  } else {
    ShowPage(Page::SignIn);
  }
  showAccount();
}

// Exactly one page and its tab mark are left active. Statistics and Top are redrawn from what the
// controller already holds, so the page has content before any new answer arrives.
void AccountDialog::ShowPage(Page page) {
  page_ = page;
  for (int i = 0; i < kPageCount; ++i) {
    bool on = i == static_cast<int>(page);
    if (pages[i]) {
      pages[i]->setActive(on);
    }
    if (tabMarks[i]) {
      tabMarks[i]->setActive(on);
    }
    if (tabs[i]) {
      if (auto* img = tabs[i]->node().getComponent<engine::Image>()) {
        img->color = on ? look::kWhite : engine::Color{200, 190, 225, 255};
      }
    }
  }
  if (page == Page::Statistics) {
    showStatistics();
  } else if (page == Page::Top) {
    showTop();
    PlayFabController* c = controller();
    // The list is fetched only when there is none yet and a session exists; coming back to a
    // filled page costs no request. The answer reaches the rows through update().
    if (c && c->leaderboardRows.empty() && c->session() != AccountSession::None) {
      c->GetLeaderboarder();
    }
  }
}

// The message is stored even when there is no text widget, because publish() reports it. The
// palette is picked at each call, so the colour follows the contrast setting of that moment.
void AccountDialog::tell(const std::string& logical, bool error) {
  message_ = logical;
  message_error_ = error;
  if (messageText) {
    const AccountPalette& palette = accountPalette(DisplaySettings::HighContrast());
    messageText->color = error ? palette.error : palette.done;
    setPersianText(*messageText, logical);
  }
}

// Prepares a request but does not start it: true means the controller exists and holds the typed
// values, and the caller may launch its own operation. On false nothing has been handed over.
bool AccountDialog::send(const Form& form, bool attaching) {
  PlayFabController* c = controller();
  if (c == nullptr || !form.email || !form.password || !form.username) {
    return false;
  }
  // Tested before the values are passed on, so a second press cannot replace the credentials while
  // the controller is still busy with the first request.
  if (c->busy()) {
    tell(kBusy, false);
    return false;
  }
  AccountForm typed =
      AccountForm{form.email->text(), form.password->text(), form.username->text()}.trimmed();
  if (auto problem = checkForm(typed, attaching)) {
    tell(*problem, true);
    return false;
  }
  // Despite their names, these calls pass the trimmed form values in; nothing is read back.
  c->GetUserEmail(typed.email);
  c->GetUserPassword(typed.password);
  c->GetUsername(typed.username);
  tell(kBusy, false);
  return true;
}

void AccountDialog::OnSignIn() {
  PlayButton();
  // A true result also means that the controller is not null, so it is used below without another
  // test.
  if (send(signIn, false)) {
    controller()->OnClickLogin();
  }
}

void AccountDialog::OnAttach() {
  PlayButton();
  if (send(attach, true)) {
    controller()->OpenAddLogin();
    controller()->OnClickAddLogin();
  }
}

void AccountDialog::OnRefresh() {
  PlayFabController* c = controller();
  if (c == nullptr) {
    return;
  }
  if (c->session() == AccountSession::None) {
    tell("برای دیدن آمار و برترین‌ها، نخست وارد حساب شوید.",
         true);
    return;
  }
  // Lets update() announce the outcome of one read. It is set after the session test, so a refused
  // refresh leaves no flag behind to make a later automatic read speak.
  refresh_asked_ = true;
  if (page_ == Page::Top) {
    c->GetLeaderboarder();
  } else {
    c->GetStats();
  }
}

void AccountDialog::OnLogOut() {
  PlayButton();
  PlayFabController* c = controller();
  if (c == nullptr || c->busy()) {
    return;
  }
  if (c->signedInEmail().empty()) {
    tell("با ایمیل وارد حسابی نشده‌اید.", true);
    return;
  }
  c->LogOut();
  // Any outcome counted during LogOut() is marked as seen, so update() does not replace the
  // farewell message below.
  seen_outcome_ = c->outcomeCount();
  // Both forms are emptied, e-mail included, so nothing typed for the old account stays on screen
  // or in the published state.
  for (const Form* f : {&signIn, &attach}) {
    for (engine::InputField* field : {f->email, f->password, f->username}) {
      if (field) {
        field->setTextWithoutNotify("");
      }
    }
  }
  tell("از حساب ایمیل خود بیرون آمدید.", false);
  ShowPage(Page::SignIn);
}

void AccountDialog::showAccount() {
  PlayFabController* c = controller();
  std::string line;
  if (c == nullptr || c->session() == AccountSession::None) {
    line = "هنوز به سرور وصل نشده‌اید.";
  } else if (!c->signedInEmail().empty()) {
    line = "حساب: " + c->signedInEmail();
  } else {
    line = "حساب این دستگاه، بدون ایمیل";
  }
  // This runs every frame, so the text is set only when the line differs from the last one shown.
  if (status && line != shown_status_) {
    shown_status_ = line;
    setPersianText(*status, line);
  }
}

void AccountDialog::showStatistics() {
  PlayFabController* c = controller();
  for (std::size_t i = 0; i < statValues.size() && i < std::size(kStats); ++i) {
    setPersianText(*statValues[i], text::displayNumber(kStats[i].value()));
  }
  if (statsNote) {
    setPersianText(*statsNote, c && c->session() == AccountSession::Email
                                   ? "پیشرفت شما روی این دستگاه، که با حسابتان نگه داشته "
                                     "می‌شود."
                                   : "پیشرفت شما روی این دستگاه.");
  }
}

void AccountDialog::showTop() {
  PlayFabController* c = controller();
  const auto* rows = c ? &c->leaderboardRows : nullptr;
  for (std::size_t i = 0; i < topRows.size(); ++i) {
    engine::Node* row = topRows[i];
    bool filled = rows && i < rows->size();
    row->setActive(filled);
    if (!filled) {
      continue;
    }
    const auto& r = (*rows)[i];
    // The player's own line stands out.
    const bool own = !r.playfab_id.empty() && r.playfab_id == c->playerId();
    if (auto* shade = row->getComponent<engine::Image>()) {
      const AccountPalette& palette = accountPalette(DisplaySettings::HighContrast());
      shade->color =
          own ? palette.ownRow : (i % 2 == 0 ? palette.stripe : engine::Color{0, 0, 0, 0});
    }
    if (auto* rank = row->child("Rank")) {
      setPersianText(*rank->getComponent<engine::Text>(), text::displayNumber(r.position + 1));
    }
    if (auto* name = row->child("Name")) {
      setPersianText(*name->getComponent<engine::Text>(),
                     online::DeviceLogin::shownName(r.name, r.playfab_id));
    }
    if (auto* score = row->child("Score")) {
      setPersianText(*score->getComponent<engine::Text>(), text::displayNumber(r.value));
    }
  }
  if (topNote) {
    std::string note;
    if (!rows || !c->leaderboardPanelVisible) {
      note =
          "فهرست برترین‌ها پس از ورود به حساب نمایش داده "
          "می‌شود.";
    } else if (rows->empty()) {
      note = "هنوز کسی امتیازی ثبت نکرده است.";
    }
    setPersianText(*topNote, note);
  }
}

void AccountDialog::update() {
  PlayFabController* c = controller();
  if (c == nullptr) {
    return;
  }
  showAccount();
  // A sign-in that answers while the form is up (the one at start, or a
  // return to the account) brings the account's page.
  const bool signed_in = !c->signedInEmail().empty();
  // Only the change to signed in moves the page, and only away from the sign-in form; a player on
  // another tab is not pulled off it.
  if (signed_in && !was_signed_in_ && page_ == Page::SignIn) {
    ShowPage(Page::Statistics);
  }
  was_signed_in_ = signed_in;
  // The counter tells a new outcome from one already handled, even when both are equal in content.
  // If several arrive between two frames, only the last is looked at.
  if (c->outcomeCount() == seen_outcome_) {
    return;
  }
  seen_outcome_ = c->outcomeCount();
  const auto& outcome = c->lastOutcome();
  if (!outcome) {
    return;
  }
  // Only what the player asked for is told: the reads that follow a sign-in
  // and the controller's own sign-in at start go without a sentence.
  const bool read =
      outcome->op == online::AccountOp::Statistics || outcome->op == online::AccountOp::Leaderboard;
  // The exchange runs only for reads, so a different outcome arriving first leaves the flag for
  // the read it belongs to. After one press of Refresh, the first read outcome finds true and is
  // told, and the next finds false and stays silent.
  const bool silent = (read && !std::exchange(refresh_asked_, false)) ||
                      (outcome->op == online::AccountOp::StartUp && outcome->ok);
  if (!silent) {
    AccountMessage m = messageFor(*outcome);
    tell(m.text, m.error);
  }
  // A failed request skips this block, so the password stays in the form for another try.
  if (outcome->ok &&
      (outcome->op == online::AccountOp::Login || outcome->op == online::AccountOp::Register ||
       outcome->op == online::AccountOp::Attach)) {
    for (const Form* f : {&signIn, &attach}) {
      if (f->password) {
        f->password->setTextWithoutNotify("");
      }
    }
    // The rows fetched before the account changed are dropped before a new list is asked for, so
    // they are not drawn in the meantime.
    c->leaderboardRows.clear();
    c->GetLeaderboarder();
    ShowPage(Page::Statistics);
  }
  if (page_ == Page::Statistics) {
    showStatistics();
  } else if (page_ == Page::Top) {
    showTop();
  }
}

void AccountDialog::publish(nlohmann::json& state) const {
  PlayFabController* c = controller();
  auto fieldsOf = [](const Form& f) {
    nlohmann::json j = nlohmann::json::object();
    if (f.email) {
      j["email"] = f.email->text();
    }
    if (f.password) {
      // The length only: a password never leaves the form.
      j["password_length"] = text::codePointLength(f.password->text());
    }
    if (f.username) {
      j["username"] = f.username->text();
    }
    return j;
  };
  nlohmann::json figures = nlohmann::json::object();
  for (const auto& s : kStats) {
    figures[s.key] = s.value();
  }
  nlohmann::json out = {{"open", true},
                        {"figures", std::move(figures)},
                        {"screen", kPageNames[static_cast<int>(page_)]},
                        {"fields", {{"sign_in", fieldsOf(signIn)}, {"attach", fieldsOf(attach)}}},
                        {"message", message_},
                        {"message_error", message_error_}};
  out["no_internet"] = message_ == kNoInternet;
  if (c) {
    out["busy"] = c->busy();
    out["email"] = c->signedInEmail();
    out["session"] = sessionName(c->session());
    nlohmann::json stats = nlohmann::json::object();
    if (c->statisticsRead()) {
      stats = {{"PlayerHighScore", c->playerHighScore},
               {"PlayerLevel", c->playerLevel},
               {"GameLevel", c->gameLevel}};
    }
    out["statistics"] = std::move(stats);
    nlohmann::json top = nlohmann::json::array();
    for (const auto& r : c->leaderboardRows) {
      top.push_back({{"position", r.position},
                     {"name", r.name},
                     {"score", r.value},
                     {"own", !r.playfab_id.empty() && r.playfab_id == c->playerId()}});
    }
    out["top"] = std::move(top);
    if (const auto& last = c->lastOutcome()) {
      out["last"] = {{"ok", last->ok}, {"error", last->error}};
    }
  } else {
    out["busy"] = false;
  }
  state["account"] = std::move(out);
}

// ---- Template ----
namespace {

constexpr float kWidth = 900.f;
constexpr float kHeight = 1760.f;
// Leaves 80 units free on each side: 900 - 160 = 740.
constexpr float kInner = kWidth - 160.f;

// Positions are centres measured from the page's top: the 60-high label sits at y and the 100-high
// box 85 below it. The typed text and the placeholder are created first because the InputField is
// constructed from them.
engine::InputField& addField(engine::Node& page, const std::string& name, std::string_view caption,
                             std::string_view hint, float y, int limit) {
  const AccountPalette& palette = accountPalette(DisplaySettings::HighContrast());
  auto& label = look::addText(page, name + "Label", caption, {0.f, y}, {kInner, 60.f}, 40,
                              palette.text, true);
  label.hAlign = engine::Text::HAlign::Right;
  auto& box = look::place(page, name, {0.f, y + 85.f}, {kInner, 100.f});
  box.addComponent<engine::Image>(palette.field);
  auto& typed = look::place(box, "Text", {0.f, 50.f}, {kInner - 40.f, 90.f})
                    .addComponent<engine::Text>("", 44, palette.fieldText);
  auto& placeholder = look::addText(box, "Placeholder", hint, {0.f, 50.f}, {kInner - 40.f, 90.f},
                                    38, palette.placeholder);
  auto& input = box.addComponent<engine::InputField>(typed, &placeholder);
  input.characterLimit = limit;
  return input;
}

AccountDialog::Form addForm(engine::Node& page, float top) {
  AccountDialog::Form form;
  form.email = &addField(page, "Email", "ایمیل", "name@example.com", top, 254);
  form.password =
      &addField(page, "Password", "رمز عبور", "دست‌کم ۶ حرف", top + 190.f, 100);
  form.password->masked = true;
  form.username = &addField(page, "Username", "نام کاربری", "از ۳ تا ۲۰ حرف", top + 380.f, 20);
  // A Persian user name is shown joined, right to left.
  form.username->setDisplayTransform(
      [](const std::string& logical) { return text::persianDisplayFix(logical); });
  return form;
}

// The text is returned so that callers whose note changes later can keep a pointer to it; the
// fixed hints ignore it.
engine::Text& note(engine::Node& page, const char* name, std::string_view logical, float y,
                   float height) {
  auto& t =
      look::addText(page, name, logical, {0.f, y}, {kInner, height}, 36, look::kInk, false, true);
  t.setLineSpacing(1.2f);
  return t;
}

// The dialog is a component on the root of the tree it describes. The widget pointers it stores
// and the pointer captured by the button callbacks therefore all refer to objects of this one
// tree.
std::unique_ptr<engine::Node> makeAccount() {
  const AccountPalette& palette = accountPalette(DisplaySettings::HighContrast());
  auto frame = look::makeDialogFrame("AccountDialog", {kWidth, kHeight}, "حساب کاربری");
  auto& d = frame.root->addComponent<AccountDialog>();
  look::wireClose(frame, d);
  AccountDialog* p = &d;
  engine::Node& panel = *frame.panel;

  const char* tab_labels[] = {"ورود", "اتصال دستگاه", "آمار", "برترین‌ها"};
  const char* tab_names[] = {"TabSignIn", "TabAttach", "TabStatistics", "TabTop"};
  // With a step of 200 the four tab centres fall at 300, 100, -100 and -300.
  constexpr float kTabW = 190.f;
  for (int i = 0; i < AccountDialog::kPageCount; ++i) {
    // The first tab on the right: tabs read right to left.
    float x = (1.5f - static_cast<float>(i)) * (kTabW + 10.f);
    auto page = static_cast<AccountDialog::Page>(i);
    auto& tab = look::addButton(panel, tab_names[i], tab_labels[i], {x, 370.f}, {kTabW, 90.f},
                                look::ButtonStyle::Secondary, [p, page] {
                                  p->PlayButton();
                                  p->ShowPage(page);
                                });
    d.tabs[static_cast<std::size_t>(i)] = &tab;
    auto& mark =
        look::place(panel, std::string(tab_names[i]) + "Mark", {x, 424.f}, {kTabW - 30.f, 10.f});
    mark.addComponent<engine::Image>(look::kInk).raycastEnabled = false;
    d.tabMarks[static_cast<std::size_t>(i)] = &mark;
  }
  d.status =
      &look::addText(panel, "Status", "", {0.f, 465.f}, {kInner, 70.f}, 38, palette.value, true);

  const float body_h = 1040.f;
  // Given as a centre: 520 + 1040 / 2 = 1040, so the body spans 520 to 1560 on the panel. All four
  // pages share this place, and ShowPage() leaves one of them active.
  const engine::Vec2 body_at{0.f, 520.f + body_h / 2.f};
  auto make_page = [&](const char* name) -> engine::Node& {
    auto& page = look::place(panel, name, body_at, {kWidth, body_h});
    return page;
  };
  // Page coordinates run from the page's top (canvas panel y 520).
  auto& sign_in = make_page("SignIn");
  d.signIn = addForm(sign_in, 30.f);
  look::addButton(sign_in, "Submit", "ورود یا ساخت حساب", {0.f, 640.f}, {560.f, 150.f},
                  look::ButtonStyle::Primary, [p] { p->OnSignIn(); });
  // clang-format off
  note(sign_in, "Hint",
       "اگر با این ایمیل حسابی ندارید، با همین ایمیل و رمز و نام کاربری حساب تازه ساخته می‌شود.",
       800.f, 150.f);
  // clang-format on

  auto& attach = make_page("Attach");
  d.attach = addForm(attach, 30.f);
  look::addButton(attach, "Submit", "اتصال این دستگاه", {0.f, 640.f}, {560.f, 150.f},
                  look::ButtonStyle::Primary, [p] { p->OnAttach(); });
  // clang-format off
  note(attach, "Hint",
       "ایمیل و رمز عبور روی حساب همین دستگاه ثبت می‌شود تا روی دستگاه دیگر هم با آن وارد شوید.",
       800.f, 150.f);
  // clang-format on

  auto& stats = make_page("Statistics");
  // Rows are appended in table order, because showStatistics() matches values to kStats by index.
  // Their centres run from 60 to 460, which leaves room for the note at 580.
  for (std::size_t i = 0; i < std::size(kStats); ++i) {
    float y = 60.f + static_cast<float>(i) * 100.f;
    auto& row = look::place(stats, "Stat" + std::to_string(i), {0.f, y}, {kInner, 90.f});
    row.addComponent<engine::Image>(palette.stripe);
    // Each text takes half the row less 30: the caption is centred at 185 and the value at -185,
    // both 340 wide, so they cannot overlap.
    auto& name = look::addText(row, "Name", kStats[i].caption, {kInner / 4.f, 45.f},
                               {kInner / 2.f - 30.f, 80.f}, 42, palette.text, true);
    name.hAlign = engine::Text::HAlign::Right;
    auto& value = look::addText(row, "Value", "–", {-kInner / 4.f, 45.f},
                                {kInner / 2.f - 30.f, 80.f}, 44, palette.value, true);
    value.hAlign = engine::Text::HAlign::Left;
    d.statNames.push_back(&name);
    d.statValues.push_back(&value);
  }
  d.statsNote = &note(stats, "Note", "", 580.f, 100.f);
  look::addButton(stats, "Refresh", "به‌روزرسانی", {200.f, 720.f}, {360.f, 120.f},
                  look::ButtonStyle::Secondary, [p] {
                    p->PlayButton();
                    p->OnRefresh();
                  });
  look::addButton(stats, "LogOut", "خروج از حساب", {-200.f, 720.f}, {360.f, 120.f},
                  look::ButtonStyle::Danger, [p] { p->OnLogOut(); });

  auto& top = make_page("Top");
  // Row centres step by 42 from 25, so the twentieth lies at 823 and ends at 844, above the
  // refresh button, whose upper edge is at 865.
  for (int i = 0; i < AccountDialog::kTopRows; ++i) {
    float y = 25.f + static_cast<float>(i) * 42.f;
    auto& row = look::place(top, "Row" + std::to_string(i), {0.f, y}, {kInner, 42.f});
    // Transparent at first, but the Image has to exist: showTop() recolours it for stripes and the
    // player's own line.
    row.addComponent<engine::Image>(engine::Color{0, 0, 0, 0});
    // showTop() finds the three texts by the child names "Rank", "Name" and "Score", so a renamed
    // child must be renamed there as well.
    auto& rank = look::addText(row, "Rank", "", {kInner / 2.f - 50.f, 21.f}, {90.f, 42.f}, 32,
                               palette.value, true);
    rank.hAlign = engine::Text::HAlign::Right;
    auto& name =
        look::addText(row, "Name", "", {40.f, 21.f}, {kInner - 320.f, 42.f}, 32, palette.text);
    name.hAlign = engine::Text::HAlign::Right;
    auto& score = look::addText(row, "Score", "", {-kInner / 2.f + 90.f, 21.f}, {170.f, 42.f}, 32,
                                palette.text, true);
    score.hAlign = engine::Text::HAlign::Left;
    row.setActive(false);
    d.topRows.push_back(&row);
  }
  // Lies over the middle of the row area, which is why showTop() empties it once a list is shown.
  d.topNote = &note(top, "Note", "", 400.f, 100.f);
  look::addButton(top, "Refresh", "به‌روزرسانی", {0.f, 920.f}, {360.f, 110.f},
                  look::ButtonStyle::Secondary, [p] {
                    p->PlayButton();
                    p->OnRefresh();
                  });

  // ShowPage() indexes this array by the Page value, so the order has to match the enum and the
  // tabs above.
  d.pages = {&sign_in, &attach, &stats, &top};
  d.messageText = &look::addText(panel, "AccountMessage", "", {0.f, 1570.f}, {kInner, 160.f}, 36,
                                 look::kInk, false, true);
  d.messageText->setLineSpacing(1.2f);
  // The explicit move is needed because root is a member of frame, and a return statement moves
  // implicitly only from a whole local object.
  return std::move(frame.root);
}

}  // namespace

// Hands over the builder function, not a finished tree; each run of makeAccount() creates a fresh
// dialog with the palette in force at that time.
void RegisterAccountDialogTemplates() {
  DialogTemplates::Register(DialogType::Account, makeAccount);
}

}  // namespace quillo::account
