// The committed art and sounds: every sprite the scenes use is there and
// draws with the game's rasteriser; every game sound and music track has a
// file that decodes, all within the size budget.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// The environment variable wins. Without it the path is relative, so the tests must start in the
// folder that holds "assets".
fs::path assetDir() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? fs::path(dir) : fs::path("assets");
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, not an error, so a caller notices it only through its own checks or a failed parse.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Art, EverySpriteTheScenesNeedIsThere) {
  const char* required[] = {
      "bg_intro",
      "bg_map_part1",
      "bg_map_part7",
      "bg_puzzle",
      "bg_wordstack",
      "bg_story",
      "wheel",
      "letter_tile",
      "cell_empty",
      "cell_filled",
      "stack_tile",
      "button_green",
      "coin",
      "star",
      "star_empty",
      "icon_hint",
      "icon_shuffle",
      "dialog_frame",
      "progress_bar_bg",
      "progress_bar_fill",
      "spin_wheel",
      "prize_bag",
      "lamp",
      "treasure_chest",
      "avatar_1",
      "avatar_2",
      "avatar_3",
      "avatar_4",
      "medal_gold",
      "medal_silver",
      "medal_bronze",
      "hand",
      "map_node_locked",
      "map_node_current",
      "map_node_solved",
      "map_character",
  };
  for (const char* name : required) {
    // A plain expectation, so one run lists every missing sprite instead of stopping at the first.
    EXPECT_TRUE(fs::exists(assetDir() / "art" / (std::string(name) + ".svg"))) << name;
  }
}

TEST(Art, SvgsKeepToWhatNanosvgDrawsAndLoadWithSdlImage) {
  // nanosvg ignores these, and scales gradient coordinates to the shape
  // only when they are percentages.
  const std::regex forbidden("<(text|filter|mask|clipPath|use|pattern|image|style|symbol)\\b");
  // Matches only the opening tag, up to its first '>', so the colour stops inside a gradient are
  // not looked at.
  const std::regex gradient("<(linear|radial)Gradient[^>]*>");
  // Group 2 is the value between the quotes: x1="0%" passes the check below, x1="12" fails it.
  const std::regex coord("\\b(x1|y1|x2|y2|cx|cy|r|fx|fy)=\"([^\"]*)\"");
  std::size_t count = 0;
  for (const auto& e : fs::directory_iterator(assetDir() / "art")) {
    if (e.path().extension() != ".svg") {
      continue;
    }
    ++count;
    const auto text = readFile(e.path());
    const auto name = e.path().filename().string();
    EXPECT_FALSE(std::regex_search(text, forbidden)) << name;
    for (std::sregex_iterator g(text.begin(), text.end(), gradient), end; g != end; ++g) {
      // The tag needs its own named string, because the inner iterator keeps pointing into it
      // while the loop runs.
      const std::string tag = g->str();
      for (std::sregex_iterator c(tag.begin(), tag.end(), coord); c != end; ++c) {
        EXPECT_EQ((*c)[2].str().back(), '%') << name << ": " << tag;
      }
    }
    SDL_Surface* s = IMG_Load(e.path().string().c_str());
    // Stops the test on a null surface, since the next lines read its size. A loaded surface
    // belongs to the caller and is freed below.
    ASSERT_NE(s, nullptr) << name << ": " << IMG_GetError();
    EXPECT_GT(s->w, 0);
    EXPECT_GT(s->h, 0);
    SDL_FreeSurface(s);
  }
  // Without a lower bound, a folder with no SVG files would pass with nothing checked.
  EXPECT_GE(count, 60u);
}

// The level numbers go into a set. 420 different whole numbers whose smallest is 1 and largest is
// 420 can only be 1 to 420 without a gap, so three checks prove the whole range.
TEST(Art, MapRoadHasAStopForEveryLevel) {
  const auto j = nlohmann::json::parse(readFile(assetDir() / "art/map_path.json"));
  const int w = j.at("partWidth");
  const int h = j.at("partHeight");
  std::set<int> levels;
  for (const auto& node : j.at("nodes")) {
    levels.insert(node.at("level").get<int>());
    const int part = node.at("part");
    const double x = node.at("x");
    const double y = node.at("y");
    EXPECT_GE(part, 1);
    EXPECT_LE(part, 7);
    // Both bounds are strict: a stop exactly on the edge of its map part fails.
    EXPECT_TRUE(x > 0 && x < w && y > 0 && y < h) << "level " << node.at("level");
  }
  // Must stop the test when it fails, because begin and rbegin can't be read on an empty set.
  ASSERT_EQ(levels.size(), 420u);
  EXPECT_EQ(*levels.begin(), 1);
  EXPECT_EQ(*levels.rbegin(), 420);
}

class Sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    // Decoding needs an open mixer, never a real device.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL picks its audio driver here, so the variable above has to be set first.
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_OGG);
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
  }
  // Undoes SetUp in reverse order. GoogleTest calls it even when an assertion in SetUp failed.
  void TearDown() override {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

TEST_F(Sounds, EveryGameSoundHasAFileThatDecodes) {
  // Sound.Others in value order, then Sound.Button.Default and the wheel ticks.
  const char* effects[] = {
      "Match",
      "Win",
      "Button",
      "ExtraMatch",
      "unComplete",
      "alert",
      "coin",
      "close",
      "levelUp",
      "Star1",
      "Star2",
      "Star3",
      "vortex",
      "coinCollect",
      "tunderLight",
      "TwiceExtra",
      "prizeCoin",
      "tashviq",
      "fireBall",
      "Score",
      "tileSelected",
      "tileDeselected",
      "word_already_found",
      "word_correct",
      "word_extra",
      "word_invalid",
      "hint_used",
      "coins_awarded",
      "menu_popping",
      "challenge",
      "comment",
      "ButtonDefault",
      "spin_tick_1",
      "spin_tick_2",
      "spin_tick_3",
  };
  for (const char* name : effects) {
    const auto path = assetDir() / "sounds" / (std::string(name) + ".ogg");
    // Loads and decodes the whole file into memory in the format the mixer was opened with.
    Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
    ASSERT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
    // The length is in bytes of decoded audio, so a file that opens but holds no samples still
    // fails.
    EXPECT_GT(chunk->alen, 0u) << name;
    Mix_FreeChunk(chunk);
  }
}

TEST_F(Sounds, EveryMusicTypeButNoneHasALoop) {
  for (const char* type : {"Menu", "Main_0", "Main_1", "Main_2", "WordStack"}) {
    const auto path = assetDir() / "sounds/music" / (std::string(type) + ".ogg");
    // Music is opened for streaming, not decoded in full as the effects are, so this shows that
    // the mixer recognises and opens the track.
    Mix_Music* music = Mix_LoadMUS(path.string().c_str());
    ASSERT_NE(music, nullptr) << type << ": " << Mix_GetError();
    Mix_FreeMusic(music);
  }
}

TEST(SoundBudget, AllSoundsTogetherStayUnderThreeMegabytes) {
  std::uintmax_t total = 0;
  // Recursive, so the tracks in the music subfolder count towards the budget too. It needs no
  // mixer, hence no fixture.
  for (const auto& e : fs::recursive_directory_iterator(assetDir() / "sounds")) {
    if (e.is_regular_file() && e.path().extension() == ".ogg") {
      total += e.file_size();
    }
  }
  // Fails when no .ogg file is found, which would otherwise pass as a total of zero. The limit
  // below is 3,145,728 bytes, itself excluded.
  EXPECT_GT(total, 0u);
  EXPECT_LT(total, 3u * 1024 * 1024);
}

}  // namespace
