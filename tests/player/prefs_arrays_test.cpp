/*
 * Checks how arrays are packed into text settings and what happens to bad input. Strings become a
 * Base64 header, a bar and the joined text; floats and flags become one Base64 block. The encode
 * and decode tests need no store, while the set and get tests first open one in a temporary
 * directory. A refused write keeps the old value, and a damaged text reads as an empty array with
 * a log line.
 */
#include "player/prefs_arrays.hpp"

#include <gtest/gtest.h>

#include "platform/crypto.hpp"
#include "platform/settings.hpp"
#include "support/log_capture.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using quillo::PrefsArrays;

// Repeats a whole string, because a Persian letter takes more than one byte and cannot be given as
// a single char.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

std::string base64(std::vector<std::uint8_t> bytes) {
  return platform::Base64::encode(bytes);
}

TEST(StringArray, EncodesTheHeaderAndTheConcatenatedStrings) {
  const std::vector<std::optional<std::string>> ab_c{"ab", "c"};
  // The header is the type byte 3 followed by one length per string, so 2 and 1 split "abc" into
  // "ab" and "c".
  EXPECT_EQ(PrefsArrays::EncodeStringArray("k", ab_c), base64({3, 2, 1}) + "|abc");
  // Lengths count characters, not bytes: "سلام" is 4 letters in 8 bytes.
  const std::vector<std::optional<std::string>> persian{"سلام", "", "ی"};
  EXPECT_EQ(PrefsArrays::EncodeStringArray("k", persian), base64({3, 4, 0, 1}) + "|سلامی");
}

TEST(StringArray, RoundTripsThroughTheWrapper) {
  testsupport::TempDataDir dir;
  struct Case {
    const char* what;
    std::vector<std::string> values;
  };
  // Bars inside the strings are harmless because Base64 has no bar, so the first one ends the
  // header. 255 is the largest length one byte can hold, and 300 entries show that the count has
  // no such limit.
  const Case cases[] = {
      {"ab and c", {"ab", "c"}},
      {"Persian words", {"سلام", "دنیا", "کتاب‌ها"}},
      {"empty strings", {"", "x", ""}},
      {"one empty string", {""}},
      {"bars inside", {"a|b", "|"}},
      {"255 Latin characters", {std::string(255, 'z')}},
      {"255 Persian characters", {repeat("ش", 255)}},
      {"many entries", std::vector<std::string>(300, "w")},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(PrefsArrays::SetStringArray("arr", c.values)) << c.what;
    EXPECT_EQ(PrefsArrays::GetStringArray("arr"), c.values) << c.what;
  }
  // The last case is still stored, so it is the one expected from disk.
  dir.reopen();
  EXPECT_EQ(PrefsArrays::GetStringArray("arr"), std::vector<std::string>(300, "w"));
}

TEST(StringArray, RefusedWritesLogAndKeepThePreviousValue) {
  testsupport::TempDataDir dir;
  ASSERT_TRUE(PrefsArrays::SetStringArray("arr", std::vector<std::string>{"kept"}));
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> values;
    const char* log;
  };
  // The 256-character cases are one beyond the limit, in one-byte and in two-byte letters.
  const Case cases[] = {
      {"no entries", {}, "The string array cannot have 0 entries when setting arr"},
      {"a null entry",
       {"a", std::nullopt},
       "Can't save null entries in the string array when setting arr"},
      {"256 characters",
       {std::string(256, 'z')},
       "Strings cannot be longer than 255 characters when setting arr"},
      {"256 Persian characters",
       {repeat("ش", 256)},
       "Strings cannot be longer than 255 characters when setting arr"},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    // Passed as optional strings so that a null entry can reach the check.
    EXPECT_FALSE(
        PrefsArrays::SetStringArray("arr", std::span<const std::optional<std::string>>(c.values)))
        << c.what;
    EXPECT_TRUE(log.contains(c.log)) << c.what;
    EXPECT_EQ(PrefsArrays::GetStringArray("arr"), std::vector<std::string>{"kept"}) << c.what;
  }
}

