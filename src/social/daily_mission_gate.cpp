#include "social/daily_mission_gate.hpp"

#include <memory>
#include <random>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/contrast_follower.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/my_button.hpp"
#include "framework/persian_label.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_look.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "online/connectivity_probe.hpp"
#include "online/device_login.hpp"
#include "online/online_settings.hpp"
#include "online/playfab_client.hpp"
#include "platform/http_transport.hpp"
#include "player/currency_handler.hpp"
#include "player/daily_event_timer.hpp"
#include "player/game_data_controller.hpp"
#include "player/time_manager.hpp"
#include "social/board_line.hpp"
#include "social/league_period.hpp"
#include "social/no_internet.hpp"
#include "social/promote_dialog.hpp"
#include "social/social_palette.hpp"
#include "social/title_data_check.hpp"
#include "text/digits.hpp"

namespace quillo::social {
namespace {

constexpr const char* kNoExamToday = "آزمون امروز در دسترس نیست.";

// The timer's label in Persian, its countdown in Persian digits.
std::string persianTimerLabel(const std::string& label) {
  auto tail = [&label](const char* prefix) {
    return text::toDisplayDigits(label.substr(std::string_view(prefix).size()));
  };
  if (label.starts_with(DailyEventTimer::kStarted)) {
    return "زمان باقی‌مانده‌ی آزمون: " + tail(DailyEventTimer::kStarted);
  }
  if (label.starts_with(DailyEventTimer::kStartingSoon)) {
    return "آزمون امروز تا " + tail(DailyEventTimer::kStartingSoon) +
           " دیگر آغاز می‌شود.";
  }
  if (label == DailyEventTimer::kOver) {
    return "آزمون امروز تمام شد؛ فردا برگردید.";
  }
  return "در حال بررسی زمان…";
}

const char* phaseName(DailyMissionSceneController::Phase p) {
  switch (p) {
    case DailyMissionSceneController::Phase::Loading:
      return "loading";
    case DailyMissionSceneController::Phase::Offline:
      return "offline";
    case DailyMissionSceneController::Phase::Failed:
      return "failed";
    case DailyMissionSceneController::Phase::Ready:
      return "ready";
  }
  return "loading";
}

}  // namespace

DailyMissionSceneController::DailyMissionSceneController() = default;
DailyMissionSceneController::~DailyMissionSceneController() {
  *alive_ = false;
  PromoteDialog::onProfileSaved.Remove(saved_handle_);
}

// True only for the latest attempt. When attempt 2 has begun, an answer that carries generation 1
// fails here.
bool DailyMissionSceneController::current(std::uint64_t generation) const {
  return generation == generation_;
}

void DailyMissionSceneController::awake() {
  // A name or picture saved while the gate is up shows on its line at once.
  saved_handle_ = PromoteDialog::onProfileSaved.Add([this](const std::string& name, int avatar) {
    if (!league_) {
      return;
    }
    if (!name.empty()) {
      league_->name = name;
    }
    league_->avatar = avatar;
    if (currentPlayerNameText) {
      setPersianText(
          *currentPlayerNameText,
          online::DeviceLogin::shownName(league_->name, CurrencyHandler::GetPlayerReferral()));
    }
    if (avatarImage && avatar >= 1 && avatar <= 4) {
      avatarImage->sprite = look::artPath("avatar_" + std::to_string(avatar));
    }
  });
  time_ = std::make_unique<TimeManager>(platform::defaultHttp(), online::settings().time_url);
  time_->awake();
  timer_ = std::make_unique<DailyEventTimer>(*time_);
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    nlohmann::json league = nullptr;
    if (league_) {
      league = {{"rank", league_->rank},
                {"name", league_->name},
                {"score", league_->score},
                {"avatar", league_->avatar}};
    }
    state["mission"] = {
        {"phase", phaseName(phase_)},
        {"cover", loadingPanel && loadingPanel->activeSelf()},
        {"attempts", attempts_},
        {"exam_button",
         {{"enabled", examButton && examButton->interactable()},
          {"label", timeLabel ? timeLabel->logicalText() : std::string()},
          {"timer", timer_started_ ? timer_->label() : std::string()}}},
        {"exam_number", examNumber ? nlohmann::json(*examNumber) : nlohmann::json()},
        {"prize", prize_},
        {"status", statusText ? statusText->logicalText() : std::string()},
        {"league", league}};
  });
}

