/*
 * Runs the "data" command line (show, export, import and reset) against a closed profile and
 * checks its exit code, its output and the files left behind. The fixture plays a little, stops
 * the game and reopens the folder, so that the command finds a realistic profile. Tests that need
 * the outcome in the game then start it again on the changed folder. Refused commands are checked
 * by comparing the profile before and after.
 */
#include "player/data_command.hpp"

#include <sstream>

#include <gtest/gtest.h>

#include "platform/atomic_file.hpp"
#include "platform/instance_lock.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/prefs.hpp"
#include "player_fixture.hpp"

namespace {

using quillo::GameDataController;

// The code is 0 unless parsing threw; both texts hold whatever the command wrote.
struct Result {
  int code = 0;
  std::string out;
  std::string err;
};

// Builds a new app and new streams on each call, so no option or output leaks from one command to
// the next.
Result run(std::vector<std::string> args) {
  CLI::App app("quillo");
  std::ostringstream out;
  std::ostringstream err;
  quillo::addDataCommand(app, out, err);
  // CLI11 takes a vector of arguments in reverse order and consumes it from the back.
  std::reverse(args.begin(), args.end());
  Result r;
  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    // Command failures arrive here as well as wrong arguments, since the subcommands run inside
    // parse.
    r.code = e.get_exit_code();
  }
  r.out = out.str();
  r.err = err.str();
  return r;
}

class DataCommandTest : public playertest::PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // The first-run balance of 300 becomes 325, the number the tests below look for.
    quillo::CurrencyController::GrantCoins(25);
    game->levelLock[1] = false;
    game->levelScore[0] = 40.0f;
    game->Save();
    quillo::Prefs::setUnlockedLevel(1);
    // The pan order, the extra words and the unlocked level live in the settings, not in the save
    // file, so an export has to gather from both.
    const int order[] = {1, 0, 2};
    quillo::Prefs::SetPanWordIndexes(0, 0, 1, order);
    quillo::Prefs::SetLevelExtraWords(0, 0, 0, std::vector<std::string>{"سر", "راز"});
    // The command works on a closed profile.
    stop();
    dir.reopen();
  }
  std::string showJson() {
    Result r = run({"data", "show", "--data-dir", dir.path().string()});
    // A failed show is reported here with its error text, before a caller tries to parse the
    // output.
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  }
};

TEST_F(DataCommandTest, ShowPrintsTheRecordAndTheSettings) {
  const auto doc = nlohmann::json::parse(showJson());
  EXPECT_EQ(doc["source"], "save file");
  EXPECT_EQ(doc["record"]["coins"], 325);
  EXPECT_EQ(doc["settings"]["obscured"]["HintCoin"]["value"], 50);
  EXPECT_EQ(doc["settings"]["wrapper"]["unlocked_level"]["value"], 1);
  EXPECT_TRUE(doc["settings"]["plain"].contains("levelLock_DataBackUp"));
}

