#include "social/board_view.hpp"

#include "engine/node.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/persian_label.hpp"
#include "framework/scene_look.hpp"
#include "online/device_login.hpp"
#include "player/currency_handler.hpp"
#include "social/promote_dialog.hpp"
#include "social/social_palette.hpp"
#include "text/digits.hpp"

namespace quillo::social {
namespace {

// The default case stands for 3, as SetBadge() passes only 1 to 3.
const char* medalArt(int d) {
  switch (d) {
    case 1:
      return "medal_gold";
    case 2:
      return "medal_silver";
    default:
      return "medal_bronze";
  }
}

}  // namespace

// avatar_ changes only together with the picture, so avatarShown() gives the number that was drawn
// at random when n was 0.
void BoardListing::SetAvatar(int n, std::mt19937& rng) {
  if (n == 0) {
    n = std::uniform_int_distribution<int>(1, 4)(rng);
  }
  if (n < 1 || n > 4 || !avatarImage) {
    return;
  }
  avatar_ = n;
  avatarImage->sprite = look::artPath("avatar_" + std::to_string(n));
}

void BoardListing::SetBadge(int d) {
  if (!badge) {
    return;
  }
  if (d >= 1 && d <= 3) {
    badge_ = d;
    badge->sprite = look::artPath(medalArt(d));
    badge->node().setActive(true);
  } else {
    badge_ = 0;
    badge->node().setActive(false);
  }
}

void BoardListing::Show(const BoardLine& line, std::mt19937& rng) {
  if (rankText) {
    setPersianText(*rankText, text::displayNumber(line.rank));
  }
  if (nameText) {
    setPersianText(*nameText, online::DeviceLogin::shownName(line.name, line.playfabId));
  }
  if (scoreText) {
    setPersianText(*scoreText, text::displayNumber(line.score));
  }
  SetAvatar(line.avatar, rng);
  SetBadge(line.medal);
}

// Child positions are measured from the row's top centre, so y 54 is the middle of the 108 high
// row. For a width of 880, right is 440: the rank is centred at x 380, the avatar at 195 and the
// name's right edge lies at 140.
BoardListing& makeBoardListing(engine::Node& parent, std::string name, engine::Vec2 center,
                               float width, bool own) {
  engine::Node& row = look::place(parent, std::move(name), center, {width, 108.f});
  const SocialPalette& palette = socialPalette(DisplaySettings::HighContrast());
  auto& bg = row.addComponent<engine::Image>(own ? palette.ownRow : palette.row);
  // The row takes no pointer hits, which leaves them to the list's own image on the node that
  // carries the ScrollRect.
  bg.raycastEnabled = false;
  auto& l = row.addComponent<BoardListing>();
  const float right = width / 2.f;
  // Read from the right: rank, medal, avatar, name; the score at the far end.
  l.rankText = &look::addText(row, "Rank", "", {right - 60.f, 54.f}, {100.f, 90.f}, 44,
                              palette.rowText, true);
  l.badge = &look::addPicture(row, "Badge", look::artPath("medal_gold"), {right - 150.f, 54.f},
                              {76.f, 76.f});
  // Hidden until Show() passes a medal from 1 to 3 to SetBadge().
  l.badge->node().setActive(false);
  l.avatarImage = &look::addPicture(row, "Avatar", look::artPath("avatar_1"), {right - 245.f, 54.f},
                                    {92.f, 92.f});
  l.nameText = &look::addText(row, "Name", "", {right - 300.f - 210.f, 54.f}, {420.f, 90.f}, 42,
                              palette.rowText, false);
  l.nameText->hAlign = engine::Text::HAlign::Right;
  l.nameText->setBestFit(true, 26);
  l.scoreText = &look::addText(row, "Score", "", {-right + 100.f, 54.f}, {180.f, 90.f}, 42,
                               palette.rowScore, true);
  return l;
}

// Destroys the listing nodes and drops the pointers to them in the same step, so lateUpdate() and
// state() find no dead rows. The own line is left alone.
void BoardView::ClearRows() {
  // Last first, as the list was built.
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
    (*it)->node().destroy();
  }
  rows_.clear();
  lines_.clear();
}

