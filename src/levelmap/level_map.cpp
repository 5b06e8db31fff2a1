#include "levelmap/level_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <spdlog/spdlog.h>

#include "ads/interstitials.hpp"
#include "ads/rewarded_videos.hpp"
#include "engine/app.hpp"
#include "engine/display_options.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/path.hpp"
#include "engine/random.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "framework/base_controller.hpp"
#include "framework/contrast_follower.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/dialog_templates.hpp"
#include "framework/display_settings.hpp"
#include "framework/framework_dialogs.hpp"
#include "framework/game_config.hpp"
#include "framework/level_up_prize.hpp"
#include "framework/main_singleton.hpp"
#include "framework/music.hpp"
#include "framework/my_button.hpp"
#include "framework/persian_label.hpp"
#include "framework/persistent_services.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "framework/stand_in_scenes.hpp"
#include "levelmap/map_palette.hpp"
#include "levelmap/missing_stars.hpp"
#include "levelmap/notification_controller.hpp"
#include "levelmap/prize.hpp"
#include "levelmap/spin_wheel.hpp"
#include "levelmap/story.hpp"
#include "levels/game_level.hpp"
#include "levels/level_files.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "player/user_level.hpp"

namespace quillo {

// ---------------------------------------------------------------------------
// Stars and arrival.

std::string MapProgress::StarsKey(int number) {
  // Pads the number to three digits, so level 7 gives "Level.007.StarsCount"; larger numbers
  // simply grow longer. Even the longest int needs 29 bytes with the terminator, so 40 is enough.
  // Load, save and clear all go through this key, and changing its format would lose sight of
  // stored stars.
  char buf[40];
  std::snprintf(buf, sizeof buf, "Level.%03d.StarsCount", number);
  return buf;
}

int MapProgress::LoadLevelStarsCount(int number) {
  return platform::Settings::current().plain().getInt(StarsKey(number), 0);
}

void MapProgress::SaveLevelStarsCount(int number, int starsCount) {
  platform::Settings::current().plain().setInt(StarsKey(number), starsCount);
}

void MapProgress::ClearLevelProgress(int number) {
  platform::Settings::current().plain().remove(StarsKey(number));
}

int MapProgress::StarsToShow(int number, int stored) {
  // The stars the level's score earned, as the level-complete dialog counted
  // them; level 1 also keeps its first play's stars in a key of its own.
  if (number != 1) {
    return stored;
  }
  return std::max(stored, CurrencyHandler::GetLevel1StarsCount());
}

// Copies the arrival details and then clears the three flags, so one win or pause is acted on by a
// single map visit. The two level numbers stay as they are; they are used only together with a
// flag.
MapArrival MapArrival::TakeFromSceneStatus() {
  MapArrival a;
  a.afterWin = SceneStatus::isGameLoadAfterWinLevel;
  a.fromLastLevel = SceneStatus::isGameLoadFromLastLevel;
  a.afterPause = SceneStatus::isGameLoadAfterPause;
  a.winLevelNum = SceneStatus::winLevelNum;
  a.curLevelNum = SceneStatus::curLevelNum;
  SceneStatus::isGameLoadAfterWinLevel = false;
  SceneStatus::isGameLoadFromLastLevel = false;
  SceneStatus::isGameLoadAfterPause = false;
  return a;
}

// Parts count from 1 and are clamped to the table: 0 gives the first name and 9 the seventh. The
// returned view points to static text, so it does not expire.
std::string_view landName(int part) {
  static constexpr std::array<std::string_view, 7> kNames{
      "دشت سبز", "باغ میوه", "کویر طلایی", "کوهستان", "ساحل آبی", "سرزمین برف", "آسمان شب"};
  return kNames[static_cast<std::size_t>(std::clamp(part, 1, 7) - 1)];
}

// ---------------------------------------------------------------------------
// Level buttons.

namespace {

constexpr float kStarSize = 46.f;
// Height of the band at the top: the bar and the land's name.
constexpr float kHudHeight = 330.f;
// The marker pin stands in the gap beside its level's button, below the row
// above: standing on top, it hid the number and stars of the level above.
constexpr engine::Vec2 kMarkerLift{88.f, 26.f};
constexpr engine::Vec2 kMarkerSize{62.f, 87.f};

void setSprite(engine::Image* img, std::string_view art) {
  if (!img) {
    return;
  }
  // When the picture is absent the image keeps the sprite it had, so a button does not turn blank.
  std::string path = look::artPath(art);
  engine::App* app = engine::App::instance();
  if (app && app->resources().exists(path)) {
    img->sprite = look::contrastArt(path, DisplaySettings::HighContrast());
  }
}

// Anchors both corners of the new node to the parent's top left, so pos is measured from there
// with y growing downwards and size is absolute. The pivot decides which point of the node lands
// on pos; the default is its centre.
engine::Node& topLeft(engine::Node& parent, std::string name, engine::Vec2 pos, engine::Vec2 size,
                      engine::Vec2 pivot = {0.5f, 0.5f}) {
  auto& n = parent.addChild(std::move(name));
  n.rect.anchorMin = {0.f, 0.f};
  n.rect.anchorMax = {0.f, 0.f};
  n.rect.pivot = pivot;
  n.rect.anchoredPosition = pos;
  n.rect.sizeDelta = size;
  return n;
}

engine::App* app() {
  return engine::App::instance();
}

}  // namespace

void MapLevel::awake() {
  buttonName = node().name();
}

// Applies a level's state to the nodes that levelButton built. It can be called again at any time,
// since it sets each part from its arguments and does not depend on the previous look.
void MapLevel::UpdateState(int stars, bool locked, bool current) {
  StarsCount = stars;
  IsLocked = locked;
  if (Lock) {
    Lock->setActive(locked);
  }
  // Star1 answers for all three pointers, because levelButton sets them together. The thresholds
  // fill from Star1 on: a count of 2 gives two full stars and one empty.
  if (Star1) {
    Star1->getComponent<engine::Image>()->sprite = look::artPath(stars > 0 ? "star" : "star_empty");
    Star2->getComponent<engine::Image>()->sprite = look::artPath(stars > 1 ? "star" : "star_empty");
    Star3->getComponent<engine::Image>()->sprite = look::artPath(stars > 2 ? "star" : "star_empty");
  }
  if (StarsHoster) {
    StarsHoster->setActive(!locked);
  }
  // Locked is tested first, so a locked level keeps the locked picture even if it is also passed
  // as current.
  setSprite(background,
            locked ? "map_node_locked" : (current ? "map_node_current" : "map_node_solved"));
  const MapPalette& palette = mapPalette(DisplaySettings::HighContrast());
  if (numberText) {
    numberText->color = locked ? palette.lockedNumber : palette.number;
  }
}

// ---------------------------------------------------------------------------
// LevelsMap.

void LevelsMap::awake() {
  // The arrival flags are consumed here, once, before anything places the marker.
  _instance = this;
  arrival = MapArrival::TakeFromSceneStatus();
  Count = LevelCounts::TotalLevels();
  std::string asset_dir = app() ? app()->config().asset_dir : "assets";
  layout = LevelMapLayout::Load(std::filesystem::path(asset_dir) / "art" / "map_path.json", Count);
  // Count is read back from the loaded layout, so that buttons_ and the range checks agree with
  // the stops that exist. buttons_ keeps this size from here on, with a null entry for a level
  // whose button is not built yet.
  Count = layout.count();
  buttons_.assign(static_cast<std::size_t>(Count), nullptr);
  IsGenerated = true;

  // Both callbacks capture this, so their registrations are kept as tokens in members of the map.
  // The command starts a level through driverPlay; the state provider only reads and reports.
  play_token_ = engine::Inspector::shared().addCommand(
      "play", [this](const nlohmann::json& r) { return driverPlay(r); });
  state_token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    nlohmann::json parts = nlohmann::json::array();
    // Parts are reported by their number from 1, not by their index in mapParts.
    for (std::size_t i = 0; i < mapParts.size(); ++i) {
      if (mapParts[i]->activeSelf()) {
        parts.push_back(i + 1);
      }
    }
    nlohmann::json map = {{"offset", scrollOffset()}, {"view_height", viewHeight()},
                          {"marker", CharacterLevel}, {"walking", walking_},
                          {"gliding", gliding_},      {"inertia", scroll && scroll->inertia},
                          {"visible", visible_},      {"built", builtButtons()},
                          {"parts", parts},           {"latest", GetLastestReachedLevel()}};
    if (const auto* c = LevelMapDialogController::instance) {
      map["daily_reward_pending"] = c->hasReward;
    }
    if (const auto* g = GameDataController::instance) {
      map["player_level"] = g->currentLevel.get();
      // The server time at which the current daily period began (0: not yet).
      map["daily_period_start"] = static_cast<std::int64_t>(g->lastClaimDailyRewardServerTime);
    }
    nlohmann::json stories = nlohmann::json::array();
    if (content) {
      for (auto* s : content->getComponentsInChildren<MapStoryController>(true)) {
        stories.push_back({{"level", s->onlockedStoryLevelNumber},
                           {"story", s->storySceneNumber},
                           {"open", s->canClick}});
      }
    }
    map["stories"] = stories;
    state["map"] = map;
    if (const SpinWheelBase* w = SpinWheel::instance
                                     ? static_cast<SpinWheelBase*>(SpinWheel::instance)
                                     : static_cast<SpinWheelBase*>(SpinWheel_::instance)) {
      state["spin_wheel"] = {{"angle", SpinNormalize(w->angle())},
                             {"spinning", w->spinning()},
                             {"prize", w->coinMount.get()},
                             {"spins_paid", w->spinsPaid}};
    }
  });
}

