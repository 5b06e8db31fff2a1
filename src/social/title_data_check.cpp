/*
 * Turns the string map of title data into checked fields. checkMissionTitleData reads key after
 * key, keeps the values that pass, adds a line to problems for the others and logs the lines at
 * the end. One bad key does not stop the rest from being read. leaguePeriodOf runs the same number
 * check for a single key.
 */
#include "social/title_data_check.hpp"

#include <charconv>

#include <spdlog/spdlog.h>

#include "player/daily_event_timer.hpp"

namespace quillo::social {
namespace {

constexpr const char* kPrize = "PrizeMountText";
constexpr const char* kStart = "StartTime";
constexpr const char* kEnd = "EndTime";
constexpr const char* kExamNumber = "ExamNumber";
constexpr const char* kExamUrl = "ExamUrl";
constexpr const char* kLeaguePeriod = "LeaguePeriodNumber";

// The result points into the map, so it is valid only while that entry exists; null means the key
// is absent.
const std::string* find(const std::map<std::string, std::string>& data, const char* key) {
  auto it = data.find(key);
  return it == data.end() ? nullptr : &it->second;
}

// Absent and malformed both return nothing; only the line added to problems tells them apart.
std::optional<std::int32_t> numberKey(const std::map<std::string, std::string>& data,
                                      const char* key, std::vector<std::string>& problems) {
  const std::string* text = find(data, key);
  if (!text) {
    problems.push_back(std::string(key) + " is missing");
    return std::nullopt;
  }
  auto n = parseWholeNumber(*text);
  if (!n) {
    problems.push_back(std::string(key) + " \"" + *text + "\" is not a whole number");
  }
  return n;
}

}  // namespace

// A missing prize or league period does not close the exam, though both are listed as problems.
bool MissionTitleData::examUsable() const {
  return examNumber.has_value() && !examUrl.empty() &&
         DailyEventTimer::parseTimeSpan(startTime).has_value() &&
         DailyEventTimer::parseTimeSpan(endTime).has_value();
}

// Line ends are stripped only at the back, so "12\r\n" gives 12 but "\n12" is refused.
std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  std::int32_t value = 0;
  // from_chars accepts a minus but no plus, and stops at the first character that does not fit.
  // The end must therefore be compared too: "12a" reads 12 and stops before the "a", so it is
  // refused. A number beyond 32 bits, such as 3000000000, sets ec.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

MissionTitleData checkMissionTitleData(const std::map<std::string, std::string>& data) {
  MissionTitleData out;
  if (const std::string* prize = find(data, kPrize)) {
    out.prize = *prize;
  } else {
    out.problems.push_back(std::string(kPrize) + " is missing");
  }
  // Both times go through one check, each key paired with its field. A field is filled only when
  // its text parses, and the order check below relies on that when it dereferences the parsed
  // times.
  for (auto [key, field] : {std::pair{kStart, &out.startTime}, std::pair{kEnd, &out.endTime}}) {
    const std::string* text = find(data, key);
    if (!text) {
      out.problems.push_back(std::string(key) + " is missing");
    } else if (!DailyEventTimer::parseTimeSpan(*text)) {
      out.problems.push_back(std::string(key) + " \"" + *text + "\" is not a time of day");
    } else {
      *field = *text;
    }
  }
  // The window is one stretch of one day; one that crosses midnight would
  // never open, so it is named rather than left to look open.
  if (!out.startTime.empty() && !out.endTime.empty() &&
      *DailyEventTimer::parseTimeSpan(out.endTime) <=
          *DailyEventTimer::parseTimeSpan(out.startTime)) {
    // An end equal to the start is refused as well.
    out.problems.push_back(std::string(kEnd) + " \"" + out.endTime + "\" is not after " + kStart +
                           " \"" + out.startTime + "\" (a window ends on the day it starts)");
    out.endTime.clear();
  }
  out.examNumber = numberKey(data, kExamNumber, out.problems);
  // An empty address counts as missing, whereas an empty prize is accepted.
  if (const std::string* url = find(data, kExamUrl); url && !url->empty()) {
    out.examUrl = *url;
  } else {
    out.problems.push_back(std::string(kExamUrl) + " is missing");
  }
  out.leaguePeriod = numberKey(data, kLeaguePeriod, out.problems);
  for (const std::string& p : out.problems) {
    spdlog::warn("online: title data {}", p);
  }
  return out;
}

std::optional<std::int32_t> leaguePeriodOf(const std::map<std::string, std::string>& data) {
  std::vector<std::string> problems;
  auto period = numberKey(data, kLeaguePeriod, problems);
  for (const std::string& p : problems) {
    spdlog::warn("online: title data {}; the league score is kept", p);
  }
  return period;
}

}  // namespace quillo::social
