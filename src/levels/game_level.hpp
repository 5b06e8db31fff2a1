#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// One puzzle level as its asset holds it: the wheel letters and the two word
// lists, all Persian text in logical order (first letter first). A level has
// no geometry; the board and the wheel compute every position from this.
struct GameLevel {
  std::string word;
  std::string answers;
  std::string validWords;

  // Returns `word` without surrounding white space.
  std::string TrimmedWord() const;
  // Returns the wheel letters, one character (code point) each.
  std::vector<std::string> WheelLetters() const;
  // Returns the number of wheel letters.
  int NumLetters() const;
  // Returns the board words, in board order.
  std::vector<std::string> AnswerList() const;
  // Returns the other words the level accepts.
  std::vector<std::string> ValidWordList() const;

  // Parses a level asset (a JSON object with the three text fields). Returns
  // nullopt after a log line naming `origin` when the text is not a usable level.
  static std::optional<GameLevel> FromJson(std::string_view json_text, std::string_view origin);
};

// Returns the characters (code points) of UTF-8 text, each as its own string.
std::vector<std::string> SplitCharacters(std::string_view text);

// Returns the text with ASCII letters upper-cased; Persian letters have no case.
std::string UpperCase(std::string_view text);
// Returns the text with ASCII letters lower-cased.
std::string LowerCase(std::string_view text);

}  // namespace quillo