void LevelsMap::onDestroy() {
  // Clears the pointer only if it still refers to this map; a newer map that has already put
  // itself there is left alone.
  if (_instance == this) {
    _instance = nullptr;
  }
}

void LevelsMap::onEnable() {
  // Each time the map is enabled, taps are opened again and a handle from an earlier preload is
  // dropped before a new one is scheduled. Reset is held back until awake has loaded the layout,
  // because it needs the stops.
  buttonPressed = false;
  canPressLevelBtn = true;
  if (IsGenerated) {
    Reset();
  }
  asyncLoad.reset();
  startRoutine(BackgroundLoad());
}

// Loads the puzzle scene ahead of time but keeps it from activating until OpenGameScene allows it.
// asyncLoad is tested after the wait, because PlayLatest or driverPlay may have started the
// preload during that second.
engine::Routine LevelsMap::BackgroundLoad() {
  co_await engine::waitRealSeconds(1.0);
  if (!asyncLoad && app() && app()->scenes().hasScene(kMainScene)) {
    asyncLoad = app()->scenes().loadSceneAsync(kMainScene);
    asyncLoad->allowSceneActivation = false;
  }
}

// The order is needed: the view is centred on the marker, so the marker must be placed first, and
// Cull reads the scroll offset that the centring sets.
void LevelsMap::Reset() {
  UpdateMapLevels();
  PlaceCharacterToLastUnlockedLevel();
  SetCameraToCharacter();
  Cull();
}

// Missing stars are rebuilt before the counts are read. Only buttons that exist are updated; one
// created later gets its state in levelButton.
void LevelsMap::UpdateMapLevels() {
  if (const auto* g = GameDataController::instance) {
    RebuildMissingStars(*g);
  }
  const int latest = GetLastestReachedLevel();
  for (MapLevel* b : buttons_) {
    if (b) {
      b->UpdateState(
          MapProgress::StarsToShow(b->Number, MapProgress::LoadLevelStarsCount(b->Number)),
          IsLevelLocked(b->Number), b->Number == latest);
    }
  }
}

// Level 1 is open even without player data. For the rest the table is indexed from 0, so level 5
// reads entry 4. No data controller, or a number past the end of the table, counts as locked.
bool LevelsMap::IsLevelLocked(int number) {
  if (number < 2) {
    return false;
  }
  GameDataController* g = GameDataController::instance;
  if (!g) {
    return true;
  }
  const auto i = static_cast<std::size_t>(number - 1);
  return i >= g->levelLock.size() || g->levelLock[i].get();
}

// Scans the whole range instead of stopping at the first locked level: with 1, 2 and 5 open the
// answer is 5. The result is at least 1, also when Count is 0.
int LevelsMap::GetLastestReachedLevel() const {
  int latest = 1;
  for (int n = 1; n <= Count; ++n) {
    if (!IsLevelLocked(n)) {
      latest = n;
    }
  }
  return latest;
}

void LevelsMap::placeCharacter(int number) {
  if (!character) {
    return;
  }
  // A running walk is cancelled first; otherwise its next step would overwrite the position set
  // here.
  engine::Tweener::of(*character).cancelAll();
  character->rect.anchoredPosition = layout.stop(number).content + kMarkerLift;
}

// Ignores a number that is out of range or locked, leaving the marker where it is. CharacterLevel
// is set before the event, so a listener sees the new level; a quiet move raises no event.
void LevelsMap::TeleportToLevelInternal(int number, bool isQuietly) {
  if (number < 1 || number > Count || IsLevelLocked(number)) {
    return;
  }
  placeCharacter(number);
  CharacterLevel = number;
  if (!isQuietly) {
    LevelReached.Raise(LevelReachedEventArgs{number});
  }
}

void LevelsMap::PlaceCharacterToLastUnlockedLevel() {
  // Somewhere to stand even when the arrival names a level that is locked.
  TeleportToLevelInternal(GetLastestReachedLevel(), true);
  // A return from pause goes first and only puts the marker on the level that was being played.
  // After a win on level 12 the marker is put on 12 and walks to 13 after walkDelay_sec. A win
  // reached from the last level plans no walk, so the marker stays at the latest open level.
  if (arrival.afterPause) {
    TeleportToLevelInternal(arrival.curLevelNum, true);
  } else if (arrival.afterWin && !arrival.fromLastLevel) {
    TeleportToLevelInternal(arrival.winLevelNum, true);
    startRoutine(WalkLater(arrival.winLevelNum + 1, walkDelay_sec));
  }
}

