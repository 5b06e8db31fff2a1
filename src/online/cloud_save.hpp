#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/component.hpp"
#include "engine/inspector.hpp"
#include "online/cloud_save_format.hpp"
#include "online/playfab_client.hpp"

namespace quillo::online {

// Keeps the player's progress on the backend while they are signed in to an
// e-mail account: the exported profile goes up after a finished level (at
// most once a minute) and on leaving the game; a failed upload stays pending
// (in the settings, so across runs too) and is tried again later. At sign-in
// it compares save numbers: when the server holds a save this device has not
// seen, the player is asked (in a Yes/No dialog) whether to take it; nothing
// is replaced without that answer, and an upload never goes over a newer save.
// A restore goes through the profile import, as `quillo data import` does.
// A copy this device cannot take (unreadable, a damaged digest, a newer
// format, values out of range) is never replaced without the player's yes:
// nothing goes up until they agree, and the log says what was refused.
class CloudSave {
 public:
  static constexpr double kMinUploadGapSec = 60.0;
  // Coins of a finished level land over a few seconds; the upload waits for them.
  static constexpr double kSettleSec = 3.0;
  static constexpr const char* kAccountKey = "CloudSaveAccount";
  static constexpr const char* kNumberKey = "CloudSaveNumber";
  static constexpr const char* kPendingKey = "CloudSavePending";

  CloudSave(PlayFabClient& client, std::filesystem::path data_dir);
  ~CloudSave();
  CloudSave(const CloudSave&) = delete;
  CloudSave& operator=(const CloudSave&) = delete;

  // Runs once a frame with the engine's unscaled time.
  void update(double now_sec);
  // Leaving the game: uploads what is pending at once; `pump` runs the
  // transport until the upload has an answer or its time is up.
  void leave(const std::function<bool()>& pump);
  // The player's answer to the restore question.
  void answerRestore(bool restore);
  // The player's answer to whether this device's progress replaces a copy
  // this device refused.
  void answerReplace(bool replace);
  // What the headless driver reports as state["cloud"].
  nlohmann::json state() const;
  bool busy() const { return phase_ == Phase::Checking || phase_ == Phase::Uploading; }
  // True while nothing goes up because the server's copy was refused.
  bool holding() const { return phase_ == Phase::Refused || phase_ == Phase::Held; }

 private:
  // Refused: asking whether to replace a copy this device cannot take; Held:
  // the player said no, so nothing goes up for this account in this run.
  enum class Phase { SignedOut, Checking, Asking, Ready, Uploading, Refused, Held };

  std::string signedInAccount() const;
  void startCheck(bool then_upload);
  void onServerData(const GetUserDataResult& result, bool then_upload);
  void offerRestore(CloudSaveFormat::Copy copy);
  void showQuestion();
  void refuseServerCopy(std::uint64_t number, const std::string& why, std::string header);
  void showReplaceQuestion();
  void restore(const CloudSaveFormat::Copy& copy);
  void upload();
  void markSynced(std::uint64_t number, bool pending);
  void setPending(bool pending);
  std::uint64_t syncedNumber() const;
  CloudSaveFormat::Summary localSummary() const;

  PlayFabClient& client_;
  std::filesystem::path data_dir_;
  Phase phase_ = Phase::SignedOut;
  std::string account_;  // the account checked in this run
  double now_ = 0.0;
  double next_check_at_ = 0.0;
  double next_upload_at_ = 0.0;
  std::optional<double> last_upload_at_;
  std::uint64_t seen_completions_ = 0;
  std::uint64_t server_number_ = 0;
  std::uint64_t uploads_ = 0;
  std::uint64_t restores_ = 0;
  std::uint64_t changes_ = 0;  // pending marks; an upload clears only the ones it carried
  std::string last_result_ = "none";
  std::optional<CloudSaveFormat::Copy> offered_;
  std::uint64_t refused_number_ = 0;
  std::string refused_why_;
  std::string refused_header_;  // the refused copy's header as the server holds it
  std::string replace_agreed_;  // the header of the copy the player let this device replace
  bool question_shown_ = false;
  bool force_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The cloud save as a persistent component over the account's client, with
// its state for the headless driver.
class CloudSaveComponent final : public engine::Component {
 public:
  explicit CloudSaveComponent(std::filesystem::path data_dir);
  void update() override;
  CloudSave& logic() { return *logic_; }

 private:
  std::unique_ptr<CloudSave> logic_;
  engine::Inspector::Token state_;
};

}  // namespace quillo::online