TEST(StringArray, DamagedTextReadsEmptyWithTheDocumentedLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* log;
  };
  // "AwIB" is the valid header 3, 2, 1, so the first case fails purely for want of a bar. Lengths
  // 2 and 5 ask for seven characters where the text has three. A type byte of 0 is well formed but
  // belongs to float arrays.
  const Case cases[] = {
      {"no bar", "AwIBabc", "Corrupt preference file for k"},
      {"bar too early", "Aw|abc", "Corrupt preference file for k"},
      {"header not Base64", "A*IB|abc", "Corrupt preference file for k"},
      {"text runs out", base64({3, 2, 5}) + "|abc", "Corrupt preference file for k"},
      {"another array type", base64({0, 2, 1}) + "|abc", "k is not a string array"},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    EXPECT_TRUE(PrefsArrays::DecodeStringArray("k", c.text).empty()) << c.what;
    EXPECT_TRUE(log.contains(c.log)) << c.what;
  }
}

TEST(FloatAndBoolArrays, PackToTheDocumentedBytes) {
  const std::vector<float> floats{0.0f, 1.5f};
  // Type byte 0, then four little-endian bytes per float; 1.5 is 0x3FC00000, stored as 00 00 C0
  // 3F.
  EXPECT_EQ(PrefsArrays::EncodeFloatArray(floats),
            base64({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F}));
  // Type byte 2, the count 3 in four little-endian bytes, then the flags from the lowest bit up:
  // true, false, true gives 0x05.
  EXPECT_EQ(PrefsArrays::EncodeBoolArray({true, false, true}),
            base64({0x02, 0x03, 0x00, 0x00, 0x00, 0x05}));
  platform::Bytes block;
  ASSERT_TRUE(
      platform::Base64::decode(PrefsArrays::EncodeBoolArray(std::vector<bool>(420, true)), block));
  // One type byte, four count bytes and 53 bytes for 420 flags. The last byte holds 420 - 416 = 4
  // flags, hence 0x0F.
  EXPECT_EQ(block.size(), 58u);
  EXPECT_EQ(block.back(), 0x0F) << "unused high bits of the last byte are 0";
}

TEST(FloatAndBoolArrays, RoundTripThroughThePlainStore) {
  testsupport::TempDataDir dir;
  std::vector<float> scores{0.0f, 12.5f, -3.0f, 1e9f};
  // Nine flags spill into a second byte, which tests the step across a byte boundary.
  std::vector<bool> locks{false, true, true, false, true, true, true, true, false};
  PrefsArrays::SetFloatArray("s", scores);
  PrefsArrays::SetBoolArray("l", locks);
  PrefsArrays::SetBoolArray("none", {});
  dir.reopen();
  EXPECT_EQ(PrefsArrays::GetFloatArray("s"), scores);
  EXPECT_EQ(PrefsArrays::GetBoolArray("l"), locks);
  EXPECT_TRUE(PrefsArrays::GetBoolArray("none").empty());
  EXPECT_TRUE(PrefsArrays::GetFloatArray("absent").empty());
}

TEST(FloatAndBoolArrays, ForeignOrDamagedBlocksReadEmptyWithOneLine) {
  struct Case {
    const char* what;
    bool as_float;
    std::string text;
    const char* log;
  };
  // Two bytes after the type cannot form a float. A flag block needs five bytes before its flags,
  // and a count of 9 does not fit the 8 bits of its one data byte.
  const Case cases[] = {
      {"float: odd length", true, base64({0, 1, 2}), "Corrupt preference file for k"},
      {"float: bool block", true, base64({2, 0, 0, 0, 0}), "k is not a Float array"},
      {"float: not Base64", true, "hello world", "Corrupt preference file for k"},
      {"bool: too short", false, base64({2, 1}), "Corrupt preference file for k"},
      {"bool: float block", false, base64({0, 0, 0, 0, 0}), "k is not a boolean array"},
      {"bool: count beyond the bits", false, base64({2, 9, 0, 0, 0, 0xFF}),
       "Corrupt preference file for k"},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    const bool empty = c.as_float ? PrefsArrays::DecodeFloatArray("k", c.text).empty()
                                  : PrefsArrays::DecodeBoolArray("k", c.text).empty();
    EXPECT_TRUE(empty) << c.what;
    EXPECT_TRUE(log.contains(c.log)) << c.what;
  }
}

}  // namespace