// The exam button starts disabled; only update() enables it, once the timer has been started from
// usable title data.
void DailyMissionSceneController::start() {
  if (timeLabel) {
    setPersianText(*timeLabel, "در حال بررسی زمان…");
  }
  if (examButton) {
    examButton->setInteractable(false);
  }
  attempt();
}

void DailyMissionSceneController::TryAgain() {
  attempt();
}

// Starts the whole chain from the probe on, both for the first try and for each retry. Without a
// backend address it returns before taking a new generation and queues no retry.
void DailyMissionSceneController::attempt() {
  // A build with no backend set up has nothing to wait for or to tell the
  // player: the gate stays shut and the scene plays on.
  if (online::settings().apiBaseUrl().empty()) {
    spdlog::warn("mission: no backend configured; the daily mission stays closed");
    phase_ = Phase::Offline;
    if (loadingPanel) {
      loadingPanel->setActive(false);
    }
    if (statusText) {
      statusText->node().setActive(true);
      setPersianText(*statusText, "مأموریت روزانه در دسترس نیست.");
    }
    return;
  }
  // A newer attempt makes every answer of the older one stale.
  const std::uint64_t generation = ++generation_;
  ++attempts_;
  phase_ = Phase::Loading;
  if (loadingPanel) {
    loadingPanel->setActive(true);
  }
  std::weak_ptr<bool> alive = alive_;
  online::ConnectivityProbe::run(platform::defaultHttp(), [this, alive, generation](bool online) {
    // The alive test must come first, because current() reads a member of the controller.
    if (alive.expired() || !current(generation)) {
      return;
    }
    if (!online) {
      spdlog::info("mission: no internet; trying again in {} s", kRetrySec);
      phase_ = Phase::Offline;
      // The text says it waits; the cover goes until the next try.
      if (loadingPanel) {
        loadingPanel->setActive(false);
      }
      if (statusText) {
        statusText->node().setActive(true);
        setPersianText(
            *statusText,
            "بدون اینترنت؛ کمی بعد دوباره تلاش می‌کنیم…");
      }
      // Once per spell offline: the retries underneath stay silent.
      if (!told_offline_) {
        // The flag is set only if ShowNoInternetOnce() returns true. If it returns false, the next
        // offline retry asks again.
        told_offline_ = ShowNoInternetOnce() || told_offline_;
      }
      // Cancelling by name first keeps a single retry queued, however many failures ask for one.
      cancelInvoke("TryAgain");
      invoke(
          "TryAgain", [this] { TryAgain(); }, kRetrySec);
      return;
    }
    // Being online ends the offline spell, so a later loss of connection may show the dialog
    // again.
    told_offline_ = false;
    time_->StartScene();
    online::DeviceLogin::Options o;
    o.steps = {online::LoginStep::NameAndId, online::LoginStep::Avatar};
    o.next = [this, alive, generation](const online::LoginResult&) {
      if (!alive.expired() && current(generation)) {
        afterLogin(generation);
      }
    };
    // Only the lifetime is tested here and in the other error callbacks; failed() compares the
    // generation itself.
    o.failed = [this, alive, generation](const online::PlayFabError& e) {
      if (!alive.expired()) {
        failed(generation, e.GenerateErrorReport());
      }
    };
    online::DeviceLogin::run(online::playFab(), std::move(o));
  });
}

