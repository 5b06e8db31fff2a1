#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "backend.hpp"
#include "word_spelling.hpp"

namespace quillo::devserver {

using nlohmann::json;

namespace {

// The letters of the Persian alphabet and the hamza-carrying forms; nothing
// else is a word here (the Arabic yeh and kaf are folded away before).
bool persianLetter(char32_t c) {
  switch (c) {
    case 0x0622:
    case 0x0623:
    case 0x0624:
    case 0x0626:
    case 0x0627:
    case 0x0628:
    case 0x0629:
    case 0x062A:
    case 0x062B:
    case 0x062C:
    case 0x062D:
    case 0x062E:
    case 0x062F:
    case 0x0630:
    case 0x0631:
    case 0x0632:
    case 0x0633:
    case 0x0634:
    case 0x0635:
    case 0x0636:
    case 0x0637:
    case 0x0638:
    case 0x0639:
    case 0x063A:
    case 0x0641:
    case 0x0642:
    case 0x0644:
    case 0x0645:
    case 0x0646:
    case 0x0647:
    case 0x0648:
    case 0x067E:
    case 0x0686:
    case 0x0698:
    case 0x06A9:
    case 0x06AF:
    case 0x06CC:
    case 0x0621:
      return true;
    default:
      return false;
  }
}

// Letters in the word, or -1 when it is not well-formed UTF-8 of Persian letters.
int persianLetters(std::string_view word) {
  int letters = 0;
  for (std::size_t i = 0; i < word.size();) {
    const auto lead = static_cast<unsigned char>(word[i]);
    // Every Persian letter is two bytes: 110xxxxx 10xxxxxx.
    if ((lead & 0xE0) != 0xC0 || i + 1 >= word.size()) {
      return -1;
    }
    const auto next = static_cast<unsigned char>(word[i + 1]);
    if ((next & 0xC0) != 0x80) {
      return -1;
    }
    const char32_t c = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
    if (!persianLetter(c)) {
      return -1;
    }
    ++letters;
    i += 2;
  }
  return letters;
}

}  // namespace

json Backend::reportWord(const json& req, const Session& s, json result) {
  // Like every script's own failure, a refusal comes back in a successful envelope.
  auto answer = [&result](bool stored, const std::string& why) {
    result["FunctionResult"] = {{"stored", stored}, {"reason", why}};
    if (!stored) {
      result["Logs"].push_back({{"Level", "Info"}, {"Message", why}});
    }
    return result;
  };
  auto param = req.find("FunctionParameter");
  if (param == req.end() || !param->is_object() || !param->contains("word") ||
      !(*param)["word"].is_string() || !param->contains("level") ||
      !(*param)["level"].is_number_integer()) {
    return answer(false, "bad_request");
  }
  const std::string& given = (*param)["word"].get_ref<const std::string&>();
  // Folded before anything is counted, so each word is one row however it was typed.
  const std::string word =
      given.size() > 16 * kMaxReportLetters ? std::string(given) : foldPersianSpelling(given);
  const int letters = word.size() > 2 * kMaxReportLetters ? -1 : persianLetters(word);
  if (letters < kMinReportLetters || letters > kMaxReportLetters) {
    return answer(false, "bad_word");
  }
  const std::int64_t level = (*param)["level"].get<std::int64_t>();
  if (level < 1 || level > kMaxReportLevel) {
    return answer(false, "bad_level");
  }
  const auto now = static_cast<std::int64_t>(nowUtcSec());
  const auto since = now - static_cast<std::int64_t>(options_.word_report_window_sec);
  switch (store_.addWordReport(s.row, word, static_cast<std::int32_t>(level), now, since,
                               options_.word_report_limit)) {
    case Store::ReportResult::Added:
      spdlog::info("devserver: {} reported \"{}\" in level {}", s.playfab_id, word, level);
      return answer(true, "added");
    case Store::ReportResult::Repeated:
      return answer(true, "already_reported");
    case Store::ReportResult::TooMany:
      spdlog::info("devserver: {} reports too often; \"{}\" refused", s.playfab_id, word);
      return answer(false, "too_many");
    case Store::ReportResult::Failed:
      break;
  }
  return answer(false, "not_saved");
}

}  // namespace quillo::devserver
