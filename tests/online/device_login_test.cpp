#include "online/device_login.hpp"

#include <set>
#include <string>

#include "online_test_env.hpp"
#include "text/utf8.hpp"

namespace {

using namespace quillo::online;

class DeviceLoginTest : public onlinetest::OnlineTest {
 protected:
  // Declared before recorded, which keeps a reference to it. Requests made through the base
  // class's http or client go around the recorder and are not counted.
  testsupport::RecordingTransport recorder{http};
  PlayFabClient recorded{recorder, &settings};

  // Runs the device login and waits for it and the updates it sends.
  bool runLogin(std::vector<LoginStep> steps, const std::string& device, int* next_calls,
                int* failures = nullptr) {
    // The result says whether the requests finished in time, not whether the login worked: a
    // refused connection also gives true. Callers tell the two apart by the counters, which must
    // outlive the call because the callbacks keep their addresses.
    DeviceLogin::Options o;
    o.steps = std::move(steps);
    o.device_id = device;
    o.next = [next_calls](const LoginResult&) { ++*next_calls; };
    o.failed = [failures](const PlayFabError&) {
      if (failures) {
        ++*failures;
      }
    };
    DeviceLogin::run(recorded, std::move(o));
    return settle();
  }
};

TEST_F(DeviceLoginTest, FirstLoginSetsNameIdAndAvatarOnceAndLaterLoginsSendNothing) {
  int next = 0;
  ASSERT_TRUE(runLogin({LoginStep::NameAndId, LoginStep::Avatar}, "new-device", &next));
  EXPECT_EQ(next, 1);
  std::string id = stores.obscured().getString(DeviceLogin::kPlayerReferralId);
  ASSERT_EQ(id.size(), 16u);
  const std::string name = DeviceLogin::displayNameFromId(id);
  EXPECT_EQ(stores.obscured().getString(DeviceLogin::kPlayerDisplayName), name);
  int avatar = stores.obscured().getInt(DeviceLogin::kUserAvatarNum);
  EXPECT_GE(avatar, 1);
  EXPECT_LE(avatar, 4);
  EXPECT_EQ(recorder.count("UpdateUserTitleDisplayName"), 1u);
  EXPECT_EQ(recorder.count("UpdateAvatarUrl"), 1u);

  // The backend holds what the device stored.
  auto player = server.server().store().playerById(id);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->display_name, name);
  EXPECT_EQ(player->avatar_url, std::to_string(avatar));

  ASSERT_TRUE(runLogin({LoginStep::Avatar, LoginStep::NameAndId}, "new-device", &next));
  EXPECT_EQ(next, 2);
  EXPECT_EQ(recorder.count("LoginWithAndroidDeviceID"), 2u);
  EXPECT_EQ(recorder.count("UpdateUserTitleDisplayName"), 1u);
  EXPECT_EQ(recorder.count("UpdateAvatarUrl"), 1u);
  EXPECT_EQ(stores.obscured().getInt(DeviceLogin::kUserAvatarNum), avatar);
}

TEST_F(DeviceLoginTest, OnlyTheRequestedStepsRun) {
  int next = 0;
  ASSERT_TRUE(runLogin({LoginStep::NameAndId}, "name-only", &next));
  // Chosen avatars run from 1 to 4, so 0 can only mean that none was stored.
  EXPECT_EQ(stores.obscured().getInt(DeviceLogin::kUserAvatarNum), 0);
  EXPECT_EQ(recorder.count("UpdateAvatarUrl"), 0u);
  EXPECT_FALSE(stores.obscured().getString(DeviceLogin::kPlayerReferralId).empty());
}

TEST_F(DeviceLoginTest, IdIsStoredEvenWhenTheNameIsRefused) {
  // Another player already holds the name this id derives to.
  int next = 0;
  ASSERT_TRUE(runLogin({}, "victim", &next));
  // The login without steps creates the account and reveals its id while its name is still unset,
  // so the squatter can take the derived name first.
  std::string id = recorded.playFabId();
  PlayFabClient other(http, &settings);
  // This client uses http directly, so the squatter's rename stays out of the recorder's count and
  // the final count of 1 belongs to the victim alone.
  loginDevice(other, "squatter");
  onlinetest::Outcome<UpdateUserTitleDisplayNameResult> squat;
  other.UpdateUserTitleDisplayName({DeviceLogin::displayNameFromId(id)}, squat.onOk(),
                                   squat.onFail());
  ASSERT_TRUE(wait(squat));
  ASSERT_TRUE(squat.ok);

  testsupport::LogCapture log;
  ASSERT_TRUE(runLogin({LoginStep::NameAndId}, "victim", &next));
  EXPECT_EQ(stores.obscured().getString(DeviceLogin::kPlayerReferralId), id);
  // The refused name is not kept on the device, although the id is.
  EXPECT_EQ(stores.obscured().getString(DeviceLogin::kPlayerDisplayName), "");
  EXPECT_TRUE(log.contains("NameNotAvailable"));
  // Not tried again by the next login.
  ASSERT_TRUE(runLogin({LoginStep::NameAndId}, "victim", &next));
  EXPECT_EQ(recorder.count("UpdateUserTitleDisplayName"), 1u);
}

TEST_F(DeviceLoginTest, FailedLoginRunsNoStep) {
  // The client holds a pointer to settings, so the new address applies to it even though it was
  // built earlier. Nothing is expected to listen on port 1, so the connection is refused quickly.
  settings.useServer("http://127.0.0.1:1");
  int next = 0;
  int failures = 0;
  ASSERT_TRUE(runLogin({LoginStep::NameAndId, LoginStep::Avatar}, "offline", &next, &failures));
  EXPECT_EQ(next, 0);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(stores.obscured().getInt(DeviceLogin::kUserAvatarNum), 0);
  EXPECT_EQ(stores.obscured().getString(DeviceLogin::kPlayerReferralId), "");
}

// A player who has not picked a name reads a Persian one: «بازیکن» and six
// Persian digits, the same for the same id, with no Latin letter or digit.
TEST(DeviceLoginNameTest, TheDefaultNameIsPersianWithAShortNumber) {
  const std::string prefix = "بازیکن ";
  std::set<std::string> names;
  for (const char* id : {"50DF92E291CCD4C3", "10931252888739651331", "ABCDEFGHIJK", "0", "CA443"}) {
    const std::string name = DeviceLogin::displayNameFromId(id);
    SCOPED_TRACE(std::string(id) + " -> " + name);
    ASSERT_EQ(name.rfind(prefix, 0), 0u);
    const std::u32string digits = quillo::text::toCodePoints(name.substr(prefix.size()));
    EXPECT_EQ(digits.size(), 6u);
    for (char32_t c : digits) {
      EXPECT_TRUE(c >= U'\u06F0' && c <= U'\u06F9');
    }
    EXPECT_EQ(DeviceLogin::displayNameFromId(id), name) << "stable";
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(DeviceLogin::displayNameFromId(""), "");
  EXPECT_EQ(DeviceLogin::shownName("پرنده آبی", "ABC"), "پرنده آبی");
  EXPECT_EQ(DeviceLogin::shownName("", "ABC"), DeviceLogin::displayNameFromId("ABC"));
  EXPECT_EQ(DeviceLogin::shownName("", ""), "بازیکن");
}

}  // namespace