TEST_F(DataCommandTest, ExportThenImportRebuildsTheProfileElsewhere) {
  const auto file = dir.path() / "profile.json";
  Result exported = run({"data", "export", file.string(), "--data-dir", dir.path().string()});
  ASSERT_EQ(exported.code, 0) << exported.err;
  const auto other = dir.path() / "other";
  // The target folder does not exist yet, so the import has to create it.
  Result imported = run({"data", "import", file.string(), "--data-dir", other.string()});
  ASSERT_EQ(imported.code, 0) << imported.err;

  // Play on the imported profile.
  stop();
  // Settings and game state are shared by the whole process. Both must be switched to the new
  // folder before the controller is built, or it would mix two profiles.
  platform::Settings::install(platform::Settings::openFolder(other));
  quillo::GameState::Reset();
  auto o = options();
  o.data_dir = other;
  auto imported_game = std::make_unique<GameDataController>(o);
  game = imported_game.get();
  // The import must leave a proper save file. Coming up from another source would mean that the
  // game had to rebuild the profile.
  EXPECT_EQ(game->loadedFrom(), GameDataController::Source::SaveFile);
  EXPECT_EQ(game->coins, 325);
  EXPECT_FALSE(game->levelLock[1]);
  EXPECT_EQ(game->levelScore[0], 40.0f);
  // The balance and its record travel in different stores, so this shows that they still agree
  // after the move.
  EXPECT_TRUE(quillo::CurrencyHandler::Alert());
  EXPECT_EQ(quillo::Prefs::unlockedLevel(), 1);
  EXPECT_EQ(quillo::Prefs::GetPanWordIndexes(0, 0, 1), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(quillo::Prefs::GetLevelExtraWords(0, 0, 0), (std::vector<std::string>{"سر", "راز"}));
  // The controller goes before the settings it was built on, and the fixture's pointer is cleared
  // because it pointed at this local object.
  imported_game.reset();
  game = nullptr;
  platform::Settings::uninstall();
  dir.reopen();
}

TEST_F(DataCommandTest, ImportOverAnExistingProfileWinsOverItsOlderFileAndBackup) {
  const auto file = dir.path() / "profile.json";
  ASSERT_EQ(run({"data", "export", file.string(), "--data-dir", dir.path().string()}).code, 0);
  // Play on past the export, then put the exported profile back.
  start();
  // The profile now holds 425 coins and a newer save than the export, so an import that kept the
  // old save number could lose to the files already there.
  quillo::CurrencyController::GrantCoins(100);
  stop();
  dir.reopen();
  Result r = run({"data", "import", file.string(), "--data-dir", dir.path().string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The import wrote to the folder behind the fixture's back, so the settings are opened again
  // before the game starts.
  dir.reopen();
  start();
  EXPECT_EQ(game->coins, 325);
  EXPECT_TRUE(quillo::CurrencyHandler::Alert());
}

TEST_F(DataCommandTest, ABadImportIsRefusedAndTouchesNothing) {
  const std::string before = showJson();
  const std::string save_before = *platform::AtomicFile::read(saveFile());
  const auto file = dir.path() / "bad.json";
  ASSERT_EQ(run({"data", "export", file.string(), "--data-dir", dir.path().string()}).code, 0);
  auto good = nlohmann::ordered_json::parse(*platform::AtomicFile::read(file));
  // Each change is made on a fresh copy of the good export, so a case has exactly one thing wrong
  // and its reason cannot come from another.
  auto with = [&](const std::function<void(nlohmann::ordered_json&)>& change) {
    auto doc = good;
    change(doc);
    return doc.dump();
  };
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  // The version 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32 bits, so the range has
  // to be checked before narrowing. The reasons are fragments of the message, not the full text.
  const Case cases[] = {
      {"not JSON", "{\"format\": ", "not JSON"},
      {"another format", with([](auto& d) { d["format"] = "x"; }), "not an exported profile"},
      {"newer version", with([](auto& d) { d["version"] = 2; }), "format version"},
      {"coins as text", with([](auto& d) { d["record"]["coins"] = "lots"; }), "coins"},
      {"no record", with([](auto& d) { d.erase("record"); }), "no player record"},
      {"untyped setting", with([](auto& d) { d["settings"]["obscured"]["HintCoin"] = 5; }),
       "settings.obscured.HintCoin"},
      {"format as a number", "{\"format\":1}", "not an exported profile"},
      {"version beyond 32 bits", with([](auto& d) { d["version"] = 4294967297ULL; }),
       "format version"},
      {"coins beyond the maximum", with([](auto& d) { d["record"]["coins"] = 2147483646; }),
       "coins are out of range"},
      {"negative coins", with([](auto& d) { d["record"]["coins"] = -5; }),
       "coins are out of range"},
      {"long in the plain store", with([](auto& d) {
         // The obscured store can hold a long, but the plain store cannot, so the type has to be
         // checked against the store it is meant for.
         d["settings"]["plain"]["x"] = {{"type", "long"}, {"value", 1}};
       }),
       "settings.plain.x"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(platform::AtomicFile::write(file, c.text));
    Result r = run({"data", "import", file.string(), "--data-dir", dir.path().string()});
    EXPECT_EQ(r.code, 1) << c.what;
    // The exit code is 1 in every case, so only the message shows that the import failed for the
    // intended reason.
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("the profile was not changed"), std::string::npos) << c.what;
  }
  // A folder in place of the file is refused like an unreadable file.
  Result folder = run({"data", "import", dir.path().string(), "--data-dir", dir.path().string()});
  EXPECT_EQ(folder.code, 1);
  EXPECT_NE(folder.err.find("cannot read"), std::string::npos) << folder.err;
  EXPECT_EQ(showJson(), before);
  // Comparing the raw bytes also catches a save that was rewritten with the same content.
  EXPECT_EQ(*platform::AtomicFile::read(saveFile()), save_before);
}

TEST_F(DataCommandTest, AProfileInUseByTheGameIsLeftAlone) {
  const std::string before = showJson();
  {
    // The result holds either the lock or a text saying why it was refused. The lock lasts until
    // the end of this block, so every command inside it runs against a folder in use.
    auto held = platform::InstanceLock::acquire(dir.path());
    ASSERT_TRUE(std::holds_alternative<platform::InstanceLock>(held));
    const auto again = platform::InstanceLock::acquire(dir.path());
    EXPECT_TRUE(std::holds_alternative<std::string>(again)) << "one hold at a time";
    // Even show, which only reads, is refused, and reset is refused although it has --yes.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"data", "show"}, {"data", "reset", "--yes"}}) {
      std::vector<std::string> full = args;
      full.insert(full.end(), {"--data-dir", dir.path().string()});
      const Result r = run(full);
      EXPECT_EQ(r.code, 1) << args[1];
      EXPECT_NE(r.err.find("in use by another copy of the game"), std::string::npos) << r.err;
    }
  }
  // The lock is released by now; otherwise this show would itself be refused.
  EXPECT_EQ(showJson(), before);
}

TEST_F(DataCommandTest, ResetNeedsYesAndThenStartsOver) {
  Result refused = run({"data", "reset", "--data-dir", dir.path().string()});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("--yes"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(saveFile()));
  // The open settings are dropped before their folder is cleared and opened again afterwards, so
  // the game starts from what is on disk.
  platform::Settings::uninstall();
  Result done = run({"data", "reset", "--yes", "--data-dir", dir.path().string()});
  EXPECT_EQ(done.code, 0) << done.err;
  EXPECT_FALSE(std::filesystem::exists(saveFile()));
  dir.reopen();
  start();
  // The source matters as well as the coins: a leftover backup could otherwise bring the old
  // profile back.
  EXPECT_EQ(game->loadedFrom(), GameDataController::Source::FirstRun);
  EXPECT_EQ(game->coins, 300);
}

TEST_F(DataCommandTest, AFolderWithoutAProfileIsReported) {
  // The folder itself is missing here, and show reports that instead of printing an empty profile.
  Result r = run({"data", "show", "--data-dir", (dir.path() / "nothing").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no profile in"), std::string::npos);
}

}  // namespace
