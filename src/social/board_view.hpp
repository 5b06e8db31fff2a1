#pragma once

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "social/board_line.hpp"

namespace engine {
class Image;
class Node;
class ScrollRect;
class Text;
}  // namespace engine

namespace quillo::social {

// One line of a board: rank, medal, avatar, shaped name and score.
class BoardListing : public engine::Component {
 public:
  engine::Text* rankText = nullptr;
  engine::Text* nameText = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Image* badge = nullptr;
  engine::Image* avatarImage = nullptr;

  // 1-4 shows that picture, 0 a random one (drawn anew each time); others leave it.
  void SetAvatar(int n, std::mt19937& rng);
  // 1-3 shows that medal; anything else hides it.
  void SetBadge(int d);
  void Show(const BoardLine& line, std::mt19937& rng);

  int avatarShown() const { return avatar_; }
  int badgeShown() const { return badge_; }

 private:
  int avatar_ = 0;
  int badge_ = 0;
};

// Builds a listing node at `center` (top-centre of the parent), `width` wide.
BoardListing& makeBoardListing(engine::Node& parent, std::string name, engine::Vec2 center,
                               float width, bool own);

// A board on a dialog: the loading spinner, the scrolling list of up to a
// hundred lines and the player's own line, and a message when it cannot load.
class BoardView : public engine::Component {
 public:
  engine::Node* loading = nullptr;
  engine::Node* listPanel = nullptr;
  engine::Node* content = nullptr;
  engine::ScrollRect* scroll = nullptr;
  engine::Node* ownPanel = nullptr;
  BoardListing* own = nullptr;
  engine::Text* messageText = nullptr;

  // Back to the spinner with no lines (each opening starts from scratch).
  void Begin();
  void ShowRows(const std::vector<BoardLine>& rows);
  void ShowOwn(const BoardLine& line);
  // The spinner goes and a message stands in its place.
  void Fail(std::string_view logical_message);
  void ClearRows();

  bool loadingShown() const;
  bool listShown() const;
  nlohmann::json state() const;

  // Only the lines in or next to the view are drawn.
  void lateUpdate() override;
  void awake() override;
  void onDestroy() override;
  // The player's own lines take a newly saved name and avatar.
  void ShowSavedProfile(const std::string& name, int avatar);

  static constexpr float kRowHeight = 118.f;

 private:
  std::vector<BoardListing*> rows_;
  std::vector<BoardLine> lines_;
  std::optional<BoardLine> own_line_;
  std::string failed_;
  int saved_handle_ = 0;
  std::mt19937 rng_{std::random_device{}()};
};

// The frame both boards share, inside a dialog panel of the given size.
BoardView& buildBoardView(engine::Node& dialog_root, engine::Node& panel, engine::Vec2 panel_size);

}  // namespace quillo::social