void BoardView::Begin() {
  ClearRows();
  own_line_.reset();
  failed_.clear();
  if (listPanel) {
    listPanel->setActive(false);
  }
  if (ownPanel) {
    ownPanel->setActive(false);
  }
  if (messageText) {
    messageText->node().setActive(false);
  }
  if (loading) {
    loading->setActive(true);
  }
}

// Replaces the rows but leaves the spinner running; ShowOwn() or Fail() takes it away. Row centres
// lie 118 apart, at 59, 177, 295 and so on down the content.
void BoardView::ShowRows(const std::vector<BoardLine>& rows) {
  ClearRows();
  if (listPanel) {
    listPanel->setActive(true);
  }
  if (!content) {
    return;
  }
  const float width = content->rect.sizeDelta.x;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    BoardListing& l = makeBoardListing(*content, "Row" + std::to_string(i + 1),
                                       {0.f, kRowHeight * static_cast<float>(i) + kRowHeight / 2.f},
                                       width - 20.f, false);
    l.Show(rows[i], rng_);
    rows_.push_back(&l);
  }
  lines_ = rows;
  // A hundred rows make the content 11800 high; an empty list keeps a height of 10. The height is
  // set before the scroll position, which is a fraction of it, with 1 as the top.
  content->rect.sizeDelta.y = std::max(kRowHeight * static_cast<float>(rows.size()), 10.f);
  if (scroll) {
    scroll->setVerticalNormalizedPosition(1.f);
  }
}

void BoardView::awake() {
  saved_handle_ = PromoteDialog::onProfileSaved.Add(
      [this](const std::string& name, int avatar) { ShowSavedProfile(name, avatar); });
}

void BoardView::onDestroy() {
  PromoteDialog::onProfileSaved.Remove(saved_handle_);
}

void BoardView::ShowSavedProfile(const std::string& name, int avatar) {
  const std::string id = own_line_ ? own_line_->playfabId : CurrencyHandler::GetPlayerReferral();
  if (id.empty()) {
    return;
  }
  auto take = [&](BoardLine& line) {
    if (line.playfabId != id) {
      return false;
    }
    if (!name.empty()) {
      line.name = name;
    }
    line.avatar = avatar;
    return true;
  };
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (take(lines_[i]) && i < rows_.size()) {
      rows_[i]->Show(lines_[i], rng_);
    }
  }
  if (own_line_ && take(*own_line_) && own) {
    own->Show(*own_line_, rng_);
  }
}

void BoardView::ShowOwn(const BoardLine& line) {
  own_line_ = line;
  if (own) {
    own->Show(line, rng_);
  }
  if (ownPanel) {
    ownPanel->setActive(true);
  }
  if (loading) {
    loading->setActive(false);
  }
}

// Hides only the spinner, so rows or an own line that already arrived stay visible.
void BoardView::Fail(std::string_view logical_message) {
  failed_ = std::string(logical_message);
  if (loading) {
    loading->setActive(false);
  }
  if (messageText) {
    messageText->node().setActive(true);
    setPersianText(*messageText, logical_message);
  }
}

// Keeps a row active while it lies within two row heights of the visible area. With a row height
// of 118 and a view from y 300 to 1290, the margin is 236, so a row whose top is at 1500 stays on
// and one at 1600 goes off. Returning early on an empty list also avoids dividing by zero rows.
void BoardView::lateUpdate() {
  if (!content || !listPanel || rows_.empty() || !listPanel->activeSelf()) {
    return;
  }
  const engine::Rect view = listPanel->layoutRect();
  const engine::Rect box = content->layoutRect();
  // A scale other than one is taken from the content's drawn height.
  const float row_h = box.h / static_cast<float>(rows_.size());
  const float margin = 2.f * row_h;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const float top = box.y + row_h * static_cast<float>(i);
    const bool near = top + row_h >= view.y - margin && top <= view.y + view.h + margin;
    // setActive() is called only when the state changes, not for each row in each frame.
    if (rows_[i]->node().activeSelf() != near) {
      rows_[i]->node().setActive(near);
    }
  }
}