engine::Routine LevelsMap::WalkLater(int number, double delay_sec) {
  // No taps between the arrival and the walk: the marker is about to move.
  canPressLevelBtn = false;
  // Between two levels, on arrival, before the walk opens any popup: a moment
  // for an interstitial. The walk waits until it is closed.
  if (ads::Interstitials::OfferMoment()) {
    while (ads::RewardedVideos::IsShowing()) {
      co_await engine::nextFrame();
    }
  }
  co_await engine::waitSeconds(delay_sec);
  canPressLevelBtn = true;
  WalkToLevelInternal(number);
}

// Moves the marker along the path from CharacterLevel to the given level, with taps closed
// meanwhile, and opens the level's info dialog at the end. A locked or out-of-range target is
// ignored before any state changes.
void LevelsMap::WalkToLevelInternal(int number) {
  if (number < 1 || number > Count || IsLevelLocked(number) || !character) {
    return;
  }
  canPressLevelBtn = false;
  walking_ = true;
  std::vector<engine::Vec2> points;
  for (engine::Vec2 p : layout.waypoints(CharacterLevel, number)) {
    points.push_back(p + kMarkerLift);
  }
  // The path starts where the marker stands now, not at its level's stop, so it does not jump at
  // the first step. The layout must return at least one point for this line.
  points.front() = character->rect.anchoredPosition;
  // Runs when the marker arrives. LevelReached is raised before CharacterLevel changes, so a
  // listener that reads the field still sees the level that was left. That is the reverse of the
  // order in TeleportToLevelInternal.
  auto finish = [this, number] {
    walking_ = false;
    LevelReached.Raise(LevelReachedEventArgs{number});
    CharacterLevel = number;
    UpdateMapLevels();
    const int stars = MapProgress::StarsToShow(number, MapProgress::LoadLevelStarsCount(number));
    GameDataController* g = GameDataController::instance;
    // A waiting level-up reward or an open player-level dialog takes precedence, and the info
    // dialog is then not opened on top of it.
    const bool level_up = (g && g->hasLevelUpReward.get()) ||
                          (DialogController::instance &&
                           DialogController::instance->IsDialogShowing(DialogType::UserLevel));
    if (!level_up && LevelMapDialogController::instance) {
      LevelMapDialogController::instance->OpenLevelInfoDialogWaypointsMover(number, stars);
    }
    canPressLevelBtn = true;
  };
  // A single point makes no path to move along, so the arrival steps run at once and taps are
  // opened again.
  if (points.size() < 2) {
    finish();
    return;
  }
  // Speed is a rate, so a longer path takes more time. finish captures this, which is why the
  // tween is linked to the map component.
  engine::Tweener::of(*character)
      .moveAlongAtSpeed(engine::Path(points), Speed)
      .link(*this)
      .onComplete(finish);
}

void LevelsMap::SetCameraToCharacter() {
  if (!character) {
    return;
  }
  float y = character->rect.anchoredPosition.y;
  // Half the view height is taken off to bring the marker to the middle: at y 5000 in a view 1600
  // high the offset is 4200. setScrollOffset clamps it near the ends of the map.
  setScrollOffset(y - viewHeight() * 0.5f);
}

// Glides the view to the marker. The sound plays for each tap, but gliding_ keeps a second tap
// from starting another glide.
void LevelsMap::Gps() {
  Sound::Effect(Sound::Others::Button);
  if (gliding_ || !character) {
    return;
  }
  gliding_ = true;
  if (scroll) {
    scroll->stopMovement();
  }
  const float from = scrollOffset();
  // The target is clamped before the duration is worked out, so near the ends of the map the time
  // fits the distance that can really be covered.
  const float to = LevelMapLayout::clampOffset(
      character->rect.anchoredPosition.y - viewHeight() * 0.5f, viewHeight());
  if (engine::DisplayOptions::reducedMotion) {
    // Less motion: straight there, no glide.
    setScrollOffset(to);
    gliding_ = false;
    return;
  }
  // The glide runs at 4000 units a second within limits: 2000 units take 0.5 s, 400 are raised to
  // 0.25 s and 8000 are cut to 0.9 s.
  const double sec = std::clamp(std::abs(to - from) / 4000.f, 0.25f, 0.9f);
  engine::Tweener::of(node())
      .value(from, to, sec, [this](float v) { setScrollOffset(v); })
      .ease(engine::Ease::InOutQuad)
      .link(*this)
      .onComplete([this] { gliding_ = false; });
}

// Entry point for the info dialog's play button. With IsConfirmationEnabled set on the map, the
// choice is not followed up here.
void LevelsMap::OnLevelSelected(int number) {
  if (_instance && !_instance->IsConfirmationEnabled) {
    GoToLevel(number);
  }
}

// In Walk mode this only sends the marker off, and the info dialog opens on arrival. In the other
// mode the marker jumps there and the puzzle is started at once.
void LevelsMap::GoToLevel(int number) {
  LevelsMap* m = _instance;
  if (!m) {
    return;
  }
  if (m->translationType == TranslationType::Walk) {
    m->WalkToLevelInternal(number);
    return;
  }
  m->TeleportToLevelInternal(number, false);
  m->OpenGameScene(number);
}

// Returns true only when the puzzle was released. The checks come first, so a refusal changes
// nothing and the player may try again.
bool LevelsMap::OpenGameScene(int number) {
  if (buttonPressed) {
    return false;
  }
  // number counts from 1 while unlockedLevel() is compared with the index from 0: level 8 needs at
  // least 7 there. The lock table must agree as well.
  if (number < 1 || number - 1 > Prefs::unlockedLevel() || IsLevelLocked(number)) {
    return false;
  }
  if (!asyncLoad) {
    spdlog::info("map: the puzzle is still loading; level {} not started", number);
    return false;
  }
  // The level must be written to GameState before activation is allowed, because the puzzle scene
  // can come up from that point on. The index is one less than the number on the button.
  GameState::currentWorld = 0;
  GameState::currentSubWorld = 0;
  GameState::currentLevel = number - 1;
  asyncLoad->allowSceneActivation = true;
  // Stays set until the map is enabled again, so a second tap during the change of scene does
  // nothing.
  buttonPressed = true;
  Sound::Click();
  if (Music::instance) {
    // Adds a random offset to Main_0, so the puzzle tracks must keep following it in the
    // Music::Type enum.
    Music::instance->Play(static_cast<Music::Type>(static_cast<int>(Music::Type::Main_0) +
                                                   engine::Random::shared().range(0, 2)));
  }
  return true;
}

