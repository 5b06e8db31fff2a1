/*
 * Exercises the stored player preferences from two sides: the static Prefs calls, and the raw
 * stores of a temporary folder read or written by key. Values written on one side are read back on
 * the other, or after restart() has reopened the folder and dropped the cached state. This
 * separates what the process merely remembers from what really reached the store.
 */
#include "player/prefs.hpp"

#include <gtest/gtest.h>

#include "platform/settings.hpp"
#include "player/game_state.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using quillo::GameState;
using quillo::Prefs;

class PrefsTest : public ::testing::Test {
 protected:
  // GameState is static and outlives the fixture, so it is cleared on both sides of a test; a
  // level cached by one test would otherwise hide the next one's fresh store.
  void SetUp() override { GameState::Reset(); }
  void TearDown() override { GameState::Reset(); }
  // A new process: the caches are empty again.
  void restart() {
    dir.reopen();
    GameState::Reset();
  }
  testsupport::TempDataDir dir;
};

TEST_F(PrefsTest, NothingStoredMeansLevelZeroIsTheFrontier) {
  EXPECT_EQ(Prefs::unlockedWorld(), 0);
  EXPECT_EQ(Prefs::unlockedSubWorld(), 0);
  EXPECT_EQ(Prefs::unlockedLevel(), 0);
  // Nothing has moved the current level since the reset, so it matches the unlocked level 0.
  // Setting it to 1 breaks the match.
  EXPECT_TRUE(Prefs::IsLastLevel());
  GameState::currentLevel = 1;
  EXPECT_FALSE(Prefs::IsLastLevel());
}

TEST_F(PrefsTest, UnlockedLevelIsReadOnceAndAWriteIsSeenAtOnce) {
  Prefs::setUnlockedLevel(5);
  EXPECT_EQ(Prefs::unlockedLevel(), 5);
  // Changing the store behind the cache does not change what this process sees.
  dir.settings().scrambled().setInt("unlocked_level", 9);
  EXPECT_EQ(Prefs::unlockedLevel(), 5);
  restart();
  // The 9 put straight into the store shows only now, because the restart dropped the cached 5.
  EXPECT_EQ(Prefs::unlockedLevel(), 9);
  GameState::currentLevel = 9;
  EXPECT_TRUE(Prefs::IsLastLevel());
}

TEST_F(PrefsTest, KeysKeepTheirExactNames) {
  // The names are written out in full, odd spelling included, because saved values are found by
  // them: a changed key would make existing data read as missing. The numbers follow argument
  // order, so (0, 0, 12) ends in _0_0_12.
  EXPECT_EQ(Prefs::PanWordIndexesKey(0, 0, 12), "pan_word_indexes_v2_0_0_12");
  EXPECT_EQ(Prefs::LevelExtraWordsKey(0, 0, 3), "level_extra_words_0_0_3");
  EXPECT_EQ(Prefs::LevelFindedExtraWordsKey(0, 0, 3), "levelfinded_extra_words_0_0_3");
  EXPECT_EQ(Prefs::GlobalExtraWordsKey(0, 0), "global_extra_words_0_0");
  EXPECT_EQ(Prefs::NumHintKey(0, 0, 7), "numhint_used_0_0_7");
  Prefs::setUnlockedLevel(3);
  Prefs::setTotalExtraAdded(4);
  EXPECT_EQ(dir.settings().scrambled().getInt("unlocked_level"), 3);
  EXPECT_EQ(dir.settings().scrambled().getInt("total_extra_added"), 4);
}

TEST_F(PrefsTest, WheelOrderSurvivesARestart) {
  EXPECT_TRUE(Prefs::GetPanWordIndexes(0, 0, 4).empty());
  const int order[] = {2, 0, 3, 1};
  // The 4 selects the record and is not the length of the array; asking for 5 below finds nothing.
  Prefs::SetPanWordIndexes(0, 0, 4, order);
  restart();
  EXPECT_EQ(Prefs::GetPanWordIndexes(0, 0, 4), (std::vector<int>{2, 0, 3, 1}));
  EXPECT_EQ(dir.settings().obscured().getString("pan_word_indexes_v2_0_0_4"), "2|0|3|1");
  EXPECT_TRUE(Prefs::GetPanWordIndexes(0, 0, 5).empty());
}

TEST_F(PrefsTest, ExtraWordListsAndProgressRoundTrip) {
  const std::vector<std::string> words{"سر", "راز"};
  ASSERT_TRUE(Prefs::SetLevelExtraWords(0, 0, 2, words));
  ASSERT_TRUE(Prefs::SetLevelFindedExtraWords(0, 0, 2, std::vector<std::string>{"سر"}));
  ASSERT_TRUE(Prefs::SetGlobalExtraWords(0, 0, words));
  ASSERT_TRUE(Prefs::setLevelProgress(std::vector<std::string>{"1", "0"}));
  // An empty list is refused with false and the earlier value stays, so "1", "0" is still there
  // after the restart.
  EXPECT_FALSE(Prefs::setLevelProgress(std::vector<std::string>{}));
  restart();
  EXPECT_EQ(Prefs::GetLevelExtraWords(0, 0, 2), words);
  EXPECT_EQ(Prefs::GetLevelFindedExtraWords(0, 0, 2), std::vector<std::string>{"سر"});
  EXPECT_EQ(Prefs::GetGlobalExtraWords(0, 0), words);
  EXPECT_EQ(Prefs::levelProgress(), (std::vector<std::string>{"1", "0"}));
  EXPECT_TRUE(Prefs::GetLevelExtraWords(0, 0, 3).empty());
}

TEST_F(PrefsTest, HintCountsAndNotificationSwitches) {
  EXPECT_EQ(Prefs::GetNumHint(0, 0, 1), 0);
  Prefs::AddToNumHint(0, 0, 1);
  Prefs::AddToNumHint(0, 0, 1);
  EXPECT_EQ(Prefs::GetNumHint(0, 0, 1), 2);
  EXPECT_FALSE(Prefs::isNoti1Enabled());
  Prefs::setNoti1Enabled(true);
  Prefs::setNoti2Enabled(false);
  EXPECT_EQ(dir.settings().obscured().getInt("is_noti_1_enabled"), 1);
  EXPECT_EQ(dir.settings().obscured().getInt("is_noti_2_enabled"), 0);
  // The store is written directly to get a value other than the 0 and 1 the setters produce.
  dir.settings().obscured().setInt("is_noti_2_enabled", 2);
  EXPECT_FALSE(Prefs::isNoti2Enabled()) << "only 1 means on";
  restart();
  EXPECT_TRUE(Prefs::isNoti1Enabled());
  EXPECT_EQ(Prefs::GetNumHint(0, 0, 1), 2);
}

}  // namespace
