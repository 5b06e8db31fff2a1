/*
 * Turns a profile into a set of text keys and back. Encoding cuts the Base64 text into numbered
 * parts and describes them in a JSON header; decoding rejoins the parts by that header and accepts
 * them only when count, length and digest agree. The save number can be read from the header
 * alone, without touching the parts.
 */
#include "online/cloud_save_format.hpp"

#include <span>

#include <nlohmann/json.hpp>

#include "platform/crypto.hpp"

namespace quillo::online {
namespace {

using nlohmann::json;

std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string digestOf(const std::string& text) {
  const auto d = platform::Crypto::sha256(bytesOf(text));
  return platform::Hex::encode(d);
}

// Tells two failures apart: nullopt means there is no header key, and a null JSON value means the
// header is there but isn't an object with an unsigned number.
std::optional<json> headerOf(const std::map<std::string, UserDataRecord>& data) {
  auto it = data.find(CloudSaveFormat::kHeaderKey);
  if (it == data.end()) {
    return std::nullopt;
  }
  // Parsing with exceptions off gives a discarded value on bad text, which fails the object test
  // below.
  json h = json::parse(it->second.Value, nullptr, false);
  if (!h.is_object() || !h.contains("number") || !h["number"].is_number_unsigned()) {
    return json();
  }
  return h;
}

}  // namespace

std::optional<std::map<std::string, std::string>> CloudSaveFormat::encode(const Copy& copy) {
  const std::string packed = platform::Base64::encode(bytesOf(copy.profile));
  // Rounds up: 20000 characters give 3 parts of 9000, 9000 and 2000. Six parts hold 54000
  // characters, which is 40500 bytes of profile.
  const std::size_t parts = (packed.size() + kPartChars - 1) / kPartChars;
  if (parts > kMaxParts) {
    return std::nullopt;
  }
  std::map<std::string, std::string> keys;
  for (std::size_t i = 0; i < parts; ++i) {
    keys[kPartPrefix + std::to_string(i)] = packed.substr(i * kPartChars, kPartChars);
  }
  // The length is that of the Base64 text, but the digest is taken over the profile itself, so
  // decode() must check it after decoding.
  const json header = {{"number", copy.number},         {"parts", parts},
                       {"chars", packed.size()},        {"sha256", digestOf(copy.profile)},
                       {"levels", copy.summary.levels}, {"coins", copy.summary.coins},
                       {"stars", copy.summary.stars}};
  keys[kHeaderKey] = header.dump();
  return keys;
}

std::uint64_t CloudSaveFormat::numberOf(const std::map<std::string, UserDataRecord>& data) {
  auto h = headerOf(data);
  return h && h->is_object() ? (*h)["number"].get<std::uint64_t>() : 0;
}

std::variant<std::nullopt_t, CloudSaveFormat::Copy, std::string> CloudSaveFormat::decode(
    const std::map<std::string, UserDataRecord>& data) {
  auto h = headerOf(data);
  if (!h) {
    return std::nullopt;
  }
  if (!h->is_object()) {
    return std::string("the header is not readable");
  }
  const json& header = *h;
  auto count = [&](const char* key) -> std::optional<std::int64_t> {
    if (!header.contains(key) || !header[key].is_number_integer()) {
      return std::nullopt;
    }
    return header[key].get<std::int64_t>();
  };
  const auto parts = count("parts");
  const auto chars = count("chars");
  // The count is bounded before the loop uses it, so a bad header can't ask for more than
  // kMaxParts parts.
  if (!parts || !chars || *parts < 0 || *parts > static_cast<std::int64_t>(kMaxParts) ||
      !header.contains("sha256") || !header["sha256"].is_string()) {
    return std::string("the header lacks its parts, length or digest");
  }
  std::string packed;
  for (std::int64_t i = 0; i < *parts; ++i) {
    // Parts are looked up by index, so their order doesn't depend on how the map sorts its keys.
    auto it = data.find(kPartPrefix + std::to_string(i));
    if (it == data.end()) {
      return "part " + std::to_string(i) + " is missing";
    }
    packed += it->second.Value;
  }
  if (static_cast<std::int64_t>(packed.size()) != *chars) {
    return std::string("the parts do not add up to the saved length");
  }
  platform::Bytes raw;
  if (!platform::Base64::decode(packed, raw)) {
    return std::string("the parts are not Base64");
  }
  Copy copy;
  copy.profile.assign(raw.begin(), raw.end());
  if (digestOf(copy.profile) != header["sha256"].get<std::string>()) {
    return std::string("the digest does not match the parts");
  }
  // headerOf() has already made sure this is an unsigned number.
  copy.number = header["number"].get<std::uint64_t>();
  // A missing summary value becomes 0 and doesn't make the copy unreadable, as the profile doesn't
  // depend on it.
  copy.summary.levels = static_cast<std::int32_t>(count("levels").value_or(0));
  copy.summary.coins = static_cast<std::int32_t>(count("coins").value_or(0));
  copy.summary.stars = static_cast<std::int32_t>(count("stars").value_or(0));
  return copy;
}

}  // namespace quillo::online
