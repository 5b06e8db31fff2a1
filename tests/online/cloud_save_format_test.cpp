/*
 * Cuts a profile into text keys, joins them again, and checks both directions along with damaged
 * and oversized input. The keys made by encode pass through stored, which wraps them in the record
 * type that decode and numberOf read. The outcome of decode is one of three: a Copy, a text for a
 * damaged copy, or nullopt when nothing is stored. The tests share no state, since each builds its
 * own keys.
 */
#include "online/cloud_save_format.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using quillo::online::CloudSaveFormat;
using quillo::online::UserDataRecord;
using Data = std::map<std::string, UserDataRecord>;

// The time and permission are the same fixed values for each key, so the tests vary the key names
// and texts alone.
Data stored(const std::map<std::string, std::string>& keys) {
  Data d;
  for (const auto& [k, v] : keys) {
    d[k] = UserDataRecord{v, "2020-01-01T00:00:00Z", "Private"};
  }
  return d;
}

// A profile with Persian text, long enough to need several parts.
std::string bigProfile() {
  // The word has four letters of two UTF-8 bytes, so 2500 copies add 20000 bytes but 10000
  // characters. Byte and character counts therefore differ, which plain ASCII text would not show.
  std::string text = R"({"format":"quillo-profile","name":")";
  for (int i = 0; i < 2500; ++i) {
    text += "کلمه";
  }
  return text + "\"}";
}

TEST(CloudSaveFormat, RoundTripsAcrossPartsUnderTheValueLimit) {
  const CloudSaveFormat::Copy copy{12, {7, 450, 19}, bigProfile()};
  const auto keys = CloudSaveFormat::encode(copy);
  ASSERT_TRUE(keys);
  // One key is the header, so more than two keys means at least two parts.
  EXPECT_GT(keys->size(), 2u) << "the profile is cut into parts";
  EXPECT_LE(keys->size(), 1 + CloudSaveFormat::kMaxParts);
  for (const auto& [key, value] : *keys) {
    // size() counts bytes, which for Persian text is stricter than counting characters.
    EXPECT_LE(value.size(), 10000u) << key;
  }
  const auto back = CloudSaveFormat::decode(stored(*keys));
  ASSERT_TRUE(std::holds_alternative<CloudSaveFormat::Copy>(back));
  const auto& got = std::get<CloudSaveFormat::Copy>(back);
  EXPECT_EQ(got.profile, copy.profile);
  EXPECT_EQ(got.number, 12u);
  EXPECT_EQ(got.summary, copy.summary);
  EXPECT_EQ(CloudSaveFormat::numberOf(stored(*keys)), 12u);
  EXPECT_TRUE(std::holds_alternative<std::nullopt_t>(CloudSaveFormat::decode({})));
}

TEST(CloudSaveFormat, DamagedCopiesAreReportedNeverTakenForAProfile) {
  const auto keys = *CloudSaveFormat::encode({3, {2, 310, 3}, bigProfile()});
  struct Case {
    const char* what;
    std::function<void(std::map<std::string, std::string>&)> damage;
  };
  // The changed part keeps its length, because flipping the lowest bit of byte 5 replaces that
  // byte in place. A length check alone would let it through, while the shortened part differs in
  // length as well.
  const std::vector<Case> cases = {
      {"a part is missing",
       [](auto& k) { k.erase(std::string(CloudSaveFormat::kPartPrefix) + "1"); }},
      {"a part is changed",
       [](auto& k) { k[std::string(CloudSaveFormat::kPartPrefix) + "0"][5] ^= 1; }},
      {"a part is cut short",
       [](auto& k) { k[std::string(CloudSaveFormat::kPartPrefix) + "0"].pop_back(); }},
      {"the header is not JSON", [](auto& k) { k[CloudSaveFormat::kHeaderKey] = "{"; }},
      {"the header claims too many parts",
       [](auto& k) {
         k[CloudSaveFormat::kHeaderKey] = R"({"number":3,"parts":99,"chars":1,"sha256":""})";
       }},
      {"the header has a negative number",
       [](auto& k) {
         k[CloudSaveFormat::kHeaderKey] = R"({"number":-3,"parts":1,"chars":1,"sha256":""})";
       }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one damage from hiding behind an earlier one.
    auto damaged = keys;
    c.damage(damaged);
    const auto out = CloudSaveFormat::decode(stored(damaged));
    EXPECT_TRUE(std::holds_alternative<std::string>(out)) << c.what;
  }
}

TEST(CloudSaveFormat, AProfileTooBigForTheServerIsNotCut) {
  // The product of part size and part count is itself refused, so the largest profile that can be
  // stored is shorter than this.
  const std::string huge(CloudSaveFormat::kPartChars * CloudSaveFormat::kMaxParts, 'x');
  EXPECT_FALSE(CloudSaveFormat::encode({1, {}, huge}));
}

}  // namespace
