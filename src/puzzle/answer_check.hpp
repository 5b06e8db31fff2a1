#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "engine/inspector.hpp"

namespace engine {
class Node;
}

namespace quillo {

class LineWord;
class TextPreview;
class WordRegion;

// Decides what a spelled word is — a new board word, one found before, an
// extra word or a wrong one — and holds the two hints, the in-level progress
// writes and the completion check. Sits beside the board and answers its
// CheckAnswer and HintClick.
class AnswerCheck : public engine::Component {
 public:
  enum class Result { Found, AlreadyFound, Extra, Wrong };

  static inline AnswerCheck* instance = nullptr;
  static constexpr int kWrongTriesPerOffer = 3;
  static constexpr float kIdleOfferSec = 45.f;
  static constexpr double kAlertSec = 1.5;
  static constexpr double kLightningSec = 0.6;
  static constexpr double kResumeRefreshSec = 0.5;

  WordRegion* region = nullptr;
  TextPreview* textPreview = nullptr;
  engine::Node* minimumLetterAlert = nullptr;
  // The hint lightning.
  engine::Node* lightning = nullptr;
  // The video hint's offer, shown after three wrong words and when a hint
  // cannot be paid, while today's videos last.
  engine::Node* videoHintButton = nullptr;
  float rewardedVideoPeriod = 0.f;
  int userWrongTry = 0;

  Result CheckAnswer(const std::string& checkWord);
  // The paid hint; false when nothing was revealed (no row left, or not enough coins).
  bool HintClick();
  // The hint after a rewarded video: free and silent.
  bool HintClickRewardedAds();
  // Shows the video hint's offer when a video can be had; false when not.
  bool OfferVideoHint();
  // The offer's button: a video, then the free hint.
  void WatchVideoHint();
  void ResetAdsPeriodTime() { rewardedVideoPeriod = 0.f; }
  // Completes the level when every row was restored found.
  void CompleteRestoredBoard();
  // Strikes the lightning at a canvas position.
  void SetTargetPosition(engine::Vec2 canvas);

  void awake() override;
  void start() override;
  void update() override;
  void onPause(bool paused) override;
  void onDestroy() override;

 private:
  LineWord* FirstUnfound() const;
  void CheckGameComplete();
  void WrongTry();
  void ShowMinimumLetterAlert();
  bool RevealHint(bool paid);
  engine::Inspector::Token token_;
};

}  // namespace quillo
