#include "player/game_data.hpp"

#include <limits>
#include <type_traits>

#include "platform/crypto.hpp"
#include "player/record_fields.hpp"

namespace quillo {
namespace {

using Json = nlohmann::ordered_json;

// More levels than this is a damaged file, not a game.
constexpr std::size_t kMaxLevels = 100000;

bool readRecordValue(const Json& json, const char* name, std::int32_t& out, std::string& why) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_number_integer()) {
    why = std::string(name) + " is missing or not an integer";
    return false;
  }
  const auto v = it->get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    why = std::string(name) + " is out of range";
    return false;
  }
  out = static_cast<std::int32_t>(v);
  return true;
}

bool readRecordValue(const Json& json, const char* name, std::int64_t& out, std::string& why) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_number_integer()) {
    why = std::string(name) + " is missing or not an integer";
    return false;
  }
  out = it->get<std::int64_t>();
  return true;
}

bool readRecordValue(const Json& json, const char* name, bool& out, std::string& why) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_boolean()) {
    why = std::string(name) + " is missing or not a flag";
    return false;
  }
  out = it->get<bool>();
  return true;
}

bool readRecordValue(const Json& json, const char* name, float& out, std::string& why) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_number()) {
    why = std::string(name) + " is missing or not a number";
    return false;
  }
  out = it->get<float>();
  return true;
}

bool readRecordValue(const Json& json, const char* name, std::string& out, std::string& why) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_string()) {
    why = std::string(name) + " is missing or not text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// The per-level arrays: one value per level, never more levels than a game has.
template <class T>
bool readRecordValue(const Json& json, const char* name, std::vector<T>& out, std::string& why) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_array() || it->size() > kMaxLevels) {
    why = std::string(name) + " is missing or too long";
    return false;
  }
  out.clear();
  for (const auto& v : *it) {
    const bool fits = std::is_same_v<T, bool> ? v.is_boolean() : v.is_number();
    if (!fits) {
      why = std::string(name) + " holds a value that is not a " +
            (std::is_same_v<T, bool> ? "flag" : "number");
      return false;
    }
    out.push_back(v.get<T>());
  }
  return true;
}

}  // namespace

Json GameData::ToJson() const {
  Json json;
  forEachRecordField([&](const auto& field) { json[field.name] = this->*field.saved; });
  return json;
}

std::optional<GameData> GameData::FromJson(const Json& json, std::string& why) {
  if (!json.is_object()) {
    why = "the record is not an object";
    return std::nullopt;
  }
  GameData d;
  bool ok = true;
  forEachRecordField([&](const auto& field) {
    ok = ok && readRecordValue(json, field.name, d.*field.saved, why);
  });
  if (!ok) {
    return std::nullopt;
  }
  if (d.levelsNumber < 0 || static_cast<std::size_t>(d.levelsNumber) > kMaxLevels) {
    why = "levelsNumber is out of range";
    return std::nullopt;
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