nlohmann::json LevelsMap::driverPlay(const nlohmann::json& request) {
  const auto asked = engine::commandInt(request, "level", 1, Count);
  if (!asked) {
    return {{"ok", false}, {"error", "play needs \"level\" from 1 to " + std::to_string(Count)}};
  }
  const int level = static_cast<int>(*asked);
  if (IsLevelLocked(level) || level - 1 > Prefs::unlockedLevel()) {
    return {{"ok", false}, {"error", "level " + std::to_string(level) + " is locked"}};
  }
  if (!canPressLevelBtn) {
    return {{"ok", false}, {"error", "the marker is walking; try again when it stands"}};
  }
  if (buttonPressed) {
    return {{"ok", false}, {"error", "a level is already starting"}};
  }
  // The driver may be quicker than the one-second preload.
  EnsurePreload();
  TeleportToLevelInternal(level, false);
  if (!OpenGameScene(level)) {
    return {{"ok", false}, {"error", "level " + std::to_string(level) + " cannot start"}};
  }
  engine::App* a = app();
  // One frame activates the puzzle, the next starts it; the map is gone after.
  for (int i = 0; i < 2 && a; ++i) {
    a->tick(1.0 / 60.0);
  }
  return {{"ok", true}, {"level", level}};
}

// Starts the same held-back preload as BackgroundLoad but without its wait. If a load is already
// under way it does nothing, so repeated calls are harmless.
void LevelsMap::EnsurePreload() {
  if (!asyncLoad && app() && app()->scenes().hasScene(kMainScene)) {
    asyncLoad = app()->scenes().loadSceneAsync(kMainScene);
    asyncLoad->allowSceneActivation = false;
  }
}

// Starts the highest open level directly, without the info dialog. It is ignored while the marker
// walks or a level is already starting.
void LevelsMap::PlayLatest() {
  if (!canPressLevelBtn || buttonPressed) {
    return;
  }
  // A tap on the big button is a clear wish to play: no need to wait for the preload.
  EnsurePreload();
  const int level = GetLastestReachedLevel();
  TeleportToLevelInternal(level, false);
  OpenGameScene(level);
}

float LevelsMap::viewHeight() const {
  if (scroll) {
    float h = scroll->node().layoutRect().h;
    // A height of 0 means the view has no usable layout yet; the full canvas height then stands
    // in, so callers do not work with an empty view.
    if (h > 0.f) {
      return h;
    }
  }
  return engine::kCanvasHeight;
}

float LevelsMap::scrollOffset() const {
  // The offset is the content's y with the sign turned: content moved up to y -1200 means the view
  // begins 1200 below the top of the map.
  return content ? -content->rect.anchoredPosition.y : 0.f;
}

void LevelsMap::setScrollOffset(float offset) {
  if (!content) {
    return;
  }
  // Any fling is stopped first, or it would go on moving the content away from the position set
  // here.
  if (scroll) {
    scroll->stopMovement();
  }
  content->rect.anchoredPosition.y = -LevelMapLayout::clampOffset(offset, viewHeight());
}

int LevelsMap::builtButtons() const {
  return static_cast<int>(std::count_if(buttons_.begin(), buttons_.end(),
                                        [](const MapLevel* b) { return b != nullptr; }));
}

// Returns the button of a level and builds it on first use, so levels that are not visited cost no
// nodes. Null is returned for a number out of range or when the content or its "Levels" node is
// absent.
MapLevel* LevelsMap::levelButton(int number) {
  if (number < 1 || number > Count || !content) {
    return nullptr;
  }
  // A reference into buttons_, so that the assignment at the end stores the new button. It stays
  // valid because building a button does not resize the vector.
  MapLevel*& slot = buttons_[static_cast<std::size_t>(number - 1)];
  if (slot) {
    return slot;
  }
  engine::Node* levels = content->child("Levels");
  if (!levels) {
    return nullptr;
  }
  const float size = LevelMapLayout::kButtonSize;
  auto& n =
      topLeft(*levels, "Level" + std::to_string(number), layout.stop(number).content, {size, size});
  auto& bg = n.addComponent<engine::Image>(look::artPath("map_node_locked"));
  bg.preserveAspect = true;
  auto& button = n.addComponent<engine::Button>();
  button.setLabel("مرحله " + std::to_string(number));
  button.addListener([this, number] { onLevelTapped(number); });
  auto& level = n.addComponent<MapLevel>();
  level.Number = number;
  level.background = &bg;
  level.numberText = &look::addText(n, "Number", std::to_string(number), {0.f, size / 2.f - 4.f},
                                    {size, size * 0.7f}, 50, look::kWhite, true);
  level.numberText->setBestFit(true, 26);
  // A small padlock on the button's corner keeps the number readable.
  level.Lock = &look::addPicture(n, "Lock", look::artPath("lock"), {size * 0.34f, size * 0.8f},
                                 {50.f, 60.f}, look::kGrey)
                    .node();
  auto& stars = look::place(n, "Stars", {0.f, size + 6.f}, {kStarSize * 3.f + 8.f, kStarSize});
  for (int i = 0; i < 3; ++i) {
    // The middle star rides a little higher, as on a crown; the first star is
    // on the right, as on the board and in the win dialog (Persian reads so).
    float x = (1.f - static_cast<float>(i)) * (kStarSize + 2.f);
    // With stars of 46 and a gap of 2, x runs 48, 0, -48 and y is 23, 15, 23; y points down, so 15
    // is the higher place.
    float y = kStarSize / 2.f + (i == 1 ? -8.f : 0.f);
    auto& s = look::addPicture(stars, "Star" + std::to_string(i + 1), look::artPath("star_empty"),
                               {x, y}, {kStarSize, kStarSize}, look::kGold);
    (i == 0 ? level.Star1 : i == 1 ? level.Star2 : level.Star3) = &s.node();
  }
  level.StarsHoster = &stars;
  // The button gets its state at once, because UpdateMapLevels passed over it while its slot was
  // empty.
  level.UpdateState(MapProgress::StarsToShow(number, MapProgress::LoadLevelStarsCount(number)),
                    IsLevelLocked(number), number == GetLastestReachedLevel());
  // New buttons start hidden; Cull turns on the ones in view straight after asking for them.
  n.setActive(false);
  slot = &level;
  return slot;
}

