/*
 * Checks which PlayFab errors NameRefusalMessage turns into a text: a taken name and invalid
 * parameters each get one, while connection, parse, server and sign-in errors give an empty
 * result.
 */
#include "social/name_refusal.hpp"

#include <gtest/gtest.h>

namespace {

using quillo::online::PlayFabError;
using quillo::social::NameRefusalMessage;

PlayFabError error(const char* name, int code) {
  PlayFabError e;
  e.error = name;
  e.error_code = code;
  return e;
}

TEST(NameRefusalTest, RefusalsGetTheirOwnMessageAndNetworkFailuresNone) {
  const auto taken = NameRefusalMessage(error("NameNotAvailable", 1058));
  const auto length = NameRefusalMessage(error("InvalidParams", 1000));
  // These must be ASSERTs, since both results are dereferenced below and an empty one has to end
  // the test here.
  ASSERT_TRUE(taken);
  ASSERT_TRUE(length);
  EXPECT_NE(*taken, *length) << "each rule is named";
  EXPECT_NE(length->find("۳"), std::string::npos) << "the limits in Persian digits";
  EXPECT_NE(length->find("۲۵"), std::string::npos);
  for (const PlayFabError& e :
       {error("ConnectionError", 2), error("JsonParseError", 3), error("Unknown", 1),
        error("InternalServerError", 1110), error("NotAuthenticated", 1074)}) {
    EXPECT_FALSE(NameRefusalMessage(e)) << e.error << ": a network or server failure";
  }
}

}  // namespace
