/*
 * Checks the translation between PlayFab JSON and the typed requests, results and errors, without
 * a client or network. An answer passes two stages: parseEnvelope sorts the body into data or an
 * error, and decode turns the data into a typed result or an error. In the other direction, encode
 * builds the request body. The tests feed fixed JSON to each stage and share no state.
 */
#include "online/playfab_codec.hpp"

#include <gtest/gtest.h>

namespace {

using namespace quillo::online;
using nlohmann::json;

TEST(PlayFabCodecTest, EnvelopeOutcomes) {
  // Either status can make an answer fail: HTTP 500 with harmless data does, and so does HTTP 200
  // with a code of 401 in the body. A success may leave out its data. Error fields of the wrong
  // type fall back to "Unknown" with code 1, while a body that cannot be read as an envelope gives
  // code 3.
  struct Case {
    const char* what;
    long http;
    std::string body;
    const char* error;  // nullptr: success
    int code;
  } cases[] = {
      {"success", 200, R"({"code":200,"status":"OK","data":{"a":1}})", nullptr, 0},
      {"success without data", 200, R"({"code":200,"status":"OK"})", nullptr, 0},
      {"error envelope", 400,
       R"({"code":400,"status":"BadRequest","error":"AccountNotFound","errorCode":1001,"errorMessage":"User not found"})",
       "AccountNotFound", 1001},
      {"error with HTTP 200", 200,
       R"({"code":401,"status":"Unauthorized","error":"NotAuthenticated","errorCode":1074,"errorMessage":"x"})",
       "NotAuthenticated", 1074},
      {"HTTP error with a success-looking body", 500, R"({"data":{}})", "Unknown", 1},
      {"empty body", 200, "", "JsonParseError", 3},
      {"array", 200, "[]", "JsonParseError", 3},
      {"truncated", 200, R"({"code":200,"da)", "JsonParseError", 3},
      {"data not an object", 200, R"({"code":200,"data":"x"})", "JsonParseError", 3},
      {"error fields of odd types", 400, R"({"code":"x","error":5,"errorCode":"y"})", "Unknown", 1},
  };
  for (const auto& c : cases) {
    auto out = PlayFabCodec::parseEnvelope("Call", c.http, c.body);
    if (c.error == nullptr) {
      EXPECT_TRUE(std::holds_alternative<json>(out)) << c.what;
      // A success has no error fields to compare.
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<PlayFabError>(out)) << c.what;
    const auto& e = std::get<PlayFabError>(out);
    EXPECT_EQ(e.error, c.error) << c.what;
    EXPECT_EQ(e.error_code, c.code) << c.what;
    // The call name passed in comes back in the error, so a report can say which call failed.
    EXPECT_EQ(e.call, "Call");
  }
}

TEST(PlayFabCodecTest, ResultShapesAreCheckedNotTrusted) {
  // Absent fields are accepted but wrong types are not: an empty object is a valid, empty
  // leaderboard. The score 3000000000 is a proper JSON number, yet it exceeds the int32 maximum of
  // 2147483647 and is refused, not wrapped round to a negative score.
  struct Case {
    const char* what;
    json data;
    bool ok;
  } leaderboard_cases[] = {
      {"entries", json::parse(R"({"Leaderboard":[{"PlayFabId":"A","StatValue":5,"Position":0,
         "Profile":{"AvatarUrl":"2"}}],"Version":3})"),
       true},
      {"no entries", json::object(), true},
      {"entry not an object", json::parse(R"({"Leaderboard":[5]})"), false},
      {"value over int32", json::parse(R"({"Leaderboard":[{"StatValue":3000000000}]})"), false},
      {"name of the wrong type", json::parse(R"({"Leaderboard":[{"DisplayName":7}]})"), false},
  };
  for (const auto& c : leaderboard_cases) {
    auto out = PlayFabCodec::decode<GetLeaderboardResult>("GetLeaderboard", c.data);
    EXPECT_EQ(std::holds_alternative<GetLeaderboardResult>(out), c.ok) << c.what;
  }
  // Title data values must be texts, so the number 1 spoils the whole result.
  auto title =
      PlayFabCodec::decode<GetTitleDataResult>("GetTitleData", json::parse(R"({"Data":{"a":1}})"));
  EXPECT_TRUE(std::holds_alternative<PlayFabError>(title));
  // The field has the right type here, but its text is not a date that can be turned into a time.
  auto time =
      PlayFabCodec::decode<GetTimeResult>("GetTime", json::parse(R"({"Time":"yesterday"})"));
  EXPECT_TRUE(std::holds_alternative<PlayFabError>(time));
  // Player data: each entry is an object with a text value.
  for (const char* bad : {R"({"Data":{"a":"text"}})", R"({"Data":{"a":{"Value":5}}})",
                          R"({"Data":[],"DataVersion":1})", R"({"DataVersion":-1})"}) {
    EXPECT_TRUE(std::holds_alternative<PlayFabError>(
        PlayFabCodec::decode<GetUserDataResult>("GetUserData", json::parse(bad))))
        << bad;
  }
  auto data = PlayFabCodec::decode<GetUserDataResult>(
      "GetUserData",
      json::parse(
          R"({"Data":{"k":{"Value":"v","LastUpdated":"2020-01-01T00:00:00Z","Permission":"Private"}},"DataVersion":7})"));
  ASSERT_TRUE(std::holds_alternative<GetUserDataResult>(data));
  EXPECT_EQ(std::get<GetUserDataResult>(data).Data.at("k").Value, "v");
  EXPECT_EQ(std::get<GetUserDataResult>(data).DataVersion, 7u);
  auto good = PlayFabCodec::decode<GetTimeResult>(
      "GetTime", json::parse(R"({"Time":"2020-01-01T00:00:00Z"})"));
  ASSERT_TRUE(std::holds_alternative<GetTimeResult>(good));
  // From 1970 to 2020 there are 18262 days, and 18262 times 86400 seconds times 1000 gives this
  // number.
  EXPECT_EQ(std::get<GetTimeResult>(good).TimeUnixMs, 1577836800000LL);
}

