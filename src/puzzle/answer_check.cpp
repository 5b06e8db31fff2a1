#include "puzzle/answer_check.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "ads/rewarded_videos.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/routine.hpp"
#include "framework/sound.hpp"
#include "levels/game_level.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "puzzle/extra_word.hpp"
#include "puzzle/line_word.hpp"
#include "puzzle/main_controller.hpp"
#include "puzzle/puzzle_dialogs.hpp"
#include "puzzle/star_slide_controller.hpp"
#include "puzzle/text_preview.hpp"
#include "puzzle/word_region.hpp"
#include "puzzle/word_report_offer.hpp"
#include "text/shaper.hpp"
#include "text/utf8.hpp"

namespace quillo {
namespace {

// Holds the check back until the frame after start(), so it judges the rows as they stand by then.
engine::Routine nextFrameChecks(AnswerCheck& check) {
  co_await engine::nextFrame();
  check.userWrongTry = 0;
  // A board restored complete (the game closed between the last word and the
  // level-complete dialog) completes at once instead of leaving the player stuck.
  check.CompleteRestoredBoard();
}

// The replacement never contains the searched letter, so searching again from the same position
// moves on to the next occurrence and ends.
std::string unifyYeh(std::string_view word) {
  std::string out(word);
  for (std::size_t at = out.find(text::kArabicYeh); at != std::string::npos;
       at = out.find(text::kArabicYeh, at)) {
    out.replace(at, text::kArabicYeh.size(), text::kPersianYeh);
  }
  return out;
}

// "ی" and "ي" are the same letter to a player; the level data may use either.
bool sameLetters(std::string_view a, std::string_view b) {
  return LowerCase(unifyYeh(a)) == LowerCase(unifyYeh(b));
}

}  // namespace

void AnswerCheck::awake() {
  instance = this;
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    state["hints"] = {
        {"used", Prefs::GetNumHint(GameState::currentWorld, GameState::currentSubWorld,
                                   GameState::currentLevel)},
        {"price", CurrencyHandler::GetHintCoin()}};
    state["wrong_tries"] = userWrongTry;
    // The level the board shows (counted from 1); GameState moves on at completion.
    state["board_level"] = MainController::instance ? MainController::instance->level + 1 : 0;
    state["alert"] = minimumLetterAlert && minimumLetterAlert->activeSelf();
  });
}

void AnswerCheck::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void AnswerCheck::start() {
  if (minimumLetterAlert) {
    minimumLetterAlert->setActive(false);
  }
  if (lightning) {
    lightning->setActive(false);
  }
  startRoutine(nextFrameChecks(*this));
  if (videoHintButton) {
    videoHintButton->setActive(false);
  }
}

void AnswerCheck::update() {
  if (!ads::RewardedVideos::IsShowing()) {
    rewardedVideoPeriod += static_cast<float>(engine::App::get().time().deltaTime);
  }
  // A player stuck for a while without a new word is offered the video hint.
  if (rewardedVideoPeriod > kIdleOfferSec && videoHintButton && !videoHintButton->activeSelf() &&
      !PuzzleDialogShowing()) {
    if (OfferVideoHint()) {
      spdlog::info("puzzle: no new word for {} s; a video hint is offered", kIdleOfferSec);
    }
    ResetAdsPeriodTime();
  }
}

