/*
 * Covers the helpers that split bar-separated text into strings or integers and join a collection
 * back into one string.
 */
#include "player/cutils.hpp"

#include <gtest/gtest.h>

namespace {

using quillo::CUtils::BuildIntListFromString;
using quillo::CUtils::BuildListFromString;
using quillo::CUtils::BuildStringFromCollection;

TEST(CUtils, SplitsAtBarsDroppingEmptyPiecesWithoutTrimming) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"empty text", "", {}},
      {"only bars", "|||", {}},
      {"a, two bars, b and a final bar", "a||b|", {"a", "b"}},
      {"leading bar", "|a", {"a"}},
      {"spaces kept", " a |b ", {" a ", "b "}},
      {"Persian words", "سلام|دنیا", {"سلام", "دنیا"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildListFromString(c.text), c.expected) << c.what;
  }
}

TEST(CUtils, JoinsWithTheSeparatorBetweenElementsOnly) {
  EXPECT_EQ(BuildStringFromCollection(std::vector<int>{2, 0, 3, 1}, '|'), "2|0|3|1");
  // An empty list joins to empty text and empty text splits to an empty list, so that case
  // survives a round trip.
  EXPECT_EQ(BuildStringFromCollection(std::vector<int>{}, '|'), "");
  EXPECT_EQ(BuildStringFromCollection(std::vector<std::string>{"a", "b"}, ','), "a,b");
  // A piece that is not a number is dropped, not read as 0, so five pieces give four values.
  EXPECT_EQ(BuildIntListFromString("2|0|x|3|-1"), (std::vector<int>{2, 0, 3, -1}));
}

}  // namespace
