/*
 * Runs the chain of online calls behind both board dialogs and builds their nodes. start() puts
 * the view on its spinner, then login(), post() and readBoards() follow one another through
 * callbacks; the League kind adds an internet probe before login() and a title data read before
 * its post. The two reads at the end go out together, and the spinner leaves when the own line
 * arrives. Each network callback holds a weak_ptr to alive_ and tests it before touching the
 * dialog, and errors end in fail().
 */
#include "social/board_dialog.hpp"

#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "engine/ui/button.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/sound.hpp"
#include "online/connectivity_probe.hpp"
#include "online/device_login.hpp"
#include "online/playfab_client.hpp"
#include "platform/http_transport.hpp"
#include "social/board_line.hpp"
#include "social/board_view.hpp"
#include "social/league_period.hpp"
#include "social/no_internet.hpp"
#include "social/title_data_check.hpp"

namespace quillo::social {
namespace {

constexpr const char* kNoConnection =
    "اتصال به سرور برقرار نشد.\nاینترنت خود را بررسی کنید و جدول را دوباره باز کنید.";

online::PlayerProfileViewConstraints profileShown() {
  return {true, true};
}

}  // namespace

BoardDialog::BoardDialog() = default;
// The callbacks hold only weak_ptrs, so it is the release of alive_ with the dialog that makes
// their expired() test true.
BoardDialog::~BoardDialog() {
  *alive_ = false;
}

const char* BoardDialog::statistic() const {
  return kind == BoardKind::League ? "PlayerLeagueScore" : "PlayerHighScore";
}

void BoardDialog::awake() {
  Dialog::awake();
  // kind and view are read at each query, not captured here, so makeBoard() may set them after
  // adding the component.
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    if (view) {
      state[kind == BoardKind::League ? "league" : "leaderboard"] = view->state();
    }
  });
}