AnswerCheck::Result AnswerCheck::CheckAnswer(const std::string& checkWord) {
  Result result = Result::Wrong;
  if (checkWord.empty()) {
    // A release that spelled nothing is no answer at all.
    if (textPreview) {
      textPreview->FadeOut();
    }
    return result;
  }
  if (checkWord.empty()) {
    // A release that spelled nothing is no answer at all.
    if (textPreview) {
      textPreview->FadeOut();
    }
    return result;
  }
  LineWord* row = nullptr;
  if (region && !checkWord.empty()) {
    for (LineWord* line : region->lines) {
      if (line->answer == checkWord) {
        row = line;
        break;
      }
    }
    // The level data may spell a word with the other form of "ی".
    if (row == nullptr) {
      for (LineWord* line : region->lines) {
        if (sameLetters(line->answer, checkWord)) {
          row = line;
          break;
        }
      }
    }
  }
  if (row == nullptr) {
    std::string extra;
    if (region && !checkWord.empty()) {
      const std::string lower = LowerCase(checkWord);
      for (const std::string& w : region->validWords) {
        if (w == lower || sameLetters(w, lower)) {
          extra = w;
          break;
        }
      }
    }
    if (!extra.empty() && ExtraWord::instance) {
      // The already-found test tells a repeat apart.
      const bool repeat = ExtraWord::instance->globalExtraWords.end() !=
                          std::find(ExtraWord::instance->globalExtraWords.begin(),
                                    ExtraWord::instance->globalExtraWords.end(), extra);
      ExtraWord::instance->ProcessWorld(extra);
      result = repeat ? Result::AlreadyFound : Result::Extra;
    } else {
      if (textPreview) {
        textPreview->SetWrongColor();
      }
      if (!checkWord.empty()) {
        WrongTry();
        if (WordReportOffer::instance && MainController::instance) {
          WordReportOffer::instance->Offer(checkWord, MainController::instance->level + 1);
        }
      }
      if (text::codePointLength(checkWord) == 2 && region && region->numLetters > 3) {
        ShowMinimumLetterAlert();
      }
    }
  } else if (row->isShown) {
    result = Result::AlreadyFound;
    if (textPreview) {
      textPreview->SetExistColor();
    }
    if (!WinDialogShowing()) {
      Sound::Effect(Sound::Others::alert);
    }
  } else {
    result = Result::Found;
    if (textPreview) {
      textPreview->SetAnswerColor();
    }
    row->ShowAnswer();
    CheckGameComplete();
    ResetAdsPeriodTime();
    if (StarSlideController::instance) {
      StarSlideController::instance->NormalWordUpdateScore(row->numLetters);
    }
    Sound::Effect(Sound::Others::Match);
  }
  if (textPreview) {
    textPreview->FadeOut();
  }
  static constexpr const char* kNames[] = {"found", "already found", "extra", "wrong"};
  spdlog::info("puzzle: \"{}\" is {}", checkWord, kNames[static_cast<int>(result)]);
  return result;
}

void AnswerCheck::WrongTry() {
  ++userWrongTry;
  if (userWrongTry >= kWrongTriesPerOffer) {
    if (!OfferVideoHint()) {
      spdlog::info("puzzle: a video hint would be offered now, but no video can be had");
    }
    // Reset whether or not a video could be offered, so the next offer needs a full run of wrong
    // tries again.
    userWrongTry = 0;
    ResetAdsPeriodTime();
  }
}

void AnswerCheck::ShowMinimumLetterAlert() {
  Sound::Effect(Sound::Others::alert);
  if (!minimumLetterAlert) {
    return;
  }
  minimumLetterAlert->setActive(true);
  cancelInvoke("HideAlert");
  invoke(
      "HideAlert", [this] { minimumLetterAlert->setActive(false); }, kAlertSec);
}

// Goes by the order of the region's rows. Null means either that all rows are shown or that there
// is no region, so callers that take null as complete must test the region first.
LineWord* AnswerCheck::FirstUnfound() const {
  if (!region) {
    return nullptr;
  }
  for (LineWord* line : region->lines) {
    if (!line->isShown) {
      return line;
    }
  }
  return nullptr;
}

bool AnswerCheck::HintClick() {
  bool revealed = false;
  GameDataController* g = GameDataController::instance;
  const int price = CurrencyHandler::GetHintCoin();
  if (g == nullptr || g->coins.get() < price) {
    if (OfferVideoHint()) {
      spdlog::info("puzzle: not enough coins for a hint; a video hint is offered");
    } else {
      spdlog::info("puzzle: not enough coins for a hint; the prize wheel opens");
      ShowSpinWheelDialog();
    }
  } else {
    revealed = RevealHint(true);
  }
  Sound::Effect(Sound::Others::Button);
  return revealed;
}

