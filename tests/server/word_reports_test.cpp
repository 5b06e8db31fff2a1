#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend.hpp"
#include "dev_server.hpp"
#include "store.hpp"
#include "support/devserver_fixture.hpp"
#include "support/store_under_test.hpp"

namespace {

using nlohmann::json;
using quillo::devserver::Backend;
using quillo::devserver::BackendOptions;
using quillo::devserver::Store;

// A backend on a fresh database of the store under test, with a clock the test moves.
class WordReportTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    QUILLO_SKIP_WITHOUT_STORE(GetParam());
    make(BackendOptions{});
  }
  // Can be called again inside a test to start over with other options. The store is replaced as
  // well, so log in after the call, not before it. The iteration count and the clock in the given
  // options are overwritten.
  void make(BackendOptions options) {
    options.password_iterations = 1000;
    // Captures the fixture and not a value, so a change to clock is seen by the next request.
    options.now_utc_sec = [this] { return clock; };
    std::string error;
    // The backend is built on *store, so it has to go before the store is replaced.
    backend.reset();
    store = Store::open(
        GetParam() == "sqlite" ? std::string(":memory:") : testsupport::freshStore(GetParam(), {}),
        error);
    ASSERT_TRUE(store) << error;
    backend = std::make_unique<Backend>(*store, std::move(options));
  }
  // Expects HTTP 200 even for a refused report, because the refusal is carried inside the
  // function's result.
  json call(const std::string& name, const json& body, const std::string& ticket = "") {
    auto r = backend->handle(name, body.dump(), "application/json", ticket, false);
    EXPECT_EQ(r.http_status, 200) << r.body;
    return json::parse(r.body);
  }
  std::string login(const std::string& device) {
    return call("LoginWithAndroidDeviceID",
                {{"AndroidDeviceId", device}, {"CreateAccount", true}})["data"]["SessionTicket"];
  }
  // The function's answer: "added", "already_reported" or why it was refused.
  std::string report(const std::string& ticket, const json& params) {
    json r = call("ExecuteCloudScript",
                  {{"FunctionName", "ReportWord"}, {"FunctionParameter", params}}, ticket);
    const json f = r["data"]["FunctionResult"];
    // Checked on each report: stored must be true for exactly these two reasons and false for the
    // others.
    EXPECT_EQ(f["stored"].get<bool>(), f["reason"] == "added" || f["reason"] == "already_reported")
        << f.dump();
    return f["reason"].get<std::string>();
  }

  double clock = 1.9e9;
  // Declared before backend so that it is destroyed after it.
  std::unique_ptr<Store> store;
  std::unique_ptr<Backend> backend;
};

