#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/inspector.hpp"
#include "framework/dialog.hpp"
#include "framework/dialog_type.hpp"
#include "levelmap/level_map_layout.hpp"
#include "platform/obscured.hpp"
#include "player/daily_reward.hpp"
#include "player/event.hpp"

namespace engine {
class AsyncSceneLoad;
class Image;
class Node;
class Scene;
class SceneManager;
class ScrollRect;
class Text;
}  // namespace engine

namespace quillo {

struct LevelReachedEventArgs {
  int Number = 0;
};

// The map's store of stars per level: "Level.{0:000}.StarsCount" in the plain
// settings store (absent = 0).
struct MapProgress {
  static std::string StarsKey(int number);
  static int LoadLevelStarsCount(int number);
  static void SaveLevelStarsCount(int number, int starsCount);
  static void ClearLevelProgress(int number);
  // The stars a level shows: level 1 shows its first-play stars until its
  // completion prize was paid, and three after that.
  static int StarsToShow(int number, int stored);
};

// How the player came into the map, taken once from SceneStatus when the map
// wakes. The flags are cleared then: they describe one arrival, and a flag
// left standing would replay an old walk (or skip the daily reward) on every
// later visit.
struct MapArrival {
  bool afterWin = false;
  bool fromLastLevel = false;
  bool afterPause = false;
  int winLevelNum = 0;
  int curLevelNum = 0;
  static MapArrival TakeFromSceneStatus();
};

// One level button on the map: its number, stars and lock.
class MapLevel : public engine::Component {
 public:
  int Number = 0;
  platform::ObscuredBool IsLocked{true};
  platform::ObscuredInt StarsCount{0};
  engine::Node* Lock = nullptr;
  engine::Node* Star1 = nullptr;
  engine::Node* Star2 = nullptr;
  engine::Node* Star3 = nullptr;
  engine::Node* StarsHoster = nullptr;
  engine::Image* background = nullptr;
  engine::Text* numberText = nullptr;
  std::string buttonName;

  void UpdateState(int stars, bool locked, bool current);
  void awake() override;
};

// The map scene's heart: builds the level buttons of the visible stretch of
// the road as it scrolls (the rest stays inactive and costs nothing), places
// the player's marker from the arrival, walks it to a newly opened level,
// starts a level, and preloads the puzzle scene while the map is open.
class LevelsMap : public engine::Component {
 public:
  enum class TranslationType { Teleportation = 0, Walk = 1 };
  // How far outside the view buttons are kept ready, canvas units.
  static constexpr float kCullMargin = 240.f;

  static inline LevelsMap* _instance = nullptr;
  // A level was started this visit; blocks a second start.
  static inline bool buttonPressed = false;
  // The background load of "Main", held until a level starts.
  static inline std::shared_ptr<engine::AsyncSceneLoad> asyncLoad;
  static inline Event<const LevelReachedEventArgs&> LevelSelected;
  static inline Event<const LevelReachedEventArgs&> LevelReached;
  // The arrival of the current visit.
  static inline MapArrival arrival;

  bool IsGenerated = false;
  int Count = 0;
  TranslationType translationType = TranslationType::Teleportation;
  bool ScrollingEnabled = true;
  bool IsClickEnabled = true;
  bool IsConfirmationEnabled = false;
  bool canPressLevelBtn = true;
  // Walking speed of the marker along the road, canvas units per second.
  float Speed = 520.f;
  // Delay before the walk to a newly opened level.
  double walkDelay_sec = 1.0;

  engine::ScrollRect* scroll = nullptr;
  engine::Node* content = nullptr;
  engine::Node* character = nullptr;
  std::vector<engine::Node*> mapParts;  // index 0 = part 1
  engine::Text* landName = nullptr;
  LevelMapLayout layout;
  int CharacterLevel = 1;

  void awake() override;
  void onEnable() override;
  void update() override;
  void onDestroy() override;

