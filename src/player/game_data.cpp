/*
 * Turns the player record into the bytes of a save file and back. Encoding takes the record to
 * JSON, the JSON to a CBOR body, and the body as a blob into an envelope beside its hash. Decoding
 * peels the layers off in reverse and checks one before opening the next, so on this path FromJson
 * sees a record only after its hash has matched. A failure at any layer ends the decode with a
 * reason in words and no partial record.
 */
#include "player/game_data.hpp"

#include <limits>

#include "platform/crypto.hpp"

namespace quillo {
namespace {

using Json = nlohmann::ordered_json;

// More levels than this is a damaged file, not a game.
constexpr std::size_t kMaxLevels = 100000;

// On failure `out` keeps its old value and `why` names the field, so the caller can pass the
// reason straight on.
bool readInt32(const Json& json, const char* name, std::int32_t& out, std::string& why) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_number_integer()) {
    why = std::string(name) + " is missing or not an integer";
    return false;
  }
  // Read as 64 bits first: 3000000000 is then seen to be too large and refused, where a direct
  // read into 32 bits would wrap it to a negative number.
  const auto v = it->get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    why = std::string(name) + " is out of range";
    return false;
  }
  out = static_cast<std::int32_t>(v);
  return true;
}

// Strict about the type: a 0 or 1 stored as a number is refused, not converted.
bool readBool(const Json& json, const char* name, bool& out, std::string& why) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_boolean()) {
    why = std::string(name) + " is missing or not a flag";
    return false;
  }
  out = it->get<bool>();
  return true;
}

}  // namespace

// The ordered JSON type keeps insertion order, so the order of these lines is the order of the
// fields in the file. The names must match those FromJson looks up, or a freshly written save
// would be refused on the next read.
Json GameData::ToJson() const {
  Json json;
  json["isGameStartedFirstTime"] = isGameStartedFirstTime;
  json["levelsNumber"] = levelsNumber;
  json["coins"] = coins;
  json["currentLevel"] = currentLevel;
  json["playerIncurrentLevelScore"] = playerIncurrentLevelScore;
  json["levelScore"] = levelScore;
  json["levelLock"] = levelLock;
  json["allowedVideoRewardNum"] = allowedVideoRewardNum;
  json["findedNormalWordsNum"] = findedNormalWordsNum;
  json["findedExtraWordsNum"] = findedExtraWordsNum;
  json["curExtraWordProgress"] = curExtraWordProgress;
  json["lastLevelCompletedNumber"] = lastLevelCompletedNumber;
  json["lastClaimDailyRewardServerTime"] = lastClaimDailyRewardServerTime;
  json["hasLevelUpReward"] = hasLevelUpReward;
  json["curAppVersion"] = curAppVersion;
  return json;
}

std::optional<GameData> GameData::FromJson(const Json& json, std::string& why) {
  if (!json.is_object()) {
    why = "the record is not an object";
    return std::nullopt;
  }
  GameData d;
  // The chain stops at the first field that fails, so `why` holds the reason for that one and is
  // not overwritten by a later field.
  if (!readBool(json, "isGameStartedFirstTime", d.isGameStartedFirstTime, why) ||
      !readInt32(json, "levelsNumber", d.levelsNumber, why) ||
      !readInt32(json, "coins", d.coins, why) ||
      !readInt32(json, "currentLevel", d.currentLevel, why) ||
      !readInt32(json, "allowedVideoRewardNum", d.allowedVideoRewardNum, why) ||
      !readInt32(json, "findedNormalWordsNum", d.findedNormalWordsNum, why) ||
      !readInt32(json, "findedExtraWordsNum", d.findedExtraWordsNum, why) ||
      !readInt32(json, "curExtraWordProgress", d.curExtraWordProgress, why) ||
      !readInt32(json, "lastLevelCompletedNumber", d.lastLevelCompletedNumber, why) ||
      !readBool(json, "hasLevelUpReward", d.hasLevelUpReward, why)) {
    return std::nullopt;
  }
  // The negative test comes first because the cast would turn -1 into a huge count. 100000 still
  // passes, 100001 does not.
  if (d.levelsNumber < 0 || static_cast<std::size_t>(d.levelsNumber) > kMaxLevels) {
    why = "levelsNumber is out of range";
    return std::nullopt;
  }
  auto score = json.find("playerIncurrentLevelScore");
  // Any JSON number will do here, including a whole one such as 12, unlike the integer fields,
  // which refuse 12.5.
  if (score == json.end() || !score->is_number()) {
    why = "playerIncurrentLevelScore is missing or not a number";
    return std::nullopt;
  }
  d.playerIncurrentLevelScore = score->get<float>();
  auto time = json.find("lastClaimDailyRewardServerTime");
  if (time == json.end() || !time->is_number_integer()) {
    why = "lastClaimDailyRewardServerTime is missing or not an integer";
    return std::nullopt;
  }
  d.lastClaimDailyRewardServerTime = time->get<std::int64_t>();
  auto version = json.find("curAppVersion");
  if (version == json.end() || !version->is_string()) {
    why = "curAppVersion is missing or not text";
    return std::nullopt;
  }
  d.curAppVersion = version->get<std::string>();
  auto scores = json.find("levelScore");
  auto locks = json.find("levelLock");
  // The lengths are limited before anything is copied. They are not compared with levelsNumber:
  // short arrays pass here, and GameDataController::NormaliseArrays fills them in.
  if (scores == json.end() || !scores->is_array() || scores->size() > kMaxLevels ||
      locks == json.end() || !locks->is_array() || locks->size() > kMaxLevels) {
    why = "levelScore or levelLock is missing or too long";
    return std::nullopt;
  }
  for (const auto& v : *scores) {
    // Tested per element because get<float>() throws on a value of another type, and the caller
    // would then lose the specific reason.
    if (!v.is_number()) {
      why = "levelScore holds a value that is not a number";
      return std::nullopt;
    }
    d.levelScore.push_back(v.get<float>());
  }
  for (const auto& v : *locks) {
    if (!v.is_boolean()) {
      why = "levelLock holds a value that is not a flag";
      return std::nullopt;
    }
    d.levelLock.push_back(v.get<bool>());
  }
  return d;
}

