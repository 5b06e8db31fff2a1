/*
 * Turns the JSON text of an exam into questions in two layers: parseQuestionFile checks the
 * document and its list, then hands each entry to readQuestion, which fills and checks one
 * question. A bad entry costs only itself and is counted in skipped, while error is set when the
 * document, the list or the whole yield is unusable. Picture names pass through unchecked;
 * isSafeResourceName is a separate test for callers.
 */
#include "exam/question_file.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace quillo::exam {
namespace {

using nlohmann::json;

// Reads an optional member of one type; false when it is there with another.
template <class T>
bool member(const json& object, const char* key, T& out) {
  auto it = object.find(key);
  // An explicit null counts as absent, so out keeps the default its struct gave it.
  if (it == object.end() || it->is_null()) {
    return true;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) {
      return false;
    }
  } else {
    if (!it->is_boolean()) {
      return false;
    }
  }
  out = it->get<T>();
  return true;
}

bool readQuestion(const json& q, QuestionFormat& out, std::string& why) {
  if (!q.is_object()) {
    why = "not an object";
    return false;
  }
  if (!member(q, "Question", out.Question) || !member(q, "Explanation", out.Explanation) ||
      !member(q, "Image", out.Image) || !member(q, "isToF", out.isToF) ||
      !member(q, "ToFAnswer", out.ToFAnswer)) {
    why = "a field of the wrong type";
    return false;
  }
  if (auto it = q.find("Answers"); it != q.end() && !it->is_null()) {
    if (!it->is_array()) {
      why = "\"Answers\" is not an array";
      return false;
    }
    // One malformed choice rejects the whole question. By then out may be partly filled, which
    // does no harm because the caller drops it on false.
    for (const json& a : *it) {
      AnswerFormat answer;
      if (!a.is_object() || !member(a, "Text", answer.Text) ||
          !member(a, "Correct", answer.Correct)) {
        why = "a choice of the wrong form";
        return false;
      }
      out.Answers.push_back(std::move(answer));
    }
  }
  // Text made only of spaces, tabs and line breaks counts as none.
  if (out.Question.find_first_not_of(" \t\r\n") == std::string::npos) {
    why = "no question text";
    return false;
  }
  if (!out.isToF && out.Answers.empty()) {
    why = "neither true-or-false nor any choice";
    return false;
  }
  return true;
}

}  // namespace

QuestionFileResult parseQuestionFile(std::string_view text) {
  QuestionFileResult result;
  // With exceptions off, bad input comes back as a discarded value instead of a throw.
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    result.error = "not valid JSON";
    return result;
  }
  auto list = doc.is_object() ? doc.find("Questions") : doc.end();
  if (!doc.is_object() || list == doc.end() || !list->is_array()) {
    result.error = "no \"Questions\" array";
    return result;
  }
  int index = 0;
  for (const json& q : *list) {
    QuestionFormat question;
    std::string why;
    if (readQuestion(q, question, why)) {
      result.questions.push_back(std::move(question));
    } else {
      // The log counts from 1 over the whole list, left-out entries included: the third entry has
      // index 2 and is logged as question 3.
      spdlog::warn("exam: question {} left out: {}", index + 1, why);
      ++result.skipped;
    }
    ++index;
  }
  // An empty array ends here too, with skipped still 0.
  if (result.questions.empty()) {
    result.error = "no playable question";
  }
  return result;
}

bool isSafeResourceName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) {
    return false;
  }
  for (char c : name) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and fall below
    // 0x20, so names in non-ASCII UTF-8 would be refused.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      return false;
    }
  }
  return true;
}

}  // namespace quillo::exam