TEST_P(WordReportTest, OnlyAPersianWordOfALevelInRangeIsTaken) {
  const std::string t = login("d1");
  struct Case {
    json params;
    const char* reason;
  };
  // The rows run in order as one player, and the already_reported row depends on the first one.
  // The limits are probed from both sides: two letters pass and one does not, and levels 1 and
  // 100000 pass while 0 and 100001 do not.
  const Case cases[] = {
      {{{"word", "کتاب"}, {"level", 3}}, "added"},
      {{{"word", "گچ"}, {"level", 1}}, "added"},
      {{{"word", "يك"}, {"level", 1}}, "added"},  // Arabic yeh and kaf, as level data may have
      {{{"word", "آژیرها"}, {"level", 100000}}, "added"},
      {{{"word", "ب"}, {"level", 3}}, "bad_word"},
      {{{"word", ""}, {"level", 3}}, "bad_word"},
      {{{"word", "کتابکتابکتابک"}, {"level", 3}}, "bad_word"},  // 13 letters
      {{{"word", "book"}, {"level", 3}}, "bad_word"},
      {{{"word", "کت اب"}, {"level", 3}}, "bad_word"},
      {{{"word", "کتاب۱"}, {"level", 3}}, "bad_word"},
      // A non-joiner at the end is dropped: the same word as the first.
      {{{"word", "كتاب\u200c"}, {"level", 3}}, "already_reported"},
      {{{"word", "کت\u200cاب"}, {"level", 3}}, "bad_word"},
      {{{"word", "\u00d9\u00d9"}, {"level", 3}}, "bad_word"},
      {{{"word", "\u0660\u0661"}, {"level", 3}}, "bad_word"},
      {{{"word", "کتاب"}, {"level", 0}}, "bad_level"},
      {{{"word", "کتاب"}, {"level", -2}}, "bad_level"},
      {{{"word", "کتاب"}, {"level", 100001}}, "bad_level"},
      {{{"word", "کتاب"}, {"level", "3"}}, "bad_request"},
      {{{"word", "کتاب"}, {"level", 2.5}}, "bad_request"},
      {{{"level", 3}}, "bad_request"},
      {{{"word", 7}, {"level", 3}}, "bad_request"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(report(t, c.params), c.reason) << c.params.dump();
  }
  // 100 is well above the number of rows, so the size is that of the whole listing and not of a
  // cut one.
  const auto listed = store->wordReports(100);
  EXPECT_EQ(listed.size(), 4u) << "only the taken words are stored";
}

// Seven reports, six of them added, end up in three rows with 3, 2 and 1 players. The counts all
// differ, so the order of the listing is fully determined.
TEST_P(WordReportTest, EachPlayerCountsOncePerWordAndLevelAndTheListingIsByCount) {
  const std::string a = login("a");
  const std::string b = login("b");
  const std::string c = login("c");
  EXPECT_EQ(report(a, {{"word", "کتاب"}, {"level", 3}}), "added");
  EXPECT_EQ(report(a, {{"word", "کتاب"}, {"level", 3}}), "already_reported");
  EXPECT_EQ(report(a, {{"word", "کتاب"}, {"level", 4}}), "added") << "another level counts apart";
  EXPECT_EQ(report(b, {{"word", "کتاب"}, {"level", 3}}), "added");
  EXPECT_EQ(report(c, {{"word", "کتاب"}, {"level", 3}}), "added");
  EXPECT_EQ(report(c, {{"word", "باد"}, {"level", 3}}), "added");
  EXPECT_EQ(report(b, {{"word", "باد"}, {"level", 3}}), "added");
  const auto listed = store->wordReports(100);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].word, "کتاب");
  EXPECT_EQ(listed[0].level, 3);
  EXPECT_EQ(listed[0].players, 3);
  EXPECT_EQ(listed[1].word, "باد");
  EXPECT_EQ(listed[1].players, 2);
  EXPECT_EQ(listed[2].level, 4);
  EXPECT_EQ(listed[2].players, 1);
  // The argument caps the number of rows returned.
  EXPECT_EQ(store->wordReports(1).size(), 1u);
}

TEST_P(WordReportTest, EverySpellingOfAWordIsOneRow) {
  // Each line is one player's report of the word ending up as `stored`.
  struct Case {
    const char* given;
    const char* stored;
  };
  const Case cases[] = {
      {"کتابی", "کتابی"},
      {"كتابي", "کتابی"},              // Arabic kaf and yeh
      {"كتابى", "کتابی"},              // alef maksura
      {"کـتـابـی", "کتابی"},           // tatweel
      {"\u200cکتابي\u200c", "کتابی"},  // non-joiners at the ends
      {"\u200c\u200cكـتابى", "کتابی"},
      {"يك", "یک"},
      {"یک", "یک"},
  };
  // A new player for each spelling, since a second spelling from the same player would be answered
  // already_reported and add nothing to the count. All eight use level 5, so only the word can
  // separate the rows.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string t = login("p" + std::to_string(i));
    EXPECT_EQ(report(t, {{"word", cases[i].given}, {"level", 5}}), "added") << cases[i].given;
  }
  std::map<std::string, std::int64_t> expected;
  // Gives 6 players for the first word and 2 for the other. A spelling stored as it was given
  // would appear in listed as an extra key and break the comparison.
  for (const Case& c : cases) {
    ++expected[c.stored];
  }
  std::map<std::string, std::int64_t> listed;
  for (const auto& r : store->wordReports(100)) {
    listed[r.word] += r.players;
  }
  EXPECT_EQ(listed, expected);
  // Another spelling is a repeat, never a report that counts against the limit.
  BackendOptions options;
  // With room for a single report, the two respellings can only pass if they are recognised before
  // the limit is applied. The last word is really new and is refused.
  options.word_report_limit = 1;
  make(options);
  const std::string a = login("a");
  EXPECT_EQ(report(a, {{"word", "كتابي"}, {"level", 5}}), "added");
  EXPECT_EQ(report(a, {{"word", "کتابی"}, {"level", 5}}), "already_reported");
  EXPECT_EQ(report(a, {{"word", "کـتابى"}, {"level", 5}}), "already_reported");
  EXPECT_EQ(report(a, {{"word", "ماه"}, {"level", 5}}), "too_many");
}

