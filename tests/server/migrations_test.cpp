#include "migrations.hpp"

#include <filesystem>
#include <map>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store.hpp"
#include "support/store_under_test.hpp"

namespace {

using quillo::devserver::latestSchemaVersion;
using quillo::devserver::Store;

// Schema versions on each store: applied at open, once, in order.
class MigrationTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    QUILLO_SKIP_WITHOUT_STORE(GetParam());
    dir_ = std::filesystem::temp_directory_path() /
           ("quillo-migrate-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    location_ = testsupport::freshStore(GetParam(), dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // This runs even when SetUp stopped early and left dir_ empty; the error code form reports
    // trouble without throwing.
    std::filesystem::remove_all(dir_, ec);
  }

  // Runs SQL on the database behind the store, around it.
  bool rawSql(const std::string& text) {
    if (GetParam() == "sqlite") {
      sqlite3* db = nullptr;
      bool ok = sqlite3_open(location_.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
      // Closed on failure as well, because SQLite usually hands out a handle even when opening
      // fails; closing a null one does nothing.
      sqlite3_close(db);
      return ok;
    }
    // The marker is "search_path=" with its equals sign URL-encoded, 14 characters long. What
    // follows is used whole as the schema name, so the name has to end the location. Without the
    // SET, the unqualified table names in the text would not be looked up in this test's schema.
    const auto at = location_.find("search_path%3D");
    return testsupport::sharedPostgres().sql("SET search_path TO " + location_.substr(at + 14) +
                                             "; " + text);
  }

  std::filesystem::path dir_;
  // A file path for "sqlite", otherwise a connection address that carries the schema in its
  // search_path.
  std::string location_;
};

TEST_P(MigrationTest, InstancesStartingTogetherMigrateOnce) {
  // Both vectors get their full size before any thread starts, so each thread writes only its own
  // element and needs no lock.
  std::vector<std::unique_ptr<Store>> stores(4);
  std::vector<std::string> errors(stores.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < stores.size(); ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] { stores[i] = Store::open(location_, errors[i]); });
  }
  for (auto& t : threads) {
    // The results may be read only after the joins; before them the threads may still be writing.
    t.join();
  }
  for (std::size_t i = 0; i < stores.size(); ++i) {
    ASSERT_TRUE(stores[i]) << errors[i];
    EXPECT_EQ(stores[i]->schemaVersion(), latestSchemaVersion());
  }
  // Every instance signs with the one key the database keeps.
  const std::string key = stores[0]->ticketKey();
  EXPECT_GE(key.size(), 32u);
  for (auto& s : stores) {
    EXPECT_EQ(s->ticketKey(), key);
  }
}

TEST_P(MigrationTest, ADatabaseFromANewerServerIsRefused) {
  {
    std::string error;
    // The returned store is a temporary and is gone after this statement, leaving a migrated
    // database that nobody holds open.
    ASSERT_TRUE(Store::open(location_, error)) << error;
  }
  // Records a version one above the latest, as a newer server would have left it.
  ASSERT_TRUE(rawSql("INSERT INTO schema_migrations(version) VALUES(" +
                     std::to_string(latestSchemaVersion() + 1) + ")"));
  std::string error;
  EXPECT_FALSE(Store::open(location_, error));
  EXPECT_NE(error.find("newer than this server knows"), std::string::npos) << error;
}

