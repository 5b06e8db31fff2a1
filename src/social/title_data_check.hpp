#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::social {

// The daily mission's title data, read and checked. Nothing here throws: a
// missing or malformed value is named in `problems` and the exam stays closed.
struct MissionTitleData {
  std::string prize;  // shown as is
  std::string startTime;
  std::string endTime;
  std::optional<std::int32_t> examNumber;
  std::string examUrl;
  std::optional<std::int32_t> leaguePeriod;
  std::vector<std::string> problems;  // one line per bad key, for the log

  // True when the exam window may be judged: both times, the number and the address.
  bool examUsable() const;
};

// Reads a whole number (surrounding blanks allowed), or nothing.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

// Checks the six keys; logs each problem once as "online: title data <key> ...".
MissionTitleData checkMissionTitleData(const std::map<std::string, std::string>& data);

// The league period alone (the league board needs no more); logs a bad value.
std::optional<std::int32_t> leaguePeriodOf(const std::map<std::string, std::string>& data);

}  // namespace quillo::social