void LevelsMap::onLevelTapped(int number) {
  if (!canPressLevelBtn || !IsClickEnabled) {
    return;
  }
  if (IsLevelLocked(number)) {
    // A closed level says so instead of ignoring the tap.
    Sound::Effect(Sound::Others::Button);
    if (DialogController* d = DialogController::instance) {
      d->ShowDialog(DialogType::levelLocked, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
    }
    return;
  }
  // An open level is not started by the tap: the info dialog opens first, with the star count the
  // button is showing.
  if (LevelMapDialogController* c = LevelMapDialogController::instance) {
    MapLevel* b = levelButton(number);
    c->OpenLevelInfoDialog(number, b ? b->StarsCount.get() : 0);
  }
}

// Compares the levels now in view with those of the previous call. Going from 10-20 to 12-22 hides
// 10 and 11 and shows 21 and 22, building them if needed. Hidden buttons are kept for reuse.
void LevelsMap::Cull() {
  const std::vector<int> now = layout.visibleLevels(scrollOffset(), viewHeight(), kCullMargin);
  for (int n : visible_) {
    // binary_search needs a sorted list, so visibleLevels must return the numbers in ascending
    // order.
    if (!std::binary_search(now.begin(), now.end(), n)) {
      if (MapLevel* b = buttons_[static_cast<std::size_t>(n - 1)]) {
        b->node().setActive(false);
      }
    }
  }
  for (int n : now) {
    if (MapLevel* b = levelButton(n); b && !b->node().activeSelf()) {
      b->node().setActive(true);
    }
  }
  visible_ = now;
  refreshParts();
}

void LevelsMap::prefetchNeighbourParts(const std::vector<int>& visible) {
  engine::App* app = engine::App::instance();
  if (!app || visible.empty() || !app->renderEnabled()) {
    return;
  }
  // The parts just above and below the view are rasterised on a worker while
  // the player scrolls, so that none is made on the game thread as it shows.
  const float scale = app->renderContext().scale;
  // The size is worked out in pixels at the current render scale, because prefetchExact takes an
  // exact width and height; a size that differs from the drawn one would prepare the wrong
  // picture.
  const int w = static_cast<int>(std::lround(LevelMapLayout::kPartWidth * scale));
  const int h = static_cast<int>(std::lround(LevelMapLayout::kPartHeight * scale));
  // With parts 3 and 4 in view this asks for 2 and 5; a neighbour beyond either end is skipped. It
  // relies on visible being in ascending order.
  for (int part : {visible.front() - 1, visible.back() + 1}) {
    if (part >= 1 && part <= static_cast<int>(mapParts.size())) {
      if (auto* image =
              mapParts[static_cast<std::size_t>(part - 1)]->getComponent<engine::Image>()) {
        app->resources().prefetchExact(image->sprite, w, h);
      }
    }
  }
}

void LevelsMap::refreshParts() {
  const auto parts = LevelMapLayout::visibleParts(scrollOffset(), viewHeight());
  for (std::size_t i = 0; i < mapParts.size(); ++i) {
    // Parts are numbered from 1 and mapParts from 0, hence the added 1. setActive is called only
    // when the state really changes.
    const bool on = std::find(parts.begin(), parts.end(), static_cast<int>(i) + 1) != parts.end();
    if (mapParts[i]->activeSelf() != on) {
      mapParts[i]->setActive(on);
    }
  }
  prefetchNeighbourParts(parts);
  const int part = LevelMapLayout::partAt(scrollOffset(), viewHeight());
  // The name is written only when another part takes over, not on each frame. Inside the class,
  // landName is the label; the function of the same name needs the namespace in front.
  if (part != shown_part_ && landName) {
    shown_part_ = part;
    setPersianText(*this->landName, std::string(quillo::landName(part)));
  }
}

void LevelsMap::followCharacter() {
  // A finger on the map wins over the following view, so the player can look elsewhere during a
  // walk.
  if (!character || (scroll && scroll->dragging())) {
    return;
  }
  const float target = LevelMapLayout::clampOffset(
      character->rect.anchoredPosition.y - viewHeight() * 0.5f, viewHeight());
  const float now = scrollOffset();
  if (std::abs(target - now) > 0.5f) {
    // Less motion: the view keeps the walker centred without catching up.
    setScrollOffset(engine::DisplayOptions::reducedMotion ? target : now + (target - now) * 0.12f);
  }
}

// Cull comes last because followCharacter may have moved the view in this same frame. The display
// settings are watched through their generation number, so the buttons are restyled once per
// change.
void LevelsMap::update() {
  if (contrast_seen_ != DisplaySettings::Generation()) {
    contrast_seen_ = DisplaySettings::Generation();
    UpdateMapLevels();
  }
  if (walking_) {
    followCharacter();
  }
  if (scroll) {
    // Written on each frame, so changes to ScrollingEnabled or reduced motion take effect without
    // a separate notification.
    scroll->vertical = ScrollingEnabled;
    // Less motion: a fling stops where the finger leaves it.
    scroll->inertia = !engine::DisplayOptions::reducedMotion;
  }
  Cull();
}

// ---------------------------------------------------------------------------
// LevelMapDialogController.

LevelMapDialogController::LevelMapDialogController()
    : daily_(DailyReward::gameDataHooks([this] {
        // dialogType and dialogShow are read when the hook runs, so values set after construction
        // still count.
        if (DialogController* d = DialogController::instance) {
          d->ShowDialog(dialogType, dialogShow);
        }
        Sound::Click();
      })) {}

LevelMapDialogController::~LevelMapDialogController() = default;

void LevelMapDialogController::awake() {
  // The first controller keeps the instance and a later one does not replace it, unlike LevelsMap,
  // where the newest map takes over.
  if (!instance) {
    instance = this;
  }
}

void LevelMapDialogController::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void LevelMapDialogController::onEnable() {
  hasReward = false;
  // 86400 seconds is 24 hours, the length of the daily period.
  CurrencyHandler::SetDailyTimeInSeconds(86400);
  engine::App* a = app();
  const engine::Scene* scene = a ? a->scenes().activeScene() : nullptr;
  if (scene && scene->name() == kLevelMapSceneName) {
    // The daily reward is checked on a plain visit, not on the way back from a win or a pause.
    // This relies on LevelsMap::awake having already filled arrival for this visit. The level-up
    // prize is looked at in either case.
    if (!LevelsMap::arrival.afterWin && !LevelsMap::arrival.afterPause) {
      DailyRewardControll();
    }
    ShowLevelUpPrizeIfPending();
  }
}

void LevelMapDialogController::DailyRewardControll() {
  daily_.check();
  curServerTime_ = daily_.checkedServerTime();
  // A reward once found stays pending through later checks, even if they find none; it is cleared
  // by claiming or by enabling the controller again.
  hasReward = hasReward || daily_.hasReward();
}

void LevelMapDialogController::SetCurrentTimeToDailyPrize() {
  daily_.claim();
  hasReward = false;
}

void LevelMapDialogController::RunDailyRewardCheck() {
  if (instance) {
    instance->DailyRewardControll();
  }
}

void LevelMapDialogController::IntroScene() {
  Sound::Effect(Sound::Others::Button);
  CUtils::LoadScene(kIntroScene, true);
}

void LevelMapDialogController::OpenLevelInfoDialog(int levelNumber, int levelStarsCount) {
  // The level and its stars are stored before the dialog is shown, because LevelInfo::start reads
  // both from this controller.
  selectedLevelNumber = levelNumber;
  starsCount = levelStarsCount;
  if (DialogController* d = DialogController::instance) {
    d->ShowDialog(levelInfo, dialogShow);
  }
  Sound::Effect(Sound::Others::Button);
}

void LevelMapDialogController::OpenLevelInfoDialogWaypointsMover(int levelNumber,
                                                                 int levelStarsCount) {
  selectedLevelNumber = levelNumber;
  starsCount = levelStarsCount;
  Sound::Effect(Sound::Others::Button);
  if (DialogController* d = DialogController::instance) {
    d->ShowDialog(levelInfo, dialogShow);
  }
}

// ---------------------------------------------------------------------------
// LevelInfo.

void layMapWheelLetters(engine::Node& disk, int level_index, float radius, int font_size) {
  // Lays the level's letters in a ring on the disk. The index counts from 0. A level that cannot
  // be loaded, or one without letters, leaves the disk empty.
  std::optional<GameLevel> lv = Utils::Load(0, 0, level_index);
  if (!lv) {
    return;
  }
  std::vector<std::string> letters = lv->WheelLetters();
  const int n = static_cast<int>(letters.size());
  if (n == 0) {
    return;
  }
  std::vector<int> order = Prefs::GetPanWordIndexes(0, 0, level_index);
  // A stored order is used only if its length fits the letters. Otherwise a new one is shuffled
  // with the level index as seed, which makes it repeatable, and is saved so that later readers
  // get the same arrangement.
  if (static_cast<int>(order.size()) != n) {
    order.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      order[static_cast<std::size_t>(i)] = i;
    }
    engine::Random seeded;
    seeded.seed(static_cast<std::uint64_t>(level_index));
    seeded.shuffle(order.begin(), order.end());
    Prefs::SetPanWordIndexes(0, 0, level_index, order);
  }
  const float half = disk.rect.sizeDelta.y / 2.f;
  for (int i = 0; i < n; ++i) {
    // order maps a slot to a letter, so finding i gives the slot of letter i. With order {2, 0,
    // 1}, letter 0 is in slot 1, at 90 + 120 = 210 degrees; with radius 92 on a disk 300 high it
    // is centred at about x -80, y 196.
    const auto slot = static_cast<int>(std::find(order.begin(), order.end(), i) - order.begin());
    const float deg = 90.f + static_cast<float>(slot) * 360.f / static_cast<float>(n);
    const float rad = deg * 3.14159265f / 180.f;
    // Counter-clockwise from the right, as the wheel counts its slots; y points down.
    engine::Vec2 c{radius * std::cos(rad), half - radius * std::sin(rad)};
    auto& t = look::addText(disk, "Letter" + std::to_string(i),
                            UpperCase(letters[static_cast<std::size_t>(i)]), c, {90.f, 90.f},
                            font_size, look::kInk, true);
    // The small tilt comes from the shared generator, not the seeded one, so it may differ each
    // time while the slots stay the same.
    t.node().rect.rotation = static_cast<float>(engine::Random::shared().range(-15, 14));
  }
}

