/*
 * Checks rating the game through the direct CUtils calls and through the dialogs that lead to
 * them. Rating passes the store address to a fake URL opener, which records it, and sets a flag in
 * the scrambled settings that IsGameRated reads back.
 */
#include "framework/rating.hpp"

#include <gtest/gtest.h>

#include "framework/framework_dialogs.hpp"
#include "framework_fixture.hpp"
#include "support/fake_url_opener.hpp"

namespace {

class RatingTest : public frameworktest::FrameworkTest {
 protected:
  // As a member it exists before SetUp() builds the app and until after TearDown() has ended it.
  testsupport::ScopedFakeUrlOpener opener_;
};

TEST_F(RatingTest, RateGameOpensTheStorePageAndRemembers) {
  EXPECT_FALSE(quillo::CUtils::IsGameRated());
  quillo::JobWorker worker;
  int hooked = 0;
  worker.onLink2Store = [&] { ++hooked; };
  quillo::JobWorker::instance = &worker;
  quillo::CUtils::RateGame();
  // instance points at a local object, so it is cleared before an ASSERT below can leave the test
  // early.
  quillo::JobWorker::instance = nullptr;
  EXPECT_EQ(hooked, 1);
  ASSERT_EQ(opener_->opened.size(), 1u);
  EXPECT_EQ(opener_->opened[0], quillo::StoreLinkSettings::storePageAddress +
                                    quillo::StoreLinkSettings::androidPackageID);
  EXPECT_TRUE(quillo::CUtils::IsGameRated());
  // Reopens the stores, so the next check shows that the flag outlasts the ones it was written
  // through.
  data_->reopen();
  EXPECT_TRUE(quillo::CUtils::IsGameRated()) << "kept in the wrapper";
  EXPECT_EQ(data_->settings().scrambled().getInt("rate_game"), 1);
}

// The flag is compared with 1 and not merely tested for non-zero: a stored 2 reads as not rated.
TEST_F(RatingTest, OnlyTheValueOneCountsAsRated) {
  data_->settings().scrambled().setInt("rate_game", 2);
  EXPECT_FALSE(quillo::CUtils::IsGameRated());
}

// "No" leaves the opener and the flag untouched, so the one opened page at the end belongs to
// "Yes".
TEST_F(RatingTest, RatingDialogYesRatesNoDoesNot) {
  start();
  dialogs().ShowDialog(quillo::DialogType::RateGame, quillo::DialogShow::REPLACE_CURRENT);
  wait(0.4);
  press("RateDialog/Panel/No");
  EXPECT_TRUE(opener_->opened.empty());
  EXPECT_FALSE(quillo::CUtils::IsGameRated());
  wait(0.4);
  dialogs().ShowDialog(quillo::DialogType::RateGame, quillo::DialogShow::REPLACE_CURRENT);
  wait(0.4);
  press("RateDialog/Panel/Yes");
  EXPECT_EQ(opener_->opened.size(), 1u);
  EXPECT_TRUE(quillo::CUtils::IsGameRated());
  EXPECT_TRUE(stack().empty());
}

// Show() only starts a delay: nothing is up after 0.2 s, and the dialog is there by 0.4 s. Once
// the flag is set, a second Show() brings up nothing even after 0.6 s, longer than the first one
// needed.
TEST_F(RatingTest, TheRatePromptWaitsAndStaysAwayOnceRated) {
  start();
  auto& asker = scene().root().addChild("Asker").addComponent<quillo::ShowRateDialog>();
  asker.Show();
  wait(0.2);
  EXPECT_TRUE(stack().empty());
  wait(0.2);
  EXPECT_EQ(stack(), std::vector<std::string>{"RateGame"});
  dialogs().CloseCurrentDialog();
  wait(0.4);
  quillo::CUtils::SetRateGame();
  asker.Show();
  wait(0.6);
  EXPECT_TRUE(stack().empty());
}

// The flag does not depend on the page having opened: RateGame() sets it even when the opener
// fails.
TEST_F(RatingTest, AFailedOpenIsLoggedAndStillRecorded) {
  opener_->fail = true;
  quillo::CUtils::RateGame();
  EXPECT_TRUE(quillo::CUtils::IsGameRated());
}

}  // namespace
