// The save file's byte format.
#include "player/game_data.hpp"

#include <gtest/gtest.h>

namespace {

using quillo::GameData;
using quillo::SaveFileFormat;

// Builds a record whose values differ from one another where they can, so that swapped fields
// would show. Both arrays have three entries to match levelsNumber.
GameData sample() {
  GameData d;
  d.levelsNumber = 3;
  d.coins = 1234;
  d.currentLevel = 4;
  d.playerIncurrentLevelScore = 17.5f;
  d.levelScore = {10.0f, 2.5f, 0.0f};
  d.levelLock = {false, false, true};
  d.allowedVideoRewardNum = 2;
  d.findedNormalWordsNum = 40;
  d.findedExtraWordsNum = 6;
  d.curExtraWordProgress = 3;
  d.lastLevelCompletedNumber = 2;
  // Larger than a 32-bit integer can hold, so a field narrowed on the way through would fail the
  // round trip.
  d.lastClaimDailyRewardServerTime = 13300000000LL;
  d.hasLevelUpReward = true;
  d.curAppVersion = "1.2.3";
  return d;
}

TEST(SaveFileFormat, RoundTripsEveryFieldAndTheSaveNumber) {
  // The save number 77 is passed beside the record and is not one of its fields, so it is checked
  // on its own below.
  const std::string bytes = SaveFileFormat::Encode(sample(), 77);
  auto decoded = SaveFileFormat::Decode(bytes);
  // Decode gives either a record or a text with the reason. The text is read just when the
  // assertion fails, which is when the variant holds it.
  ASSERT_TRUE(std::holds_alternative<SaveFileFormat::Decoded>(decoded))
      << std::get<std::string>(decoded);
  EXPECT_EQ(std::get<SaveFileFormat::Decoded>(decoded).data, sample());
  EXPECT_EQ(std::get<SaveFileFormat::Decoded>(decoded).sequence, 77u);
}

TEST(SaveFileFormat, KeepsTheFieldsInTheirFixedOrder) {
  // The order can be checked because ordered_json keeps insertion order, where plain
  // nlohmann::json would sort the names.
  const auto json = sample().ToJson();
  std::vector<std::string> names;
  for (const auto& [name, value] : json.items()) {
    names.push_back(name);
  }
  // Adding, renaming or moving a field changes the written format, and this list then has to
  // change with it.
  const std::vector<std::string> expected{"isGameStartedFirstTime",
                                          "levelsNumber",
                                          "coins",
                                          "currentLevel",
                                          "playerIncurrentLevelScore",
                                          "levelScore",
                                          "levelLock",
                                          "allowedVideoRewardNum",
                                          "findedNormalWordsNum",
                                          "findedExtraWordsNum",
                                          "curExtraWordProgress",
                                          "lastLevelCompletedNumber",
                                          "lastClaimDailyRewardServerTime",
                                          "hasLevelUpReward",
                                          "curAppVersion"};
  EXPECT_EQ(names, expected);
}

// Changes nothing but the version number of a valid file, then packs it again.
std::string withVersion(int version) {
  nlohmann::ordered_json envelope =
      nlohmann::ordered_json::from_cbor(SaveFileFormat::Encode(sample(), 1));
  envelope["version"] = version;
  const auto bytes = nlohmann::ordered_json::to_cbor(envelope);
  return std::string(bytes.begin(), bytes.end());
}

// Well-formed CBOR with the version number the reader accepts, so the type is what must give it
// away.
std::string foreignObject() {
  const auto bytes =
      nlohmann::json::to_cbor(nlohmann::json{{"type", "SomethingElse"}, {"version", 1}});
  return std::string(bytes.begin(), bytes.end());
}

// Flips the lowest bit of one byte, counted back from the end: 1 is the last byte. Zero would
// index past the end, and values above the file size wrap around.
std::string flippedByte(std::size_t from_end) {
  std::string bytes = SaveFileFormat::Encode(sample(), 1);
  bytes[bytes.size() - from_end] = static_cast<char>(bytes[bytes.size() - from_end] ^ 0x01);
  return bytes;
}

TEST(SaveFileFormat, RecognisesFilesItCannotRead) {
  const std::string good = SaveFileFormat::Encode(sample(), 1);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // The reasons follow the depth of the damage: no content, no valid CBOR, wrong type, wrong
  // version, wrong checksum. The byte 50 from the end must be one whose change still leaves valid
  // CBOR. If the sample's layout changes, that offset may hit a structural byte and give another
  // reason.
  const Case cases[] = {
      {"zero length", "", "empty"},
      {"truncated", good.substr(0, good.size() / 2), "not a readable binary record"},
      {"one byte short", good.substr(0, good.size() - 1), "not a readable binary record"},
      {"text", "hello, this is not a save", "not a readable binary record"},
      {"foreign object", foreignObject(), "another kind of object"},
      {"newer version", withVersion(2), "format version 2"},
      {"older version", withVersion(0), "format version 0"},
      {"damaged checksum", flippedByte(1), "checksum"},
      {"damaged body", flippedByte(50), "checksum"},
  };
  for (const auto& c : cases) {
    auto decoded = SaveFileFormat::Decode(c.bytes);
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << c.what;
    EXPECT_NE(std::get<std::string>(decoded).find(c.reason), std::string::npos)
        << c.what << ": " << std::get<std::string>(decoded);
  }
}

TEST(SaveFileFormat, RejectsRecordsWithMissingOrWrongFields) {
  struct Case {
    const char* what;
    const char* field;
    nlohmann::ordered_json value;
  };
  // Each value is valid JSON of the wrong kind or range. 5000000000 is above the int32 limit of
  // 2147483647, and the number 1 is refused as a flag because it is not a boolean.
  const Case cases[] = {
      {"coins as text", "coins", "300"},
      {"coins beyond int32", "coins", 5000000000LL},
      {"negative level count", "levelsNumber", -1},
      {"scores not numbers", "levelScore", nlohmann::ordered_json::array({"a"})},
      {"locks not flags", "levelLock", nlohmann::ordered_json::array({1})},
      {"version not text", "curAppVersion", 5},
  };
  for (const auto& c : cases) {
    auto json = sample().ToJson();
    // Replaces one field of a good record. FromJson takes the record without its envelope, so no
    // checksum can refuse it first.
    json[c.field] = c.value;
    std::string why;
    EXPECT_FALSE(GameData::FromJson(json, why).has_value()) << c.what;
    // The reason must name the field, so that a log line points to the bad value.
    EXPECT_NE(why.find(c.field), std::string::npos) << c.what << ": " << why;
  }
  auto json = sample().ToJson();
  // A missing field refuses the whole record; it is not filled in with a default.
  json.erase("hasLevelUpReward");
  std::string why;
  EXPECT_FALSE(GameData::FromJson(json, why).has_value());
}

}  // namespace