  void Reset();
  void UpdateMapLevels();
  void PlaceCharacterToLastUnlockedLevel();
  void SetCameraToCharacter();
  static bool IsLevelLocked(int number);
  static void OnLevelSelected(int number);
  static void GoToLevel(int number);
  int GetLastestReachedLevel() const;
  // The locate button: glides the view to the marker.
  void Gps();
  // Starts a level when it is open and the puzzle is preloaded; true when it started.
  bool OpenGameScene(int number);
  // The big play button: starts the furthest open level.
  void PlayLatest();
  // Starts the background load of the puzzle now, if it is not running.
  void EnsurePreload();
  void TeleportToLevelInternal(int number, bool isQuietly);
  void WalkToLevelInternal(int number);
  bool walking() const { return walking_; }

  // The view: how far its top is below the map's top, and its height.
  float scrollOffset() const;
  void setScrollOffset(float offset);
  float viewHeight() const;
  // Levels whose buttons are active now, ascending.
  const std::vector<int>& visibleLevels() const { return visible_; }
  // The button of a level, built when first needed.
  MapLevel* levelButton(int number);
  int builtButtons() const;
  // Makes the buttons match the view now (also run every frame).
  void Cull();

 private:
  int contrast_seen_ = -1;
  engine::Routine BackgroundLoad();
  engine::Routine WalkLater(int number, double delay_sec);
  void onLevelTapped(int number);
  void placeCharacter(int number);
  void followCharacter();
  void refreshParts();
  void prefetchNeighbourParts(const std::vector<int>& visible);
  nlohmann::json driverPlay(const nlohmann::json& request);

  std::vector<MapLevel*> buttons_;
  std::vector<int> visible_;
  bool walking_ = false;
  bool gliding_ = false;
  int shown_part_ = 0;
  engine::Inspector::Token play_token_;
  engine::Inspector::Token state_token_;
};

// The map's dialogs: the level information, the daily-reward check on
// arrival and its claim, the level-up prize, the way back to the intro.
class LevelMapDialogController : public engine::Component {
 public:
  static inline LevelMapDialogController* instance = nullptr;

  DialogType levelInfo = DialogType::levelInfo;
  DialogType dialogType = DialogType::DailyReward;
  DialogShow dialogShow = DialogShow::DONT_SHOW_IF_OTHERS_SHOWING;
  std::int64_t curServerTime_ = 0;
  bool hasReward = false;
  int selectedLevelNumber = 1;
  int starsCount = 0;
  // The story that the next level-information dialog offers (0: none).
  int storyNumber = 0;

  LevelMapDialogController();
  ~LevelMapDialogController() override;

  void awake() override;
  void onEnable() override;
  void onDestroy() override;

  void OpenLevelInfoDialog(int levelNumber, int levelStarsCount);
  void OpenLevelInfoDialogWaypointsMover(int levelNumber, int levelStarsCount);
  // The daily-reward check on trusted server time.
  void DailyRewardControll();
  // Claims the pending daily reward: the next period starts at the checked time.
  void SetCurrentTimeToDailyPrize();
  void IntroScene();

  // Runs the check on the live map, if there is one (after a server time came in).
  static void RunDailyRewardCheck();

 private:
  DailyReward daily_;
};

// The level-information dialog: number, land, stars, the level's letters on
// a small wheel, and the play button.
class LevelInfo : public Dialog {
 public:
  platform::ObscuredInt levelNumber{1};
  platform::ObscuredInt selectedLevelNumber{1};
  engine::Text* levelNumberTxt = nullptr;
  engine::Text* landNameTxt = nullptr;
  engine::Node* Star1 = nullptr;
  engine::Node* Star2 = nullptr;
  engine::Node* Star3 = nullptr;
  engine::Node* storyButton = nullptr;
  engine::Node* letterDisk = nullptr;
  int storyNumber = 0;

  void start() override;
  void OpenLevel();
  void ClosePanel() { Close(); }
  void OpenStory();
};

// Lays a level's wheel letters around a small disc: letter i in the slot the
// level's stored wheel order gives it (a new order, seeded by the level, is
// made and stored when none fits), each tilted a little.
void layMapWheelLetters(engine::Node& disk, int level_index, float radius, int font_size);

// Land names of the map's seven parts, bottom first.
std::string_view landName(int part);

// Builds scene 1, "LevelMap".
void buildLevelMapScene(engine::Scene& scene);

// Registers the map (build index 1), the story scenes and the dialogs of the
// map, the story, the wheels and the prizes, and keeps the reminder service
// alive from the first scene on.
void registerLevelMapScenes(engine::SceneManager& scenes);

}  // namespace quillo