// The body is serialised first and stored as a blob, so the hash covers the exact bytes that the
// reader will hash again. Nesting it as plain JSON would force the reader to re-encode it before
// checking. The result is binary held in a string and may contain zero bytes, so it must be
// handled by length.
std::string SaveFileFormat::Encode(const GameData& data, std::uint64_t sequence) {
  Json body;
  body["sequence"] = sequence;
  body["record"] = data.ToJson();
  const std::vector<std::uint8_t> body_bytes = Json::to_cbor(body);
  const platform::Digest32 digest = platform::Crypto::sha256(body_bytes);
  Json envelope;
  envelope["type"] = kTypeTag;
  envelope["version"] = kVersion;
  envelope["body"] = Json::binary(body_bytes);
  envelope["sha256"] = Json::binary(std::vector<std::uint8_t>(digest.begin(), digest.end()));
  const std::vector<std::uint8_t> bytes = Json::to_cbor(envelope);
  return std::string(bytes.begin(), bytes.end());
}

std::variant<SaveFileFormat::Decoded, std::string> SaveFileFormat::Decode(std::string_view bytes) {
  // Parsing never throws here, but a bad file must never escape as an exception.
  try {
    return DecodeUnchecked(bytes);
  } catch (const std::exception& e) {
    return std::string("the file cannot be read: ") + e.what();
  }
}

std::variant<SaveFileFormat::Decoded, std::string> SaveFileFormat::DecodeUnchecked(
    std::string_view bytes) {
  if (bytes.empty()) {
    return std::string("the file is empty");
  }
  // The two flags ask for strict parsing, where bytes left over after the map make the input
  // invalid, and for a discarded value instead of an exception on bad input.
  const Json envelope = Json::from_cbor(bytes.begin(), bytes.end(), true, false);
  if (envelope.is_discarded() || !envelope.is_object()) {
    return std::string("the file is not a readable binary record");
  }
  auto type = envelope.find("type");
  if (type == envelope.end() || !type->is_string() || type->get<std::string>() != kTypeTag) {
    return std::string("the file holds another kind of object");
  }
  auto version = envelope.find("version");
  if (version == envelope.end() || !version->is_number_integer()) {
    return std::string("the file has no format version");
  }
  // Tested before the body and hash are looked at, so a file in another format version is reported
  // as that and not as incomplete or damaged.
  if (version->get<std::int64_t>() != kVersion) {
    return "the file has format version " + std::to_string(version->get<std::int64_t>()) +
           ", which this game cannot read";
  }
  auto body = envelope.find("body");
  auto digest = envelope.find("sha256");
  if (body == envelope.end() || !body->is_binary() || digest == envelope.end() ||
      !digest->is_binary()) {
    return std::string("the file is incomplete");
  }
  const auto& body_bytes = body->get_binary();
  const platform::Digest32 expected = platform::Crypto::sha256(body_bytes);
  // Compared before the body is parsed, so a changed byte in it is reported as damage instead of
  // surfacing as an odd field error.
  if (!platform::Crypto::equalConstantTime(expected, digest->get_binary())) {
    return std::string("the file is damaged (checksum mismatch)");
  }
  const Json inner = Json::from_cbor(body_bytes.begin(), body_bytes.end(), true, false);
  if (inner.is_discarded() || !inner.is_object()) {
    return std::string("the record cannot be read");
  }
  auto sequence = inner.find("sequence");
  auto record = inner.find("record");
  // CBOR integers from zero up are parsed as unsigned, which is how Encode's counter comes back; a
  // negative number is refused here.
  if (sequence == inner.end() || !sequence->is_number_unsigned() || record == inner.end()) {
    return std::string("the record cannot be read");
  }
  std::string why;
  auto data = GameData::FromJson(*record, why);
  if (!data) {
    return "the record is invalid: " + why;
  }
  return Decoded{std::move(*data), sequence->get<std::uint64_t>()};
}

}  // namespace quillo