bool BoardView::loadingShown() const {
  return loading && loading->activeSelf();
}

bool BoardView::listShown() const {
  return listPanel && listPanel->activeSelf();
}

nlohmann::json BoardView::state() const {
  // avatar is the picture on screen and avatar_sent the number from the backend; they differ when
  // 0 was replaced by a random picture.
  auto lineJson = [](const BoardLine& l, const BoardListing* shown) {
    return nlohmann::json{{"rank", l.rank},
                          {"id", l.playfabId},
                          {"name", l.name},
                          {"score", l.score},
                          {"avatar", shown ? shown->avatarShown() : l.avatar},
                          {"avatar_sent", l.avatar},
                          {"badge", shown ? shown->badgeShown() : l.medal}};
  };
  nlohmann::json rows = nlohmann::json::array();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    rows.push_back(lineJson(lines_[i], i < rows_.size() ? rows_[i] : nullptr));
  }
  return {{"loading", loadingShown()},
          {"shown", listShown()},
          {"rows", std::move(rows)},
          {"own", own_line_ ? lineJson(*own_line_, own) : nlohmann::json()},
          {"error", failed_}};
}

BoardView& buildBoardView(engine::Node& dialog_root, engine::Node& panel, engine::Vec2 panel_size) {
  auto& v = dialog_root.addComponent<BoardView>();
  const float w = panel_size.x - 80.f;
  // Below the frame's title ribbon, which grows with the panel's height.
  const float list_top = 300.f * panel_size.y / 1720.f + 20.f;
  const float own_h = 160.f;
  const float list_h = panel_size.y - list_top - own_h - 250.f;
  engine::Node& list = look::place(panel, "List", {0.f, list_top + list_h / 2.f}, {w, list_h});
  const SocialPalette& palette = socialPalette(DisplaySettings::HighContrast());
  list.addComponent<engine::Image>(palette.list).raycastEnabled = true;
  engine::Node& content = list.addChild("Content");
  // Anchors and pivot sit at the top centre, so the content grows downwards when ShowRows()
  // changes its height.
  content.rect.anchorMin = {0.5f, 1.f};
  content.rect.anchorMax = {0.5f, 1.f};
  content.rect.pivot = {0.5f, 1.f};
  content.rect.sizeDelta = {w, 10.f};
  v.scroll = &list.addComponent<engine::ScrollRect>(content);
  v.content = &content;
  v.listPanel = &list;

  engine::Node& own =
      look::place(panel, "Own", {0.f, list_top + list_h + 20.f + own_h / 2.f}, {w, own_h});
  look::addText(own, "Caption", "جایگاه شما", {0.f, 22.f}, {w, 44.f}, 32, palette.caption, true);
  v.own = &makeBoardListing(own, "Line", {0.f, 48.f + 54.f}, w - 20.f, true);
  v.ownPanel = &own;

  // The spinner and the message are children of the panel, not of the list, so they can show while
  // the list is hidden.
  engine::Node& loading = look::place(panel, "Loading", {0.f, list_top + list_h / 2.f}, {w, 300.f});
  engine::Node& spin = look::place(loading, "Spinner", {0.f, 90.f}, {120.f, 120.f});
  spin.addComponent<engine::Image>(look::artPath("icon_shuffle"), look::kHeader).raycastEnabled =
      false;
  spin.addComponent<Spinner>();
  look::addText(loading, "Text", "در حال دریافت جدول…", {0.f, 220.f}, {w, 80.f}, 40,
                palette.rowText);
  v.loading = &loading;

  v.messageText = &look::addText(panel, "Message", "", {0.f, list_top + list_h / 2.f},
                                 {w - 60.f, 260.f}, 40, palette.rowText, false, true);
  v.messageText->node().setActive(false);
  // Comes last because it needs the pointers set above; it hides the list and the own line and
  // leaves the spinner showing.
  v.Begin();
  return v;
}

}  // namespace quillo::social