// Fills the dialog from what LevelMapDialogController stored before showing it. Without a
// controller it falls back to level 1 with no stars passed in, and without a map it names the
// first land.
void LevelInfo::start() {
  if (storyButton) {
    storyButton->setActive(false);
  }
  LevelMapDialogController* c = LevelMapDialogController::instance;
  const int number = c ? c->selectedLevelNumber : 1;
  levelNumber = number;
  selectedLevelNumber = number;
  if (levelNumberTxt) {
    setPersianText(*levelNumberTxt, "مرحله " + std::to_string(number));
  }
  int part = 1;
  if (LevelsMap::_instance) {
    part = LevelsMap::_instance->layout.stop(number).part;
  }
  if (landNameTxt) {
    // The land's own name: "سرزمین برف" already says it is a land.
    setPersianText(*landNameTxt, std::string(landName(part)));
  }
  const int stars = MapProgress::StarsToShow(number, c ? c->starsCount : 0);
  std::array<engine::Node*, 3> s{Star1, Star2, Star3};
  for (int i = 0; i < 3; ++i) {
    if (s[static_cast<std::size_t>(i)]) {
      if (auto* img = s[static_cast<std::size_t>(i)]->getComponent<engine::Image>()) {
        img->sprite = look::artPath(stars > i ? "star" : "star_empty");
      }
    }
  }
  if (letterDisk) {
    layMapWheelLetters(*letterDisk, number - 1, 92.f,
                       ConfigController::Config.fontSizeInDiskSelectLevel + 20);
  }
  // The story number is taken over and reset in the controller, so the next info dialog does not
  // offer the same story again. Without one the story button stays hidden, as set at the top.
  if (c && c->storyNumber > 0) {
    storyNumber = c->storyNumber;
    c->storyNumber = 0;
    if (storyButton) {
      storyButton->setActive(true);
    }
  }
}

// The selection goes to the map before the dialog closes. It closes in any case, even if the map
// declines to start the level.
void LevelInfo::OpenLevel() {
  LevelsMap::OnLevelSelected(selectedLevelNumber.get());
  Close();
}

void LevelInfo::OpenStory() {
  if (storyNumber <= 0) {
    return;
  }
  Sound::Effect(Sound::Others::Button);
  CUtils::LoadScene(StorySceneIndex(storyNumber), true);
  Close();
}

