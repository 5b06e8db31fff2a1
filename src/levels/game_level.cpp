/*
 * Turns a level's JSON text into a checked GameLevel and derives its letters and word lists on
 * demand. FromJson fills the three text fields, then calls the level's own NumLetters, AnswerList
 * and WheelLetters to test what they hold. Nothing derived is stored: the accessors decode or
 * split the raw field again on each call, so a loop should keep the result. Letters are split and
 * counted by code point, not by byte, since a Persian letter takes two bytes in UTF-8.
 */
#include "levels/game_level.hpp"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "player/cutils.hpp"
#include "text/utf8.hpp"

namespace quillo {
namespace {

// Counts the no-break space, the zero-width non-joiner and the byte order mark as space too, so an
// invisible character at either end of the word does not become a wheel letter.
bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' ||
         c == U'\u00A0' || c == U'\u200C' || c == U'\uFEFF';
}

// Reads an optional text field; false when it is there but not text.
bool readText(const nlohmann::json& doc, const char* key, std::string& out) {
  auto it = doc.find(key);
  // A missing or null field reads as empty and passes; FromJson later refuses an empty word or an
  // empty answer list, while validWords may stay empty.
  if (it == doc.end() || it->is_null()) {
    out.clear();
    return true;
  }
  if (!it->is_string()) {
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::vector<std::string> SplitCharacters(std::string_view text) {
  std::vector<std::string> out;
  for (char32_t c : text::decodeUtf8(text).code_points) {
    std::string one;
    text::appendUtf8(one, c);
    out.push_back(std::move(one));
  }
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  // Working byte by byte is enough: the UTF-8 bytes of non-ASCII letters lie outside a to z and
  // pass unchanged.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return out;
}

std::string GameLevel::TrimmedWord() const {
  std::u32string cps = text::decodeUtf8(word).code_points;
  std::size_t b = 0;
  std::size_t e = cps.size();
  while (b < e && isSpace(cps[b])) {
    ++b;
  }
  // Stopping at b lets a word of nothing but white space end as an empty string instead of running
  // past the start.
  while (e > b && isSpace(cps[e - 1])) {
    --e;
  }
  return text::toUtf8(std::u32string_view(cps).substr(b, e - b));
}

std::vector<std::string> GameLevel::WheelLetters() const {
  return SplitCharacters(TrimmedWord());
}

int GameLevel::NumLetters() const {
  return static_cast<int>(text::codePointLength(TrimmedWord()));
}

std::vector<std::string> GameLevel::AnswerList() const {
  return CUtils::BuildListFromString(answers, '|');
}

std::vector<std::string> GameLevel::ValidWordList() const {
  return CUtils::BuildListFromString(validWords, '|');
}

std::optional<GameLevel> GameLevel::FromJson(std::string_view json_text, std::string_view origin) {
  nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    spdlog::error("puzzle: level {} is not a JSON object", origin);
    return std::nullopt;
  }
  GameLevel level;
  if (!readText(doc, "word", level.word) || !readText(doc, "answers", level.answers) ||
      !readText(doc, "validWords", level.validWords)) {
    spdlog::error("puzzle: level {} has a field that is not text", origin);
    return std::nullopt;
  }
  if (text::decodeUtf8(level.word).invalid_sequences > 0 ||
      text::decodeUtf8(level.answers).invalid_sequences > 0) {
    spdlog::error("puzzle: level {} is not valid UTF-8", origin);
    return std::nullopt;
  }
  if (level.NumLetters() == 0) {
    spdlog::error("puzzle: level {} has no wheel letters", origin);
    return std::nullopt;
  }
  const auto answers = level.AnswerList();
  if (answers.empty()) {
    spdlog::error("puzzle: level {} has no board words", origin);
    return std::nullopt;
  }
  // A board word the wheel cannot spell can still be finished with hints, so it
  // is reported rather than refused.
  std::map<std::string, int> wheel;
  for (const auto& letter : level.WheelLetters()) {
    ++wheel[UpperCase(letter)];
  }
  for (const auto& answer : answers) {
    // Letters are counted, not just looked up: with the wheel A, B, C the answer ABA needs two A
    // but finds one.
    std::map<std::string, int> need;
    for (const auto& letter : SplitCharacters(answer)) {
      ++need[UpperCase(letter)];
    }
    for (const auto& [letter, count] : need) {
      // A letter absent from the wheel is inserted here with count 0, so it fails the same test.
      if (wheel[letter] < count) {
        spdlog::warn("puzzle: level {}: the wheel cannot spell the board word {}", origin, answer);
        break;
      }
    }
  }
  return level;
}

}  // namespace quillo
