#include "levelmap/story.hpp"

#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "map_fixture.hpp"

namespace {

using quillo::MapStoryController;
using quillo::StoryController;
using V = std::vector<std::string>;

class StoryTest : public maptest::MapTest {
 protected:
  // Finds a part by its unlock level and returns nullptr when none opens there, so a test should
  // check the result before using it.
  MapStoryController* storyAt(int level) {
    for (auto* s : scene().root().getComponentsInChildren<MapStoryController>(true)) {
      if (s->onlockedStoryLevelNumber == level) {
        return s;
      }
    }
    return nullptr;
  }
};

TEST_F(StoryTest, PartsOpenOnceTheLevelBeforeIsCompleted) {
  // The values sit on both sides of an edge. For the part at level 61, 59 completed gives 60 and
  // keeps it closed, while 60 gives 61 and opens it.
  for (int completed : {0, 1, 59, 60, 420}) {
    SCOPED_TRACE(completed);
    game().lastLevelCompletedNumber = completed;
    game().Save();
    start();
    frames(3);
    for (const quillo::StoryPart& p : quillo::StoryParts()) {
      MapStoryController* s = storyAt(p.unlockLevel);
      ASSERT_NE(s, nullptr);
      ASSERT_TRUE(s->refreshed());
      EXPECT_EQ(s->canClick, completed + 1 >= p.unlockLevel) << p.unlockLevel;
      EXPECT_EQ(s->paperOpened->activeSelf(), s->canClick);
      EXPECT_EQ(s->paperCloesd->activeSelf(), !s->canClick);
    }
  }
}

TEST_F(StoryTest, ALockedPartShowsTheLockedDialogAnOpenOneItsLevelAndStory) {
  unlockUpTo(5);  // levels 1-4 completed
  start();
  frames(3);
  MapStoryController* closed = storyAt(61);
  ASSERT_NE(closed, nullptr);
  closed->ClickStoryButton();
  frames(1);
  EXPECT_EQ(stack(), V{"levelLocked"});
  quillo::DialogController::instance->CloseCurrentDialog();
  // The closed dialog needs time to leave the stack, or it would still be listed beside the next
  // one.
  wait(0.5);
  storyAt(2)->ClickStoryButton();
  frames(2);
  EXPECT_EQ(stack(), V{"levelInfo"});
  auto* story = scene().root().find("LevelInfo/Panel/Story");
  ASSERT_NE(story, nullptr);
  EXPECT_TRUE(story->activeInHierarchy()) << "the dialog offers the story";
  press("LevelInfo/Panel/Story");
  wait(0.5);
  EXPECT_EQ(scene().buildIndex(), quillo::StorySceneIndex(1));
}

TEST_F(StoryTest, TheClosingPartOpensOnlyWhenTheBookIsFullAndPlaysWithoutALevel) {
  const auto& closing = quillo::StoryParts().back();
  ASSERT_GT(closing.unlockLevel, quillo::kLastLevel);
  game().lastLevelCompletedNumber = quillo::kLastLevel - 1;
  game().Save();
  start();
  frames(3);
  storyAt(closing.unlockLevel)->ClickStoryButton();
  frames(1);
  EXPECT_EQ(stack(), V{"levelLocked"});
  quillo::DialogController::instance->CloseCurrentDialog();
  wait(0.5);

  game().lastLevelCompletedNumber = quillo::kLastLevel;
  game().Save();
  start();
  frames(3);
  storyAt(closing.unlockLevel)->ClickStoryButton();
  wait(0.5);
  EXPECT_TRUE(stack().empty()) << "no level-information dialog for a level that does not exist";
  EXPECT_EQ(scene().buildIndex(), quillo::StorySceneIndex(closing.number));
}

TEST_F(StoryTest, TheStorySceneRunsItsTimeLineAndTheBackButtonOnTouch) {
  start(quillo::StorySceneIndex(3));
  auto* c = scene().root().getComponentInChildren<StoryController>();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->playBtn->activeSelf());
  EXPECT_FALSE(c->backBtn->activeSelf());
  // Half of the animation should fill half of the bar; 0.03 allows for the frames spent around the
  // wait.
  wait(c->storyAnim_sec / 2.0);
  EXPECT_NEAR(c->timeLineImg->fillAmount, 0.5f, 0.03f);
  app_->input().pointerDown({540.f, 960.f});
  frames(1);
  EXPECT_TRUE(c->backBtn->activeSelf());
  wait(1.0);
  // The release comes about one second after the press. At about 1.7 s the button must still show
  // and at about 2.1 s it must be gone; had the release restarted the two seconds, it would last
  // until about 3 s.
  app_->input().pointerUp({540.f, 960.f});
  frames(1);
  wait(0.7);
  EXPECT_TRUE(c->backBtn->activeSelf()) << "a touch while it shows does not extend it";
  wait(0.4);
  EXPECT_FALSE(c->backBtn->activeSelf()) << "gone two seconds after it came";
  c->BackButton();
  frames(1);
  EXPECT_EQ(stack(), V{"quitStory"});
  quillo::DialogController::instance->CloseCurrentDialog();
  // Waits a full animation length, which is enough however much of it had played before the dialog
  // opened.
  wait(c->storyAnim_sec);
  EXPECT_TRUE(c->finished());
  EXPECT_TRUE(c->playBtn->activeSelf());
  EXPECT_FLOAT_EQ(c->timeLineImg->fillAmount, 1.f);
  press("Canvas/Frame/Play");
  wait(0.5);
  EXPECT_EQ(scene().buildIndex(), quillo::kLevelMapScene);
}

TEST(StoryTexts, EveryPartHasItsLinesAndOpensInOrder) {
  int last = 0;
  for (const quillo::StoryPart& p : quillo::StoryParts()) {
    // Starting from 0, the strict comparison demands positive unlock levels in rising order, with
    // no two parts at the same level.
    EXPECT_GT(p.unlockLevel, last);
    last = p.unlockLevel;
    EXPECT_FALSE(p.title.empty());
    for (auto line : p.lines) {
      EXPECT_GT(line.size(), 20u);
    }
  }
}

}  // namespace