namespace {

using look::ButtonStyle;

std::unique_ptr<engine::Node> makeLevelInfoDialog() {
  auto frame = look::makeDialogFrame("LevelInfo", {900.f, 1180.f}, "");
  auto& d = frame.root->addComponent<LevelInfo>();
  look::wireClose(frame, d);
  engine::Node& panel = *frame.panel;
  // The frame's own header text is reused for the level number. If it is not found the pointer
  // stays null, and LevelInfo::start skips it.
  if (auto* title = panel.find("Header/Title")) {
    d.levelNumberTxt = title->getComponent<engine::Text>();
  }
  d.landNameTxt =
      &look::addText(panel, "Land", "", {0.f, 245.f}, {760.f, 70.f}, 44, look::kHeader, true);
  for (int i = 0; i < 3; ++i) {
    float x = (1.f - static_cast<float>(i)) * 150.f;
    float y = i == 1 ? 350.f : 372.f;
    auto& s = look::addPicture(panel, "Star" + std::to_string(i + 1), look::artPath("star_empty"),
                               {x, y}, {130.f, 130.f}, look::kGold);
    (i == 0 ? d.Star1 : i == 1 ? d.Star2 : d.Star3) = &s.node();
  }
  auto& disk = look::place(panel, "Disk", {0.f, 640.f}, {300.f, 300.f});
  look::addPicture(disk, "Wheel", look::artPath("wheel"), {0.f, 150.f}, {300.f, 300.f},
                   look::kPaper);
  d.letterDisk = &disk;
  LevelInfo* p = &d;
  d.storyButton = &look::addButton(panel, "Story", "داستان این سرزمین", {0.f, 880.f},
                                   {520.f, 130.f}, ButtonStyle::Secondary, [p] { p->OpenStory(); })
                       .node();
  look::addButton(panel, "Play", "بازی", {0.f, 1040.f}, {480.f, 160.f}, ButtonStyle::Primary,
                  [p] { p->OpenLevel(); });
  // root is a member of a local struct, so a plain return would try to copy the unique_ptr; the
  // move hands the finished tree to the caller.
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeLevelLockedDialog() {
  auto frame =
      look::makeDialogFrame("LevelLockedDialog", {900.f, 820.f}, "مرحله‌ی بسته");
  auto& d = frame.root->addComponent<LevelLockedDialog>();
  look::wireClose(frame, d);
  look::addPicture(*frame.panel, "Lock", look::artPath("lock"), {0.f, 320.f}, {150.f, 180.f},
                   look::kGrey);
  auto& t = look::addText(
      *frame.panel, "Message",
      "این مرحله هنوز بسته است. مرحله‌های قبلی را تمام "
      "کنید "
      "تا "
      "راه "
      "باز "
      "شود.",
      {0.f, 520.f}, {760.f, 170.f}, 42, look::kInk, false, true);
  t.setLineSpacing(1.2f);
  LevelLockedDialog* p = &d;
  look::addButton(*frame.panel, "Ok", "باشه", {0.f, 700.f}, {400.f, 140.f}, ButtonStyle::Primary,
                  [p] {
                    p->PlayButton();
                    p->ClosePanel();
                  });
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeAdsErrorDialog() {
  auto frame = look::makeDialogFrame("AdsProcessError", {900.f, 760.f}, "ویدیو آماده نیست");
  auto& d = frame.root->addComponent<NetworkError>();
  look::wireClose(frame, d);
  auto& t = look::addText(*frame.panel, "Message",
                          "فعلاً ویدیویی برای نمایش نیست. کمی بعد دوباره امتحان کنید.", {0.f, 380.f},
                          {760.f, 200.f}, 44, look::kInk, false, true);
  t.setLineSpacing(1.2f);
  NetworkError* p = &d;
  look::addButton(*frame.panel, "Ok", "باشه", {0.f, 640.f}, {400.f, 140.f}, ButtonStyle::Primary,
                  [p] {
                    p->PlayButton();
                    p->ClosePanel();
                  });
  return std::move(frame.root);
}

// Shows the coin balance; it follows every change.
class MapCoinLabel : public engine::Component {
 public:
  engine::Text* text = nullptr;
  void update() override {
    GameDataController* g = GameDataController::instance;
    const int coins = g ? g->coins.get() : 0;
    if (coins != shown_ && text) {
      shown_ = coins;
      setPersianText(*text, std::to_string(coins));
    }
  }

 private:
  int shown_ = -1;
};

// Shows the player level and the fill towards the next one; follows changes.
class MapUserLevel : public engine::Component {
 public:
  engine::Text* text = nullptr;
  engine::Node* fill = nullptr;
  float fillWidth = 0.f;

  void update() override {
    GameDataController* g = GameDataController::instance;
    const int level = g ? g->currentLevel.get() : 1;
    if (level != shown_ && text) {
      shown_ = level;
      setPersianText(*text, "سطح " + std::to_string(level));
    }
    // The fill is set on each frame, apart from the text check, because progress can grow while
    // the level number stays the same. At a width of 190, a target of 0.5 gives 95.
    if (fill) {
      fill->rect.sizeDelta.x = fillWidth * UserLevelProgress::TargetFill();
    }
  }

 private:
  int shown_ = -1;
};

void buildHud(engine::Node& canvas, LevelsMap& map, LevelMapDialogController& dialogs) {
  auto& hud = canvas.addChild("Hud");
  hud.rect.stretch();
  auto& band = look::place(hud, "Band", {0.f, kHudHeight / 2.f}, {1080.f, kHudHeight});
  // Solid: taps on it must not fall through to the map, which ends below it.
  const MapPalette& palette = mapPalette(DisplaySettings::HighContrast());
  // One painter holds the HUD's coloured items together with their palette members. It is shared
  // because the ContrastFollower callback below still needs it after this function returns.
  auto paint = std::make_shared<PalettePaint<MapPalette>>(&mapPalette);
  paint->image(band.addComponent<engine::Image>(palette.band), &MapPalette::band);
  auto& edge = look::place(hud, "BandEdge", {0.f, kHudHeight - 3.f}, {1080.f, 6.f});
  paint->image(edge.addComponent<engine::Image>(palette.bandEdge), &MapPalette::bandEdge)
      .raycastEnabled = false;
  auto& bar = look::place(hud, "TopBar", {0.f, 110.f}, {1040.f, 170.f});
  auto& coins = look::place(bar, "Coins", {-340.f, 85.f}, {340.f, 120.f});
  coins.addComponent<engine::Image>(look::artPath("panel"));
  look::addPicture(coins, "Coin", look::artPath("coin"), {120.f, 60.f}, {96.f, 96.f}, look::kGold);
  // The balance opens the shop, the way to coins for a player who has none.
  coins.addComponent<engine::Button>().setLabel("shop");
  coins.addComponent<ButtonOpenDialog>(DialogType::Shop, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  auto& label = coins.addComponent<MapCoinLabel>();
  label.text = &paint->text(
      look::addText(coins, "Amount", "", {-40.f, 58.f}, {220.f, 100.f}, 56, palette.hudText, true),
      &MapPalette::hudText);
  auto& player = look::place(bar, "UserLevel", {-45.f, 85.f}, {230.f, 120.f});
  player.addComponent<engine::Image>(look::artPath("panel"));
  auto& badge = player.addComponent<MapUserLevel>();
  badge.text = &paint->text(
      look::addText(player, "Text", "", {0.f, 46.f}, {210.f, 70.f}, 44, palette.hudText, true),
      &MapPalette::hudText);
  auto& track = look::place(player, "Track", {0.f, 94.f}, {190.f, 14.f});
  paint->image(track.addComponent<engine::Image>(palette.track), &MapPalette::track)
      .raycastEnabled = false;
  auto& fill = track.addChild("Fill");
  // Anchored and pivoted at the left edge of the track, so that changing only the width makes it
  // grow to the right.
  fill.rect.anchorMin = fill.rect.anchorMax = {0.f, 0.f};
  fill.rect.pivot = {0.f, 0.f};
  fill.rect.sizeDelta = {0.f, 14.f};
  paint->image(fill.addComponent<engine::Image>(palette.fill), &MapPalette::fill).raycastEnabled =
      false;
  badge.fill = &fill;
  badge.fillWidth = 190.f;
  auto& settings = look::addIconButton(bar, "Settings", "icon_settings", "تنظیمات", {448.f, 85.f},
                                       140.f, nullptr);
  settings.node().addComponent<ButtonOpenDialog>(DialogType::Settings,
                                                 DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  LevelMapDialogController* pd = &dialogs;
  look::addIconButton(bar, "Home", "icon_back", "صفحه‌ی آغاز", {304.f, 85.f}, 140.f,
                      [pd] { pd->IntroScene(); });
  auto& board = look::addIconButton(bar, "LeaderBoard", "icon_leaderboard", "برترین‌ها",
                                    {160.f, 85.f}, 140.f, nullptr);
  board.node().addComponent<ButtonOpenDialog>(DialogType::LeaderBoard,
                                              DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  auto& land = look::place(hud, "LandBadge", {0.f, 270.f}, {460.f, 96.f});
  land.addComponent<engine::Image>(look::artPath("panel"));
  map.landName = &paint->text(
      look::addText(land, "Name", "", {0.f, 46.f}, {420.f, 84.f}, 46, palette.hudText, true),
      &MapPalette::hudText);
  hud.addComponent<ContrastFollower>([paint](bool high) { paint->apply(high); });
  LevelsMap* pm = &map;
  look::addIconButton(hud, "Locate", "icon_locate", "نشانگر", {440.f, 1800.f}, 140.f,
                      [pm] { pm->Gps(); });
  auto& play = look::addButton(canvas, "PlayLevel", "بازی", {0.f, 1830.f}, {390.f, 120.f},
                               ButtonStyle::Primary, [pm] { pm->PlayLatest(); });
  // A slow beat draws the eye to the way on.
  auto& beat = play.node().addComponent<HeartbeatAnimation>();
  beat.MinimumScale = 0.94f;
  beat.DurationInSecs = 0.8;
}

}  // namespace

void buildLevelMapScene(engine::Scene& scene) {
  auto& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
  // No backdrop of its own: the map parts always cover the view.

  // The map scrolls below the top band, so the bar and the land's name never
  // cover a level button and the topmost row can be seen and tapped.
  auto& view = canvas.addChild("Map");
  view.rect.stretch();
  // The pivot is on the bottom edge, so the negative size takes the HUD's height off the top: a
  // canvas 1920 high leaves a view of 1590 that still reaches the bottom.
  view.rect.pivot = {0.5f, 1.f};
  view.rect.sizeDelta.y = -kHudHeight;
  auto& content = view.addChild("Content");
  // Anchor and pivot sit at the top centre, so y 0 shows the top of the map and scrolling down
  // makes y negative, as scrollOffset expects.
  content.rect.anchorMin = {0.5f, 0.f};
  content.rect.anchorMax = {0.5f, 0.f};
  content.rect.pivot = {0.5f, 0.f};
  content.rect.sizeDelta = {LevelMapLayout::kPartWidth, LevelMapLayout::kContentHeight};
  auto& scroll = view.addComponent<engine::ScrollRect>(content);
  scroll.vertical = true;
  scroll.horizontal = false;

  auto& controllers = scene.root().addChild("Controllers");
  auto& base = controllers.addComponent<BaseController>();
  base.sceneName = kLevelMapSceneName;
  base.music = Music::Type::Menu;
  base.donotDestroyOnLoad = makePersistentServices;
  controllers.addComponent<DialogController>();
  auto& dialogs = controllers.addComponent<LevelMapDialogController>();
  controllers.addComponent<MapBackKey>();
  controllers.addComponent<UpdatePrizeController>();

  auto& map = controllers.addComponent<LevelsMap>();
  map.scroll = &scroll;
  map.content = &content;
  // The parts are added in rising order, so part n ends up at index n - 1 of mapParts. They start
  // hidden, and refreshParts shows those that fall in the view.
  for (int part = 1; part <= LevelMapLayout::kParts; ++part) {
    auto& n = topLeft(content, "Part" + std::to_string(part), {0.f, LevelMapLayout::partTop(part)},
                      {LevelMapLayout::kPartWidth, LevelMapLayout::kPartHeight}, {0.f, 0.f});
    n.addComponent<engine::Image>(look::artPath("bg_map_part" + std::to_string(part)))
        .raycastEnabled = false;
    n.setActive(false);
    map.mapParts.push_back(&n);
  }
  auto& ground =
      topLeft(content, "Ground", {0.f, LevelMapLayout::kPartHeight * LevelMapLayout::kParts},
              {LevelMapLayout::kPartWidth, LevelMapLayout::kBottomPadding}, {0.f, 0.f});
  // The meadow's lowest green, continuing the first part's picture.
  ground.addComponent<engine::Image>(engine::Color{92, 191, 90, 255}).raycastEnabled = false;
  auto& levels = content.addChild("Levels");
  levels.rect.stretch();

  // The stops come from the art; the stories need them before the map wakes.
  engine::App* a = app();
  LevelMapLayout layout = LevelMapLayout::Load(
      std::filesystem::path(a ? a->config().asset_dir : "assets") / "art" / "map_path.json",
      LevelCounts::TotalLevels());
  auto& stories = content.addChild("Stories");
  stories.rect.stretch();
  for (const StoryPart& part : StoryParts()) {
    addMapStoryButton(stories, layout, part);
  }

  // The pivot at the bottom centre puts the pin's foot on its position. The empty position here is
  // replaced when the map places the marker.
  auto& character = topLeft(content, "Character", {}, kMarkerSize, {0.5f, 1.f});
  auto& pic = character.addComponent<engine::Image>(look::artPath("map_character"));
  pic.preserveAspect = true;
  pic.raycastEnabled = false;
  map.character = &character;

  buildHud(canvas, map, dialogs);

  // The map's persistent parts live on past this scene and show only on the map.
  auto& keeper = scene.root().addChild("MainSingleton");
  keeper.rect.stretch();
  auto& parts = keeper.addChild("MapParts");
  parts.rect.stretch();
  keeper.addComponent<MainSingleton>().root = &parts;
}

// Makes the map, its dialogs and the story scenes known to the engine. It must run before the
// first scene loads, so that the notification listener hears of it.
void registerLevelMapScenes(engine::SceneManager& scenes) {
  DialogTemplates::Register(DialogType::levelInfo, makeLevelInfoDialog);
  // This dialog and the next are registered only if the type has no template yet, so one that was
  // set earlier is kept. The others are registered without asking.
  if (!DialogTemplates::Has(DialogType::levelLocked)) {
    DialogTemplates::Register(DialogType::levelLocked, makeLevelLockedDialog);
  }
  if (!DialogTemplates::Has(DialogType::adsProcessError)) {
    DialogTemplates::Register(DialogType::adsProcessError, makeAdsErrorDialog);
  }
  DialogTemplates::Register(DialogType::DailyReward, makeDailyRewardDialog);
  DialogTemplates::Register(DialogType::SpinWheel, makeSpinWheelDialog);
  DialogTemplates::Register(DialogType::quitStory, makeQuitStoryDialog);
  DialogTemplates::Register(DialogType::updatePrize, makeUpdatePrizeDialog);
  scenes.registerScene(kLevelMapScene, kLevelMapSceneName, buildLevelMapScene);
  for (const StoryPart& part : StoryParts()) {
    // Copied into a local so that the builder lambda holds its own number and does not depend on
    // the loop's reference.
    const int number = part.number;
    scenes.registerScene(StorySceneIndex(number), "Story" + std::to_string(number),
                         [number](engine::Scene& s) { buildStoryScene(s, number); });
  }
  // The reminders must be scheduled whenever the app can go to the background,
  // so their controller joins the persistent services with the first scene.
  scenes.addSceneLoadedListener([&scenes](engine::Scene&) {
    engine::Node& persistent = scenes.persistentRoot();
    // The listener runs for each loaded scene; looking the node up by name keeps a second
    // controller from being added.
    if (!persistent.child("Notifications")) {
      persistent.addChild("Notifications").addComponent<NotificationController>();
    }
  });
}

}  // namespace quillo
