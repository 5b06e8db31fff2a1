#include "exam/exam_driver.hpp"

#include <string>

#include "engine/app.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "exam/exam_controller.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "player/game_data_controller.hpp"

namespace quillo::exam {
namespace {

using nlohmann::json;

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a view is added. The last return covers values outside the enum.
const char* viewName(Controller::View v) {
  switch (v) {
    case Controller::View::Loading:
      return "loading";
    case Controller::View::Error:
      return "error";
    case Controller::View::Refused:
      return "refused";
    case Controller::View::Game:
      return "game";
    case Controller::View::Result:
      return "result";
  }
  return "?";
}

const char* modeName(DownloadMode m) {
  switch (m) {
    case DownloadMode::Online:
      return "online";
    case DownloadMode::Offline:
      return "offline";
    case DownloadMode::Hybrid:
      return "hybrid";
  }
  return "?";
}

// The outcome is read back from the sprite's name, so button art named without "green" or "red"
// reports as default. A bar with no image gives an empty string.
std::string barColor(const Controller::Bar& b) {
  if (!b.image) {
    return "";
  }
  if (b.image->sprite.find("green") != std::string::npos) {
    return "correct";
  }
  if (b.image->sprite.find("red") != std::string::npos) {
    return "wrong";
  }
  return "default";
}

// A hidden bar is never touchable, even if its button is enabled. Each pointer is tested first, so
// a partly built bar still yields all four fields.
json barJson(const Controller::Bar& b) {
  const bool visible = b.node && b.node->activeInHierarchy();
  return {{"text", b.text ? b.text->logicalText() : ""},
          {"color", barColor(b)},
          {"visible", visible},
          {"touchable", visible && b.button && b.button->effectivelyInteractable()}};
}

// The question's fields appear only while one is in play and "result" only in the result view, so
// a reader should look at "view" first. A null download or fetcher reports as false, zero or an
// empty list.
json publish(const Controller& c) {
  json s;
  s["view"] = viewName(c.CurrentView());
  const ExamDownload* d = c.Download();
  const ImageFetcher* f = c.Fetcher();
  json links = json::array();
  if (f) {
    for (const auto& l : f->ImageLinks()) {
      links.push_back(l);
    }
  }
  s["download"] = {{"mode", modeName(c.CurrentCategory().Mode)},
                   {"downloading", d && d->Running()},
                   {"downloads", d ? d->Started() : 0},
                   {"error_panel", c.CurrentView() == Controller::View::Error},
                   {"error", c.ErrorText()},
                   {"questions", c.Run().QuestionsInFile()},
                   {"image_links", links},
                   {"faulty_links", f ? json(f->FaultyLinks()) : json::array()},
                   {"image_requests", f ? f->RequestsSent() : 0}};
  const ExamRun& run = c.Run();
  s["scored"] = c.Rewards().Scored();
  s["runs"] = c.RunsPrepared();
  s["short_layout"] = c.ShortLayout();
  if (c.CurrentView() == Controller::View::Game && !run.Over()) {
    const QuestionFormat& q = run.Current();
    s["index"] = run.CurrentQuestion();
    s["step"] = run.CurrentQuestion() + 1;
    s["asked"] = run.QuestionsToAsk();
    s["question"] = q.Question;
    s["kind"] = q.isToF ? "tof" : "choice";
    s["image"] = q.HasImage();
    s["picture"] = c.PicturePath();
    s["waiting_for_image"] = c.WaitingForImage();
    json choices = json::array();
    if (q.isToF) {
      for (const auto& b : c.ui.tof) {
        choices.push_back(barJson(b));
      }
    } else {
      for (const auto& b : c.ActiveBars()) {
        choices.push_back(barJson(b));
      }
      // A layout has four bars however many choices the question has, so the surplus is cut: with
      // three choices the fourth bar is dropped. The min keeps the start of the erase inside the
      // list.
      choices.erase(choices.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                          choices.size(), run.Choices().size())),
                    choices.end());
    }
    s["choices"] = choices;
    s["answered"] = run.Answered();
    s["post_buttons"] = c.PostButtonsShown();
    s["paused"] = c.Paused();
  }
  // Outside the view checks, so these run figures are present in every view.
  s["time_left"] = run.TimeLeft();
  s["lives"] = run.LivesLeft();
  s["score"] = run.Score();
  s["right"] = run.Right();
  s["wrong"] = run.Wrong();
  s["skipped"] = run.Skipped();
  if (c.CurrentView() == Controller::View::Result) {
    const auto stars = c.StarFills();
    s["result"] = {{"right", c.ShownRight()},
                   {"wrong", c.ShownWrong()},
                   {"total", c.ShownTotal()},
                   {"full_marks", run.TotalScore()},
                   {"stars", {stars[0], stars[1], stars[2]}},
                   {"prize", c.PrizePaid()},
                   {"best", c.BestScore()},
                   {"end_buttons", c.EndButtonsShown()}};
  }
  return s;
}

