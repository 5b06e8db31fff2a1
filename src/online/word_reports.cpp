/*
 * Keeps a persistent queue of word reports and drains it to a cloud script. Adding a report writes
 * it to the settings store as pending. The sender's per-frame update takes the oldest pending one,
 * sends it, and on a final answer moves it to the sent list. Nothing is cached in between: each
 * operation parses the stored JSON afresh, and the ones that change it write the whole list back.
 * The sender's flags live in a shared block, because answers arrive after update has returned.
 */
#include "online/word_reports.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "online/playfab_client.hpp"
#include "platform/settings.hpp"

namespace quillo::online {
namespace {

using nlohmann::json;

// {"pending": [[word, level], ...], "sent": [[word, level], ...]}
json load() {
  // Both keys are present in whatever is returned, so callers may index a const result without
  // checking.
  json empty = {{"pending", json::array()}, {"sent", json::array()}};
  const std::string text = platform::Settings::current().plain().getString(WordReports::kKey);
  if (text.empty()) {
    return empty;
  }
  // With exceptions turned off, a parse error comes back as a discarded value. The bad text stays
  // in the store until the next save overwrites it.
  json stored = json::parse(text, nullptr, false);
  if (stored.is_discarded() || !stored.is_object()) {
    spdlog::warn("word reports: the stored list is unreadable; starting a new one");
    return empty;
  }
  for (const char* part : {"pending", "sent"}) {
    json kept = json::array();
    if (stored.contains(part) && stored[part].is_array()) {
      for (const json& r : stored[part]) {
        // Only pairs of a string and an integer survive, which is what lets the other functions
        // call get on r[0] and r[1] unchecked. One malformed entry is dropped without losing its
        // neighbours.
        if (r.is_array() && r.size() == 2 && r[0].is_string() && r[1].is_number_integer()) {
          kept.push_back(r);
        }
      }
    }
    empty[part] = std::move(kept);
  }
  return empty;
}

void save(const json& all) {
  platform::Settings::current().plain().setString(WordReports::kKey, all.dump());
  if (!platform::Settings::current().commitPending()) {
    spdlog::warn("word reports: the list was not written; it is tried again with the next change");
  }
}

bool holds(const json& list, std::string_view word, int level) {
  return std::any_of(list.begin(), list.end(), [&](const json& r) {
    return r[0].get<std::string>() == word && r[1].get<int>() == level;
  });
}

}  // namespace

bool WordReports::Add(std::string_view word, int level) {
  json all = load();
  // The sent list counts too, so a word already delivered for this level is not queued again. The
  // same word on another level is a separate report.
  if (holds(all["pending"], word, level) || holds(all["sent"], word, level)) {
    return false;
  }
  all["pending"].push_back(json::array({std::string(word), level}));
  save(all);
  spdlog::info("word reports: \"{}\" of level {} reported", word, level);
  return true;
}

bool WordReports::Reported(std::string_view word, int level) {
  const json all = load();
  return holds(all["pending"], word, level) || holds(all["sent"], word, level);
}

std::vector<WordReports::Report> WordReports::Pending() {
  std::vector<Report> out;
  const json all = load();
  for (const json& r : all["pending"]) {
    out.push_back({r[0].get<std::string>(), r[1].get<int>()});
  }
  return out;
}

int WordReports::SentCount() {
  return static_cast<int>(load()["sent"].size());
}

// Works on a fresh load rather than the list the sender saw, so reports added while the request
// was under way are kept.
void WordReports::Settle(std::string_view word, int level) {
  json all = load();
  json pending = json::array();
  for (const json& r : all["pending"]) {
    if (!(r[0].get<std::string>() == word && r[1].get<int>() == level)) {
      pending.push_back(r);
    }
  }
  all["pending"] = std::move(pending);
  if (!holds(all["sent"], word, level)) {
    all["sent"].push_back(json::array({std::string(word), level}));
  }
  // New entries go to the back, so erasing the front forgets the oldest: the 501st sent report
  // pushes out the first, and that word can then be reported again.
  while (all["sent"].size() > kSentKept) {
    all["sent"].erase(all["sent"].begin());
  }
  save(all);
}

void WordReportSender::awake() {
  // The lambda holds its own reference to the shared state instead of this, so it does not depend
  // on the component's lifetime.
  token_ = engine::Inspector::shared().addStateProvider([st = state_](json& state) {
    json& report = state["word_report"];
    report["pending"] = WordReports::Pending().size();
    report["sent"] = WordReports::SentCount();
    report["sending"] = st->sending;
    report["failures"] = st->failures;
  });
}

void WordReportSender::update() {
  if (state_->sending || engine::App::get().time().unscaledTime < state_->next_try ||
      !playFab().IsClientLoggedIn()) {
    return;
  }
  const std::vector<WordReports::Report> pending = WordReports::Pending();
  if (pending.empty()) {
    return;
  }
  // Add appends, so the front is the report that has waited longest.
  const WordReports::Report report = pending.front();
  state_->sending = true;
  ExecuteCloudScriptRequest request;
  request.FunctionName = "ReportWord";
  request.FunctionParameter = {{"word", report.word}, {"level", report.level}};
  // A failed try waits 2, 4, 8 … up to 60 seconds before the next.
  auto retry_later = [](Shared& st) {
    ++st.failures;
    // The shift is capped at 6 so that a long run of failures cannot overflow it: the fifth gives
    // 1 << 5 = 32 seconds, the sixth 64, cut to 60.
    const int wait_sec = std::min(60, 1 << std::min(st.failures, 6));
    st.next_try = engine::App::get().time().unscaledTime + wait_sec;
  };
  playFab().ExecuteCloudScript(
      request,
      [st = state_, report, retry_later](const ExecuteCloudScriptResult& r) {
        st->sending = false;
        const json& f = r.FunctionResult;
        const bool stored = f.is_object() && f.value("stored", false);
        const std::string reason = f.is_object() && f.contains("reason") && f["reason"].is_string()
                                       ? f["reason"].get<std::string>()
                                       : "";
        if (stored || reason == "bad_word" || reason == "bad_level" || reason == "bad_request") {
          // A report the backend can never take leaves the queue too, or it
          // would hold back every report after it.
          if (!stored) {
            spdlog::warn("word reports: \"{}\" of level {} refused for good: {}", report.word,
                         report.level, reason);
          } else {
            spdlog::info("word reports: \"{}\" of level {} sent ({})", report.word, report.level,
                         reason);
          }
          WordReports::Settle(report.word, report.level);
          // next_try needs no reset: it had already passed when this request went out, so the next
          // report can leave on the next update.
          st->failures = 0;
          return;
        }
        spdlog::info("word reports: \"{}\" not taken yet ({}); tried again later", report.word,
                     reason.empty() ? "no answer" : reason);
        retry_later(*st);
      },
      [st = state_, report, retry_later](const PlayFabError& e) {
        st->sending = false;
        spdlog::info("word reports: \"{}\" not sent: {}", report.word, e.GenerateErrorReport());
        retry_later(*st);
      });
}

}  // namespace quillo::online