// Common end for errors after the probe: sign-in, title data, league post and league line. It
// shows the text and queues a retry but leaves the exam timer as it is, so an exam that title data
// already opened goes on counting down.
void DailyMissionSceneController::failed(std::uint64_t generation, const std::string& report) {
  if (!current(generation)) {
    return;
  }
  spdlog::info("mission: the server did not answer: {}; trying again in {} s", report, kRetrySec);
  // The cover goes: the scene stays usable while the gate waits to retry.
  phase_ = Phase::Failed;
  if (loadingPanel) {
    loadingPanel->setActive(false);
  }
  if (statusText) {
    statusText->node().setActive(true);
    setPersianText(*statusText,
                   "اتصال به سرور برقرار نشد؛ کمی بعد دوباره تلاش "
                   "می‌کنیم…");
  }
  cancelInvoke("TryAgain");
  invoke(
      "TryAgain", [this] { TryAgain(); }, kRetrySec);
}

// Takes the exam and the prize from one title data answer, then goes on to the league. The exam
// part does not wait for the league: its timer can already run while the league line is still
// being fetched.
void DailyMissionSceneController::afterLogin(std::uint64_t generation) {
  std::weak_ptr<bool> alive = alive_;
  online::playFab().GetTitleData(
      {},
      [this, alive, generation](const online::GetTitleDataResult& r) {
        if (alive.expired() || !current(generation)) {
          return;
        }
        MissionTitleData data = checkMissionTitleData(r.Data);
        prize_ = data.prize;
        if (PrizeMountText) {
          setPersianText(*PrizeMountText, data.prize);
        }
        // EnterExam() reads the number and the address later, so they are kept on the controller.
        examNumber = data.examNumber;
        examUrl = data.examUrl;
        leagueNumber = data.leaguePeriod;
        // The exam number is dereferenced only behind this test. exam_closed_ is cleared as well,
        // so a retry can reopen an exam that an earlier answer had closed.
        if (data.examUsable()) {
          exam_closed_ = false;
          timer_->StartTimer(data.startTime, data.endTime, *data.examNumber);
          timer_started_ = true;
        } else {
          // The exam stays shut rather than open on a guess.
          exam_closed_ = true;
          timer_started_ = false;
          if (examButton) {
            examButton->setInteractable(false);
          }
          if (timeLabel) {
            setPersianText(*timeLabel, kNoExamToday);
          }
        }
        // The league score is posted whether or not there is a usable exam today.
        postLeague(generation, ApplyLeaguePeriod(data.leaguePeriod));
      },
      [this, alive, generation](const online::PlayFabError& e) {
        if (!alive.expired()) {
          failed(generation, e.GenerateErrorReport());
        }
      });
}

void DailyMissionSceneController::postLeague(std::uint64_t generation, std::int32_t score) {
  std::weak_ptr<bool> alive = alive_;
  online::ExecuteCloudScriptRequest post;
  post.FunctionName = "UpdatePlayerLeagueStats";
  post.FunctionParameter = {{"highScore", score}};
  post.GeneratePlayStreamEvent = true;
  online::playFab().ExecuteCloudScript(
      post,
      [this, alive, generation](const online::ExecuteCloudScriptResult& res) {
        if (alive.expired() || !current(generation)) {
          return;
        }
        if (!res.FunctionResult.is_object()) {
          failed(generation, "the league function answered no result");
          return;
        }
        online::GetLeaderboardAroundPlayerRequest mine;
        mine.StatisticName = "PlayerLeagueScore";
        mine.MaxResultsCount = 1;
        mine.ProfileConstraints = online::PlayerProfileViewConstraints{true, true};
        online::playFab().GetLeaderboardAroundPlayer(
            mine,
            [this, alive, generation](const online::GetLeaderboardResult& r) {
              if (alive.expired() || !current(generation)) {
                return;
              }
              if (r.Leaderboard.empty()) {
                failed(generation, "no league line for the player");
                return;
              }
              BoardLine line = boardLineOf(r.Leaderboard.front());
              static std::mt19937 rng{std::random_device{}()};
              if (line.avatar == 0) {
                line.avatar = std::uniform_int_distribution<int>(1, 4)(rng);
              }
              league_ = League{line.rank, line.name, line.score, line.avatar};
              if (currentPlayerDeegreText) {
                setPersianText(*currentPlayerDeegreText,
                               "رتبه‌ی " + text::displayNumber(line.rank));
              }
              if (currentPlayerNameText) {
                setPersianText(*currentPlayerNameText,
                               online::DeviceLogin::shownName(line.name, line.playfabId));
              }
              if (currentPlayerScoreText) {
                setPersianText(*currentPlayerScoreText,
                               text::displayNumber(line.score) + " امتیاز لیگ");
              }
              if (avatarImage) {
                avatarImage->sprite = look::artPath("avatar_" + std::to_string(line.avatar));
              }
              if (leagueLine) {
                leagueLine->setActive(true);
              }
              if (statusText) {
                statusText->node().setActive(false);
              }
              if (loadingPanel) {
                loadingPanel->setActive(false);
              }
              phase_ = Phase::Ready;
            },
            [this, alive, generation](const online::PlayFabError& e) {
              if (!alive.expired()) {
                failed(generation, e.GenerateErrorReport());
              }
            });
      },
      [this, alive, generation](const online::PlayFabError& e) {
        if (!alive.expired()) {
          failed(generation, e.GenerateErrorReport());
        }
      });
}

