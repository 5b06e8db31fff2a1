#pragma once

#include "engine/component.hpp"
#include "engine/inspector.hpp"

namespace quillo::exam {

// Publishes the exam under "exam" in the driver's state while its scene
// lives: the view, the download, the question on show with its choices, the
// time left, lives, score and the result.
class ExamStatePublisher : public engine::Component {
 public:
  void awake() override;

 private:
  engine::Inspector::Token token_;
};

// Publishes the driver commands {"cmd":"answer","index":N} (the N-th choice
// in display order; for true or false 0 is true and 1 false, or "value":
// true/false) and {"cmd":"exam_open","url":U,"number":N} (what the
// daily-mission gate hands over, then scene 12). Lives for the process.
void RegisterExamDriverCommands();

}  // namespace quillo::exam