// Player a reports at 0, 10 and 20 seconds and is refused at 30. The clock then moves on by 580 to
// 610, where the report from 0 is older than the 600 second window. At most two of the three still
// count, so a new one fits under the limit of 3.
TEST_P(WordReportTest, APlayerReportingTooOftenWaitsForTheWindow) {
  BackendOptions options;
  options.word_report_limit = 3;
  options.word_report_window_sec = 600;
  make(options);
  const std::string a = login("a");
  const std::string b = login("b");
  const char* words[] = {"آب", "باد", "خاک", "آتش"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(report(a, {{"word", words[i]}, {"level", 1}}), "added");
    // Spacing the reports lets them leave the window one at a time.
    clock += 10;
  }
  EXPECT_EQ(report(a, {{"word", words[3]}, {"level", 1}}), "too_many");
  EXPECT_EQ(report(a, {{"word", words[0]}, {"level", 1}}), "already_reported")
      << "a repeat is answered, not counted";
  EXPECT_EQ(report(b, {{"word", words[3]}, {"level", 1}}), "added") << "the limit is per player";
  clock += 600 - 20;
  EXPECT_EQ(report(a, {{"word", words[3]}, {"level", 1}}), "added")
      << "the first report left the window";
  // The fourth word was added by both players but is a single row, and the refused attempt left
  // none.
  EXPECT_EQ(store->wordReports(100).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Stores, WordReportTest,
                         ::testing::ValuesIn(testsupport::storesUnderTest()),
                         [](const auto& param_info) { return param_info.param; });

// Two devices report the same word and level, so a single row with 2 players is expected. The
// reports go directly to the server's own backend and only the listing is fetched over HTTP, which
// shows that the route reads what that backend stored.
TEST(WordReportAdmin, TheAdminRouteListsTheReportsByCount) {
  testsupport::DevServerInstance ds{
      [](quillo::devserver::DevServerOptions& o) { o.admin_token = "tok-9"; }};
  ASSERT_TRUE(ds.started());
  // The results are not checked here. A report that failed would show up as a wrong player count
  // in the listing below.
  auto call = [&ds](const json& body, const std::string& ticket) {
    auto r = ds.server().backend().handle("ExecuteCloudScript", body.dump(), "application/json",
                                          ticket, false);
    return json::parse(r.body);
  };
  for (const char* device : {"x", "y"}) {
    auto login =
        json::parse(ds.server()
                        .backend()
                        .handle("LoginWithAndroidDeviceID",
                                json{{"AndroidDeviceId", device}, {"CreateAccount", true}}.dump(),
                                "application/json", "", false)
                        .body);
    const std::string ticket = login["data"]["SessionTicket"];
    call({{"FunctionName", "ReportWord"}, {"FunctionParameter", {{"word", "ماه"}, {"level", 7}}}},
         ticket);
  }
  httplib::Client client(ds.url());
  auto denied = client.Post("/admin/word-reports", httplib::Headers{{"X-Admin-Token", "nope"}},
                            "{}", "application/json");
  // The result is empty when no response came, so it is tested before the status is read.
  ASSERT_TRUE(denied);
  EXPECT_EQ(denied->status, 401);
  auto r = client.Post("/admin/word-reports", httplib::Headers{{"X-Admin-Token", "tok-9"}}, "{}",
                       "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  // Compares the whole body, so an added field or a second row would fail as well.
  EXPECT_EQ(json::parse(r->body),
            (json{{"reports", {{{"word", "ماه"}, {"level", 7}, {"players", 2}}}}}));
  // The empty object above shows that count may be left out, but a count of 0 is refused and does
  // not give an empty list.
  auto bad = client.Post("/admin/word-reports", httplib::Headers{{"X-Admin-Token", "tok-9"}},
                         R"({"count": 0})", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
}

}  // namespace