// Needs kind and view to be set already: kind picks the path, and without a view no request is
// sent.
void BoardDialog::start() {
  if (!view) {
    return;
  }
  view->Begin();
  spdlog::info("{}: opened", kind == BoardKind::League ? "league" : "leaderboard");
  if (kind == BoardKind::Overall) {
    login();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  online::ConnectivityProbe::run(platform::defaultHttp(), [this, alive](bool online) {
    if (alive.expired()) {
      return;
    }
    if (!online) {
      fail("the internet check", "probe failed");
      return;
    }
    login();
  });
}

// Logs each failure but shows the message and the dialog for the first one only. When both reads
// in readBoards() fail, the second stops at the failed_ test.
void BoardDialog::fail(const char* what, const std::string& report) {
  spdlog::info("{}: {} failed: {}", kind == BoardKind::League ? "league" : "leaderboard", what,
               report);
  if (failed_) {
    return;
  }
  failed_ = true;
  if (view) {
    view->Fail(kNoConnection);
  }
  ShowNoInternetOnce();
}

void BoardDialog::login() {
  std::weak_ptr<bool> alive = alive_;
  online::DeviceLogin::Options o;
  o.steps = {online::LoginStep::Avatar, online::LoginStep::NameAndId};
  o.next = [this, alive](const online::LoginResult&) {
    if (!alive.expired()) {
      post();
    }
  };
  o.failed = [this, alive](const online::PlayFabError& e) {
    if (!alive.expired()) {
      fail("sign-in", e.GenerateErrorReport());
    }
  };
  online::DeviceLogin::run(online::playFab(), std::move(o));
}

// The overall score can be sent at once. The league score needs the title data first, because
// ApplyLeaguePeriod() takes the period and returns the score to post. send is copied into the
// title data callback, which runs after this method has returned.
void BoardDialog::post() {
  std::weak_ptr<bool> alive = alive_;
  auto send = [this, alive](std::int32_t score) {
    if (alive.expired()) {
      return;
    }
    online::ExecuteCloudScriptRequest r;
    r.FunctionName = kind == BoardKind::League ? "UpdatePlayerLeagueStats" : "UpdatePlayerStats";
    r.FunctionParameter = {{"highScore", score}};
    r.GeneratePlayStreamEvent = true;
    online::playFab().ExecuteCloudScript(
        r,
        [this, alive](const online::ExecuteCloudScriptResult& res) {
          if (alive.expired()) {
            return;
          }
          // A call that succeeds can still bring back no object; that counts as a failure and the
          // boards are not read.
          if (!res.FunctionResult.is_object()) {
            fail("posting the score", "the server function answered no result");
            return;
          }
          readBoards();
        },
        [this, alive](const online::PlayFabError& e) {
          if (!alive.expired()) {
            fail("posting the score", e.GenerateErrorReport());
          }
        });
  };
  if (kind == BoardKind::Overall) {
    send(OverallScore());
    return;
  }
  online::playFab().GetTitleData(
      {},
      [this, alive, send](const online::GetTitleDataResult& data) {
        if (!alive.expired()) {
          send(ApplyLeaguePeriod(leaguePeriodOf(data.Data)));
        }
      },
      [this, alive](const online::PlayFabError& e) {
        if (!alive.expired()) {
          fail("reading the title data", e.GenerateErrorReport());
        }
      });
}

// Runs once the score post has been answered. Neither request waits for the other, so the rows and
// the own line can come in either order, and one can fail while the other fills its part.
void BoardDialog::readBoards() {
  std::weak_ptr<bool> alive = alive_;
  online::GetLeaderboardRequest top;
  top.StatisticName = statistic();
  // Positions count from 0, so this asks for positions 0 to 99, shown as ranks 1 to 100.
  top.StartPosition = 0;
  top.MaxResultsCount = 100;
  top.ProfileConstraints = profileShown();
  online::playFab().GetLeaderboard(
      top,
      [this, alive](const online::GetLeaderboardResult& r) {
        if (!alive.expired() && view) {
          view->ShowRows(boardLinesOf(r.Leaderboard));
        }
      },
      [this, alive](const online::PlayFabError& e) {
        if (!alive.expired()) {
          fail("reading the board", e.GenerateErrorReport());
        }
      });
  online::GetLeaderboardAroundPlayerRequest mine;
  mine.StatisticName = statistic();
  // A window of one entry around the player is the player's own entry.
  mine.MaxResultsCount = 1;
  mine.ProfileConstraints = profileShown();
  online::playFab().GetLeaderboardAroundPlayer(
      mine,
      [this, alive](const online::GetLeaderboardResult& r) {
        if (alive.expired() || !view) {
          return;
        }
        if (r.Leaderboard.empty()) {
          fail("reading the own line", "no entry for the player");
          return;
        }
        view->ShowOwn(boardLineOf(r.Leaderboard.front()));
      },
      [this, alive](const online::PlayFabError& e) {
        if (!alive.expired()) {
          fail("reading the own line", e.GenerateErrorReport());
        }
      });
}

void BoardDialog::EditProfile() {
  Sound::Effect(Sound::Others::Button);
  if (DialogController::instance) {
    DialogController::instance->ShowDialog(DialogType::EditProfile, DialogShow::STACK);
  }
}

void BoardDialog::CloseClick() {
  PlayButton();
  Close();
}

namespace {

std::unique_ptr<engine::Node> makeBoard(BoardKind kind) {
  const engine::Vec2 size{980.f, 1720.f};
  const bool league = kind == BoardKind::League;
  auto frame = look::makeDialogFrame(league ? "LeagueBoardDialog" : "LeaderBoardDialog", size,
                                     league ? "جدول لیگ" : "برترین‌ها");
  auto& d = frame.root->addComponent<BoardDialog>();
  d.kind = kind;
  BoardDialog* p = &d;
  if (frame.close) {
    frame.close->addListener([p] { p->CloseClick(); });
  }
  d.view = &buildBoardView(*frame.root, *frame.panel, size);
  look::addButton(*frame.panel, "EditProfile", "نمایه‌ی من", {0.f, size.y - 150.f},
                  {420.f, 130.f}, look::ButtonStyle::Accent, [p] { p->EditProfile(); });
  // A member of a local struct is not moved implicitly on return, and a unique_ptr cannot be
  // copied, so the move is spelled out.
  return std::move(frame.root);
}

}  // namespace

std::unique_ptr<engine::Node> makeLeaderBoardDialog() {
  return makeBoard(BoardKind::Overall);
}

std::unique_ptr<engine::Node> makeLeagueBoardDialog() {
  return makeBoard(BoardKind::League);
}

}  // namespace quillo::social
