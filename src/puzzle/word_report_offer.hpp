#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/inspector.hpp"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace quillo {

// After the wheel's word is refused, the player may say it is a real word: a
// small button beside the preview, or a long press on the preview, queues a
// report (sent to the backend when it can be). Lives on the preview's node, so
// presses on the preview reach it.
class WordReportOffer : public engine::Component {
 public:
  static inline WordReportOffer* instance = nullptr;

  // Set by the scene.
  engine::Node* button = nullptr;
  engine::Node* note = nullptr;
  engine::Text* noteText = nullptr;

  // How long the offer stays after the refusal, how long a press on the
  // preview counts as long, and how long the confirmation shows.
  double offerSec = 6.0;
  double holdSec = 0.6;
  double noteSec = 2.5;

  void awake() override;
  void start() override;
  void onDestroy() override;
  void update() override;
  bool onPointerDown(const engine::PointerEvent& e) override;
  bool onPointerUp(const engine::PointerEvent& e) override;

  // A refused word of the board's level (counted from 1).
  void Offer(const std::string& word, int level);
  // Reports the offered word; false when nothing is on offer.
  bool Report();

 private:
  void Withdraw();
  void ShowNote(const std::string& logical);

  std::string word_;
  int level_ = 0;
  bool offered_ = false;
  double offered_at_ = 0.0;
  bool holding_ = false;
  double hold_from_ = 0.0;
  double note_until_ = -1.0;
  std::string last_note_;
  engine::Inspector::Token token_;
};

}  // namespace quillo