// Does nothing until usable title data has started the timer. After that the button is set anew
// each frame, so it opens and closes with the exam's window and stays off while EnterExam() waits
// for its probe.
void DailyMissionSceneController::update() {
  if (!timer_started_ || exam_closed_) {
    return;
  }
  // Real seconds: the window runs on even while the game is paused.
  timer_->update(engine::App::get().time().unscaledDeltaTime);
  if (examButton) {
    examButton->setInteractable(timer_->buttonInteractable() && !entering_);
  }
  showTimerLabel();
}

// The label is built each frame, but the text is set only when it differs from the last one, which
// saves shaping the same Persian text again.
void DailyMissionSceneController::showTimerLabel() {
  if (!timeLabel) {
    return;
  }
  std::string text = persianTimerLabel(timer_->label());
  if (text != exam_text_) {
    exam_text_ = text;
    setPersianText(*timeLabel, text);
  }
}

// Repeats the timer's test at the moment of the tap, then probes the connection before leaving the
// scene. entering_ makes further taps return until the probe has answered.
void DailyMissionSceneController::EnterExam() {
  if (entering_ || exam_closed_ || !examNumber || !timer_->buttonInteractable()) {
    return;
  }
  entering_ = true;
  if (loadingPanel) {
    loadingPanel->setActive(true);
  }
  Sound::Effect(Sound::Others::Button);
  std::weak_ptr<bool> alive = alive_;
  online::ConnectivityProbe::run(platform::defaultHttp(), [this, alive](bool online) {
    // The generation is not compared here on purpose of the flag below: a retry that starts during
    // the probe must not swallow the answer, or entering_ would stay true and the button disabled.
    if (alive.expired()) {
      return;
    }
    // Cleared for both outcomes, so the player can tap again after an offline answer.
    entering_ = false;
    if (loadingPanel) {
      loadingPanel->setActive(false);
    }
    if (!online) {
      spdlog::info("mission: no internet to enter the exam");
      ShowNoInternetOnce();
      return;
    }
    // The exam's number and address are stored and saved before the scene changes, since this
    // controller's own copies belong to the scene being left.
    if (GameDataController* gd = GameDataController::instance) {
      gd->lastUserExamNumber = *examNumber;
      gd->examUrl = examUrl;
      gd->Save();
    }
    spdlog::info("mission: entering exam {}", *examNumber);
    CUtils::LoadScene(kExamScene, true);
  });
}