TEST_P(MigrationTest, WordsReportedInArabicSpellingsJoinThePersianOnes) {
  {
    std::string error;
    auto store = Store::open(location_, error);
    ASSERT_TRUE(store) << error;
    const auto a = store->createDevicePlayer("a");
    const auto b = store->createDevicePlayer("b");
    ASSERT_TRUE(a && b);
    // As the server stored them before it folded spellings.
    const struct {
      std::int64_t player;
      const char* word;
      std::int32_t level;
      std::int64_t created;
    } rows[] = {
        {a->row, "كتابي", 2, 100}, {a->row, "کتابی", 2, 50}, {b->row, "كتاب", 2, 70},
        {b->row, "کتابی", 2, 80},  {a->row, "يك", 9, 60},    {a->row, "یک", 8, 90},
    };
    for (const auto& r : rows) {
      ASSERT_EQ(store->addWordReport(r.player, r.word, r.level, r.created, 0, 100),
                Store::ReportResult::Added)
          << r.word;
    }
  }
  // Back to before step 6 (the later steps' tables go too, to be made again).
  ASSERT_TRUE(
      rawSql("DELETE FROM schema_migrations WHERE version >= 6; "
             "DROP TABLE invitations; DROP TABLE login_failures; DROP TABLE device_links"));
  std::string error;
  auto store = Store::open(location_, error);
  ASSERT_TRUE(store) << error;
  std::vector<std::tuple<std::string, std::int32_t, std::int64_t>> listed;
  for (const auto& r : store->wordReports(100)) {
    listed.emplace_back(r.word, r.level, r.players);
  }
  const std::vector<std::tuple<std::string, std::int32_t, std::int64_t>> expected = {
      {"کتابی", 2, 2}, {"کتاب", 2, 1}, {"یک", 8, 1}, {"یک", 9, 1}};
  EXPECT_EQ(listed, expected);
  // The merged row keeps the first report's time, which the rate limit reads.
  const auto a = store->playerByDevice("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(store->addWordReport(a->row, "ماه", 1, 200, 51, 2), Store::ReportResult::TooMany);
  EXPECT_EQ(store->addWordReport(a->row, "ماه", 1, 200, 61, 2), Store::ReportResult::Added);
}

TEST_P(MigrationTest, EarlierRedeemsStayRedeemedAndThePinnedFirstExamGoes) {
  std::int64_t friend_row = 0;
  {
    std::string error;
    auto store = Store::open(location_, error);
    ASSERT_TRUE(store) << error;
    const auto inviter = store->createDevicePlayer("inviter");
    const auto earlier = store->createDevicePlayer("friend");
    ASSERT_TRUE(inviter && earlier);
    friend_row = earlier->row;
    // As the server of step 6 kept a redeem, and the title data its file gave.
    ASSERT_EQ(store->updateStatistics(earlier->row, {{"InvitationRedeemed", 1, std::nullopt}}),
              Store::StatResult::Ok);
    ASSERT_TRUE(store->replaceTitleData(
        {{"ExamUrl", "{server}/exam/day1.json"}, {"ExamNumber", "1"}, {"StartTime", "09:00:00"}}));
  }
  ASSERT_TRUE(
      rawSql("DELETE FROM schema_migrations WHERE version >= 7; "
             "DROP TABLE invitations; DROP TABLE login_failures; DROP TABLE device_links"));
  std::string error;
  auto store = Store::open(location_, error);
  ASSERT_TRUE(store) << error;
  const auto inviter = store->playerByDevice("inviter");
  ASSERT_TRUE(inviter);
  EXPECT_EQ(store->redeemInvitation(friend_row, inviter->row, 5),
            Store::RedeemResult::AlreadyRedeemed);
  const auto title = store->titleData();
  ASSERT_TRUE(title);
  EXPECT_EQ(*title, (std::map<std::string, std::string>{{"StartTime", "09:00:00"}}));
}

TEST_P(MigrationTest, AnExamTheOperatorChoseIsKept) {
  {
    std::string error;
    auto store = Store::open(location_, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(
        store->replaceTitleData({{"ExamUrl", "{server}/exam/day1.json"}, {"ExamNumber", "12"}}));
  }
  ASSERT_TRUE(
      rawSql("DELETE FROM schema_migrations WHERE version >= 7; "
             "DROP TABLE invitations; DROP TABLE login_failures; DROP TABLE device_links"));
  std::string error;
  auto store = Store::open(location_, error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->titleData()->size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Stores, MigrationTest, ::testing::ValuesIn(testsupport::storesUnderTest()),
                         [](const auto& param_info) { return param_info.param; });

TEST(SqliteMigration, AFileFromBeforeVersioningKeepsItsPlayers) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("quillo-old-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const auto file = (dir / "old.db").string();
  {
    // The first release's tables, with one player and a score, and no versions.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The first player inserted gets row 1, which the statistics line relies on.
    const char* old_schema = R"sql(
      CREATE TABLE players(row INTEGER PRIMARY KEY, playfab_id TEXT NOT NULL UNIQUE,
        device_id TEXT UNIQUE, email TEXT UNIQUE COLLATE NOCASE,
        username TEXT UNIQUE COLLATE NOCASE, password TEXT,
        display_name TEXT UNIQUE COLLATE NOCASE, avatar_url TEXT NOT NULL DEFAULT '',
        created INTEGER NOT NULL DEFAULT (strftime('%s','now')), last_login INTEGER);
      CREATE TABLE statistics(player INTEGER NOT NULL REFERENCES players(row),
        name TEXT NOT NULL, version INTEGER NOT NULL, value INTEGER NOT NULL,
        seq INTEGER NOT NULL, PRIMARY KEY(player, name, version));
      CREATE TABLE statistic_definitions(name TEXT PRIMARY KEY,
        version INTEGER NOT NULL DEFAULT 0, aggregation TEXT NOT NULL DEFAULT 'Last');
      INSERT INTO players(playfab_id, device_id, display_name) VALUES('00AA11BB22CC33DD', 'old', 'Veteran');
      INSERT INTO statistics VALUES(1, 'Score', 0, 77, 1);)sql";
    ASSERT_EQ(sqlite3_exec(db, old_schema, nullptr, nullptr, nullptr), SQLITE_OK);
    // The handwritten connection is closed before the store opens the same file.
    sqlite3_close(db);
  }
  std::string error;
  auto store = Store::open(file, error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->schemaVersion(), latestSchemaVersion());
  auto veteran = store->playerByDevice("old");
  ASSERT_TRUE(veteran);
  EXPECT_EQ(veteran->display_name, "Veteran");
  auto board = store->leaderboard("Score", 0, 10);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].value, 77);
  // New statistics still go after the old ones among equal values.
  auto fresh = store->createDevicePlayer("new");
  ASSERT_TRUE(fresh);
  ASSERT_EQ(store->updateStatistics(fresh->row, {{"Score", 77, std::nullopt}}),
            Store::StatResult::Ok);
  // Both players have 77, so the order rests on which value was stored first; the old row has seq
  // 1 and must stay on top.
  EXPECT_EQ(store->leaderboard("Score", 0, 10).at(0).playfab_id, "00AA11BB22CC33DD");
  // The old schema has no table for title data, so this succeeds only if opening added what it
  // needs.
  EXPECT_TRUE(store->replaceTitleData({{"k", "v"}}));
  // Closes the database before its folder is deleted.
  store.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
