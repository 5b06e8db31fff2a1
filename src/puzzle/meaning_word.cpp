#include "puzzle/meaning_word.hpp"

#include <spdlog/spdlog.h>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "levels/display_forms.hpp"
#include "levels/game_level.hpp"
#include "levels/word_meanings.hpp"
#include "puzzle/line_word.hpp"

namespace quillo {
namespace {

// Keeps a row's tap live only while the row is found: an empty row has no
// word to explain yet.
class MeaningTap : public engine::Component {
 public:
  LineWord* row = nullptr;
  engine::Button* button = nullptr;

  // Polling the flag each frame means that a row found by an answer, a hint or restored progress
  // needs no separate notice to the button.
  void update() override {
    if (row && button) {
      button->setInteractable(row->isShown);
    }
  }
};

}  // namespace

// The dialog's factory takes no arguments, so the word and its meaning travel through these two
// strings.
std::string MeaningWordDialog::pendingWord;
std::string MeaningWordDialog::pendingMeaning;

void MeaningWordDialog::awake() {
  Dialog::awake();
  // Private copies keep an open panel's text and its inspector state independent of later writes
  // to the pending strings.
  word_ = pendingWord;
  meaning_ = pendingMeaning;
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    if (isShowing) {
      state["meaning"] = {{"word", word_}, {"text", meaning_}};
    }
  });
}

void MeaningWordDialog::start() {
  Dialog::start();
  // The factory assigns both label pointers after adding the component, which is why they are
  // filled here and not in awake().
  if (wordText) {
    setPersianText(*wordText, word_);
  }
  if (meaningText) {
    setPersianText(*meaningText, meaning_);
  }
}

void MeaningWordDialog::onDestroy() {
  // The state provider's lambda captures this, so its token is given up before the base class
  // finishes the teardown.
  token_ = {};
  Dialog::onDestroy();
}

std::unique_ptr<engine::Node> makeMeaningWordDialog() {
  auto frame = look::makeDialogFrame("MeaningWordDialog", {900.f, 560.f}, "معنی واژه");
  auto& d = frame.root->addComponent<MeaningWordDialog>();
  d.dialogType = DialogType::meaningWord;
  look::wireClose(frame, d);
  engine::Node& panel = *frame.panel;
  // Over the wheel, so the board and the tapped row stay in sight.
  panel.rect.anchoredPosition = {0.f, 400.f};
  d.wordText =
      &look::addText(panel, "Word", "", {0.f, 230.f}, {760.f, 100.f}, 64, look::kInk, true);
  d.meaningText = &look::addText(panel, "Meaning", "", {0.f, 370.f}, {780.f, 180.f}, 44, look::kInk,
                                 false, true);
  // A tap on the shade or the panel closes it as well.
  MeaningWordDialog* p = &d;
  for (engine::Node* n : {frame.root->find("Shade"), frame.panel}) {
    if (n != nullptr) {
      auto& tap = n->addComponent<engine::Button>([p] { p->OnCloseButton(); });
      tap.pressedScale = 1.f;
      tap.setLabel("بستن");
    }
  }
  // The root is a member of a local struct, which return does not move by itself, and a unique_ptr
  // cannot be copied.
  return std::move(frame.root);
}

void AddMeaningTap(LineWord& row) {
  LineWord* r = &row;
  auto& button = row.node().addComponent<engine::Button>([r] { ShowWordMeaning(*r); });
  button.pressedScale = 1.f;
  button.setLabel(row.answer);
  // Starts dead; the first update() of MeaningTap enables it if the row was already found.
  button.setInteractable(false);
  auto& tap = row.node().addComponent<MeaningTap>();
  tap.row = r;
  tap.button = &button;
}

bool ShowWordMeaning(const LineWord& row) {
  if (!row.isShown || DialogController::AnyDialogShowing()) {
    return false;
  }
  const std::string word = LowerCase(row.answer);
  const auto meaning = Utils::WordMeaning(word);
  if (!meaning) {
    spdlog::info("puzzle: no meaning for the board word {}", word);
    return false;
  }
  DialogController* d = DialogController::instance;
  if (d == nullptr) {
    spdlog::warn("puzzle: no dialog manager for the meaning of {}", word);
    return false;
  }
  MeaningWordDialog::pendingWord = Utils::DisplayForm(word);
  MeaningWordDialog::pendingMeaning = *meaning;
  Sound::Effect(Sound::Others::Button);
  d->ShowDialog(DialogType::meaningWord, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  return true;
}

}  // namespace quillo