bool AttachDailyMissionGate(engine::Scene& scene) {
  engine::Node* slot = scene.root().find("Canvas/Home/DailyMissionGate");
  if (!slot) {
    spdlog::error("mission: the scene has no Canvas/Home/DailyMissionGate slot");
    return false;
  }
  auto& c = slot->addComponent<DailyMissionSceneController>();
  DailyMissionSceneController* p = &c;
  const float w = slot->rect.sizeDelta.x;
  engine::Node& bg = look::place(*slot, "Panel", {0.f, 105.f}, {w, 210.f});
  using P = SocialPalette;
  auto paint = std::make_shared<PalettePaint<P>>(&socialPalette);
  const P& palette = socialPalette(DisplaySettings::HighContrast());
  auto text = [&](engine::Node& parent, std::string name, engine::Vec2 at, engine::Vec2 size,
                  int font, PalettePaint<P>::Field color, bool bold = false, bool wrap = false) {
    return &paint->text(
        look::addText(parent, std::move(name), "", at, size, font, palette.*color, bold, wrap),
        color);
  };
  paint->image(bg.addComponent<engine::Image>(palette.gatePanel), &P::gatePanel).raycastEnabled =
      false;

  c.PrizeMountText = text(*slot, "Prize", {0.f, 30.f}, {w - 40.f, 50.f}, 32, &P::gatePrize, true);
  // The player's league line on the right, read first.
  engine::Node& line = look::place(*slot, "League", {w / 2.f - 215.f, 128.f}, {390.f, 140.f});
  c.avatarImage =
      &look::addPicture(line, "Avatar", look::artPath("avatar_1"), {140.f, 70.f}, {110.f, 110.f});
  c.currentPlayerNameText =
      text(line, "Name", {-55.f, 32.f}, {270.f, 56.f}, 36, &P::gateText, true);
  c.currentPlayerNameText->setBestFit(true, 22);
  c.currentPlayerDeegreText = text(line, "Rank", {-55.f, 82.f}, {270.f, 44.f}, 30, &P::gateText);
  c.currentPlayerScoreText = text(line, "Score", {-55.f, 122.f}, {270.f, 40.f}, 28, &P::gateScore);
  line.setActive(false);
  c.leagueLine = &line;
  c.statusText = text(*slot, "Status", {w / 2.f - 200.f, 128.f}, {360.f, 130.f}, 28, &P::gateText,
                      false, true);

  auto& exam = look::addButton(*slot, "Exam", "ورود به آزمون", {-90.f, 112.f}, {300.f, 100.f},
                               look::ButtonStyle::Primary, [p] { p->EnterExam(); });
  c.examButton = &exam;
  look::greyWhenOff(exam, look::ButtonStyle::Primary);
  c.timeLabel = text(*slot, "ExamTime", {-90.f, 188.f}, {330.f, 40.f}, 24, &P::gateText);
  c.timeLabel->setBestFit(true, 16);

  // Covers the gate only while it loads; the league button stays above it.
  engine::Node& cover = look::place(*slot, "Loading", {0.f, 105.f}, {w, 210.f});
  cover.addComponent<engine::Image>(engine::Color{18, 10, 40, 150});
  engine::Node& spin = look::place(cover, "Spinner", {w / 2.f - 215.f, 105.f}, {80.f, 80.f});
  spin.addComponent<engine::Image>(look::artPath("icon_shuffle"), look::kWhite).raycastEnabled =
      false;
  spin.addComponent<Spinner>();
  c.loadingPanel = &cover;

  auto& league = look::addIconButton(*slot, "LeagueBoard", "icon_leaderboard", "جدول لیگ",
                                     {-w / 2.f + 75.f, 112.f}, 120.f, nullptr);
  league.node().addComponent<ButtonOpenDialog>(DialogType::LeagueLeaderBoard,
                                               DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  paint->text(look::addText(*slot, "LeagueLabel", "لیگ", {-w / 2.f + 75.f, 190.f}, {140.f, 36.f},
                            26, palette.gateText, true),
              &P::gateText);
  slot->addComponent<ContrastFollower>([paint](bool high) { paint->apply(high); });
  return true;
}

}  // namespace quillo::social
