#pragma once

#include <memory>

#include "engine/inspector.hpp"
#include "framework/dialog.hpp"

namespace quillo::social {

class BoardView;

// Which board a dialog shows.
enum class BoardKind {
  Overall,  // "PlayerHighScore", fed by the overall score
  League,   // "PlayerLeagueScore", fed by this period's league score
};

// The overall leaderboard and the league board: each opening signs in, posts
// the player's score, then shows the top hundred and the player's own line.
// The league board first checks the internet and the league period. Any
// failure takes the spinner away with a message and shows the no-internet
// dialog once; answers that come after the dialog closed are dropped.
class BoardDialog : public Dialog {
 public:
  BoardKind kind = BoardKind::Overall;
  BoardView* view = nullptr;

  BoardDialog();
  ~BoardDialog() override;

  // Opens the profile dialog over the board.
  void EditProfile();
  void CloseClick();

  void awake() override;
  void start() override;

 private:
  void login();
  void post();
  void readBoards();
  void fail(const char* what, const std::string& report);
  const char* statistic() const;

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::Inspector::Token token_;
  bool failed_ = false;
};

// Builds the dialog objects (registered as LeaderBoard and LeagueLeaderBoard).
std::unique_ptr<engine::Node> makeLeaderBoardDialog();
std::unique_ptr<engine::Node> makeLeagueBoardDialog();

}  // namespace quillo::social