json error(std::string text) {
  return {{"ok", false}, {"error", std::move(text)}};
}

}  // namespace

// The lambda captures nothing and finds the controller on each call, so it holds no pointer to one
// from an earlier scene. With no controller the "exam" key is left out.
void ExamStatePublisher::awake() {
  token_ = engine::Inspector::shared().addStateProvider([](json& state) {
    if (Controller::instance) {
      state["exam"] = publish(*Controller::instance);
    }
  });
}

void RegisterExamDriverCommands() {
  static engine::Inspector::Token answer =
      engine::Inspector::shared().addCommand("answer", [](const json& request) -> json {
        Controller* c = Controller::instance;
        engine::App* app = engine::App::instance();
        if (!c || !app || !c->InGame()) {
          return error("there is no exam question on screen");
        }
        if (c->WaitingForImage() || c->Run().Answered() || c->Paused()) {
          return error("the question does not take an answer now");
        }
        const bool tof = c->ToFQuestion();
        int index = -1;
        if (auto v = request.find("value"); v != request.end() && v->is_boolean()) {
          if (!tof) {
            return error("\"value\" answers a true-or-false question only");
          }
          index = v->get<bool>() ? 0 : 1;
        } else if (const auto i = engine::commandInt(request, "index", -1000, 1000)) {
          index = static_cast<int>(*i);
        } else {
          return error("answer needs \"index\" (or \"value\" for true or false)");
        }
        const int count = tof ? 2 : static_cast<int>(c->Run().Choices().size());
        if (index < 0 || index >= count) {
          return error("answer: index " + std::to_string(index) + " is not one of the " +
                       std::to_string(count) + " choices");
        }
        const int right_before = c->Run().Right();
        // Through the button a finger would press.
        const Controller::Bar& bar = tof ? c->ui.tof[static_cast<std::size_t>(index)]
                                         : c->ActiveBars()[static_cast<std::size_t>(index)];
        if (!bar.button || !bar.button->effectivelyInteractable()) {
          return error("answer: that choice cannot be pressed");
        }
        bar.button->click();
        app->tick(1.0 / 60.0);
        return {{"ok", true}, {"right", c->Run().Right() > right_before}};
      });
  static engine::Inspector::Token open =
      engine::Inspector::shared().addCommand("exam_open", [](const json& request) -> json {
        GameDataController* data = GameDataController::instance;
        if (!data) {
          return error("no player record");
        }
        auto url = request.find("url");
        const auto number = engine::commandInt(request, "number", INT32_MIN, INT32_MAX);
        if (url == request.end() || !url->is_string() || !number) {
          return error("exam_open needs \"url\" and a whole \"number\"");
        }
        data->examUrl = url->get<std::string>();
        data->lastUserExamNumber = static_cast<std::int32_t>(*number);
        data->Save();
        CUtils::LoadScene(kExamScene, false);
        return {{"ok", true}};
      });
}

}  // namespace quillo::exam