bool AnswerCheck::HintClickRewardedAds() {
  return RevealHint(false);
}

// An offer needs a video network, some allowance left and a row still to find. The button is shown
// or hidden to match the answer returned.
bool AnswerCheck::OfferVideoHint() {
  if (ads::RewardedVideos::NetworkName() == "none" || ads::RewardedVideos::AllowanceLeft() <= 0 ||
      FirstUnfound() == nullptr) {
    if (videoHintButton) {
      videoHintButton->setActive(false);
    }
    return false;
  }
  if (videoHintButton) {
    videoHintButton->setActive(true);
  }
  spdlog::info("puzzle: a video hint is offered");
  return true;
}

void AnswerCheck::WatchVideoHint() {
  Sound::Effect(Sound::Others::Button);
  if (videoHintButton) {
    videoHintButton->setActive(false);
  }
  // Looks up the current instance instead of capturing `this`, because the scene may have changed
  // by the time the video ends.
  ads::RewardedVideos::Show(ads::kHintPlacement, [] {
    // The free hint: a watched video never charges coins.
    if (AnswerCheck::instance) {
      AnswerCheck::instance->HintClickRewardedAds();
    }
  });
}

bool AnswerCheck::RevealHint(bool paid) {
  // Found before charging, so a complete board costs the player nothing.
  LineWord* row = FirstUnfound();
  if (row == nullptr) {
    return false;
  }
  // Charged before the letter shows, so a failed charge reveals nothing for free.
  if (paid && !CurrencyController::SpendCoins(CurrencyHandler::GetHintCoin())) {
    return false;
  }
  row->ShowHint();
  // A hint can uncover the last letter of a row; the word then scores like one the player entered.
  if (row->isShown && StarSlideController::instance) {
    StarSlideController::instance->NormalWordUpdateScore(row->numLetters);
  }
  CheckGameComplete();
  Prefs::AddToNumHint(GameState::currentWorld, GameState::currentSubWorld, GameState::currentLevel);
  return true;
}

void AnswerCheck::CheckGameComplete() {
  if (!region) {
    return;
  }
  // Saved on every call, not only at completion, so each found word or hint is kept.
  region->SaveLevelProgress();
  if (FirstUnfound() == nullptr) {
    // The progress stays until the completion is recorded (in the same commit
    // as the unlock), so a game killed before the dialog keeps the board.
    if (MainController::instance) {
      MainController::instance->OnComplete();
    }
  }
}

void AnswerCheck::CompleteRestoredBoard() {
  // FirstUnfound() also returns null for a region without rows, so the emptiness test keeps an
  // unfilled board from counting as complete.
  if (region && !region->lines.empty() && FirstUnfound() == nullptr) {
    spdlog::info("puzzle: the board was restored complete; the level is complete");
    CheckGameComplete();
  }
}

void AnswerCheck::SetTargetPosition(engine::Vec2 canvas) {
  Sound::Effect(Sound::Others::thunderLight);
  if (!lightning) {
    return;
  }
  lightning->setWorldPosition(canvas);
  lightning->setActive(true);
  cancelInvoke("HideLightning");
  invoke(
      "HideLightning", [this] { lightning->setActive(false); }, kLightningSec);
}

// Acts only on resume, and after a delay, by reading the saved progress back into the rows.
void AnswerCheck::onPause(bool paused) {
  if (paused) {
    return;
  }
  invoke(
      "ResumeProgress",
      [this] {
        const std::vector<std::string> progress = WordRegion::GetLevelProgress();
        // Progress entries are matched to rows by index, so a different count means they do not
        // fit this board and it is left as it is.
        if (progress.empty() || !region || progress.size() != region->lines.size()) {
          return;
        }
        for (std::size_t i = 0; i < progress.size(); ++i) {
          region->lines[i]->SetProgress(progress[i]);
        }
      },
      kResumeRefreshSec);
}

}  // namespace quillo
