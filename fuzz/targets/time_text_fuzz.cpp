// The time texts that come from outside: server dates and the daily timer's spans.
#include "player/daily_event_timer.hpp"
#include "player/server_time.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  (void)quillo::ServerTime::parseIsoUtcMs(asText(data, size));
  (void)quillo::DailyEventTimer::parseTimeSpan(asText(data, size));
  return 0;
}
