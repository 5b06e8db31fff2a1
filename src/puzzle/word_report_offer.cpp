#include "puzzle/word_report_offer.hpp"

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "online/word_reports.hpp"
#include "puzzle/text_preview.hpp"
#include "text/utf8.hpp"

namespace quillo {
namespace {

double now() {
  return engine::App::get().time().time;
}

}  // namespace

void WordReportOffer::awake() {
  instance = this;
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    nlohmann::json& report = state["word_report"];
    report["last_refused"] = word_;
    report["level"] = level_;
    report["reportable"] = offered_;
    report["button"] = button != nullptr && button->activeSelf();
    report["note"] = note != nullptr && note->activeSelf() ? last_note_ : "";
  });
}

void WordReportOffer::start() {
  // Nothing is on offer until a word is refused.
  if (button && !offered_) {
    button->setActive(false);
  }
  if (note) {
    note->setActive(false);
  }
}

void WordReportOffer::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void WordReportOffer::Offer(const std::string& word, int level) {
  // A word of one letter is no word; the backend takes two letters and up.
  if (text::codePointLength(word) < 2 || level < 1) {
    // An unsuitable word also ends the offer for the word before it.
    Withdraw();
    return;
  }
  word_ = word;
  level_ = level;
  // A word already reported for this level is still remembered, but its button stays hidden.
  offered_ = !online::WordReports::Reported(word, level);
  offered_at_ = now();
  if (button) {
    button->setActive(offered_);
  }
}

void WordReportOffer::Withdraw() {
  offered_ = false;
  holding_ = false;
  if (button) {
    button->setActive(false);
  }
}

bool WordReportOffer::Report() {
  if (!offered_) {
    return false;
  }
  const bool added = online::WordReports::Add(word_, level_);
  // Closes the offer, so a second call for the same word returns false at once. word_ is kept, as
  // update still compares the preview with it while the note is up.
  Withdraw();
  Sound::Effect(Sound::Others::Button);
  ShowNote(added ? "ممنون! گزارش شما ثبت شد."
                 : "این واژه را پیش‌تر گزارش کرده‌اید.");
  if (TextPreview::instance) {
    TextPreview::instance->SetActive(false);
  }
  return true;
}

void WordReportOffer::ShowNote(const std::string& logical) {
  last_note_ = logical;
  if (noteText) {
    setPersianText(*noteText, logical);
  }
  if (note) {
    note->setActive(true);
  }
  note_until_ = now() + noteSec;
}

bool WordReportOffer::onPointerDown(const engine::PointerEvent&) {
  if (!offered_) {
    return false;
  }
  holding_ = true;
  hold_from_ = now();
  return true;
}

bool WordReportOffer::onPointerUp(const engine::PointerEvent&) {
  // Tells whether a hold was still running; after update has completed one, the release returns
  // false.
  const bool was = holding_;
  holding_ = false;
  return was;
}

void WordReportOffer::update() {
  const double t = now();
  if (holding_ && t - hold_from_ >= holdSec) {
    holding_ = false;
    Report();
  }
  // A new selection on the wheel, or time, ends the offer.
  if (offered_ && (t - offered_at_ > offerSec ||
                   (TextPreview::instance && !TextPreview::instance->previewText.empty() &&
                    TextPreview::instance->previewText != word_))) {
    Withdraw();
  }
  if (note && note->activeSelf() &&
      (t > note_until_ || (TextPreview::instance && !TextPreview::instance->previewText.empty() &&
                           TextPreview::instance->previewText != word_))) {
    note->setActive(false);
  }
}

}  // namespace quillo
