#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillo::exam {

// Where a category's questions come from: downloaded (pictures are web
// addresses), the file shipped with the game (pictures are shipped too), or
// downloaded with the shipped file as the fallback.
enum class DownloadMode { Online = 0, Offline = 1, Hybrid = 2 };

enum class LanguageList { English = 0 };

// One quiz category as the scene configures it.
struct CategoryFormat {
  explicit CategoryFormat(LanguageList language = LanguageList::English) : Language(language) {}

  bool Enabled = true;
  std::string CategoryName = "New";
  std::string CategoryImage;  // art name; empty: none
  DownloadMode Mode = DownloadMode::Online;
  std::string OnlinePath;   // unused: the exam's address comes from the player record
  std::string OfflineFile;  // asset path of the shipped question file
  bool ShuffleQuestions = true;
  bool ShuffleAnswers = true;
  bool LimitQuestions = false;
  std::int32_t QuestionLimit = 0;
  bool CustomTimerAmount = false;
  std::int32_t TimerAmount = 0;
  bool CustomLivesAmount = false;
  std::int32_t LivesCount = 0;
  LanguageList Language;
  std::string HighscorePref;  // plain settings key of the best score; empty: none
};

// Returns the first category in the language, else the first of all; null
// when there is none.
inline const CategoryFormat* GetSingleCategory(const std::vector<CategoryFormat>& categories,
                                               LanguageList language) {
  for (const CategoryFormat& c : categories) {
    if (c.Enabled && c.Language == language) {
      return &c;
    }
  }
  return categories.empty() ? nullptr : &categories.front();
}

}  // namespace quillo::exam