TEST(PlayFabCodecTest, RequestsCarryTheDocumentedFields) {
  // The title id comes from the second argument, not from the request. Comparing whole objects
  // also proves that the two unset fields are left out and not sent as null.
  auto login = PlayFabCodec::encode(LoginWithAndroidDeviceIDRequest{"dev-1", true, {}, {}}, "AB12");
  EXPECT_EQ(login,
            (json{{"TitleId", "AB12"}, {"AndroidDeviceId", "dev-1"}, {"CreateAccount", true}}));
  // With no profile constraints the key is absent from the body altogether.
  auto board = PlayFabCodec::encode(GetLeaderboardRequest{"S", 0, 20, std::nullopt});
  EXPECT_EQ(board, (json{{"StatisticName", "S"}, {"StartPosition", 0}, {"MaxResultsCount", 20}}));
  auto script = PlayFabCodec::encode(ExecuteCloudScriptRequest{"F", {{"highScore", 3}}, true});
  EXPECT_EQ(script["FunctionParameter"]["highScore"], 3);
  EXPECT_EQ(script["GeneratePlayStreamEvent"], true);
  // A version is written when one is set: the first entry has none, and the second carries 4.
  auto stats = PlayFabCodec::encode(UpdatePlayerStatisticsRequest{{{"A", 1, {}}, {"B", 2, 4u}}});
  EXPECT_FALSE(stats["Statistics"][0].contains("Version"));
  EXPECT_EQ(stats["Statistics"][1]["Version"], 4);
}

TEST(PlayFabCodecTest, ErrorReportNamesCallErrorAndDetails) {
  PlayFabError e;
  e.call = "UpdateUserTitleDisplayName";
  e.error = "InvalidParams";
  e.error_code = 1000;
  e.http_code = 400;
  e.error_message = "Invalid input parameters";
  // Details map a field name to a list of messages, and the report joins them as "DisplayName: too
  // short".
  e.error_details = {{"DisplayName", {"too short"}}};
  std::string report = e.GenerateErrorReport();
  // Looks for the parts separately, so the order and wording around them can change without
  // breaking the test.
  for (const char* part : {"UpdateUserTitleDisplayName", "InvalidParams", "1000",
                           "Invalid input parameters", "DisplayName: too short"}) {
    EXPECT_NE(report.find(part), std::string::npos) << part << " missing in " << report;
  }
}

}  // namespace
