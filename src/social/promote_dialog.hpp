#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/inspector.hpp"
#include "framework/dialog.hpp"

namespace engine {
class InputField;
class Node;
class Text;
class Toggle;
}  // namespace engine

namespace quillo::social {

// The player's profile: level, the nickname the word-stack score earns, the
// overall points, the display name and one of four avatars. Saving sends the
// name (when it changed) and then the avatar; both are stored only once the
// backend took them. A name the backend refuses gets its own message; a lost
// connection gets the no-internet dialog.
class PromoteDialog : public Dialog {
 public:
  engine::Text* userLevel = nullptr;
  engine::Text* userNickname = nullptr;
  engine::Text* totalPoint = nullptr;
  engine::Text* showTxt = nullptr;
  engine::Text* statusText = nullptr;
  engine::InputField* userInputFiled = nullptr;
  engine::Node* loadingPanel = nullptr;
  std::array<engine::Toggle*, 4> avatarToggles{};

  PromoteDialog();
  ~PromoteDialog() override;

  // Raised once the backend took a save: the stored name and avatar, so that
  // the lines already on screen show them without a reload.
  static inline Event<const std::string&, int> onProfileSaved;

  // A toggle turned on picks its avatar; turning one off does nothing.
  void ChangeToggle(int avatar, bool on);
  void UpdatePlayerDisplayName();
  void CloseClick();

  void awake() override;
  void start() override;

  int avatarNumber() const { return avatar_; }
  bool saving() const { return saving_; }

 private:
  void refresh();
  void sendAvatar();
  void finishSave(bool ok);
  void tell(const std::string& logical);

  int avatar_ = 1;
  int level_ = 1;
  int promotion_ = 1;
  std::int32_t points_ = 0;
  bool saving_ = false;
  std::string status_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::Inspector::Token token_;
};

std::unique_ptr<engine::Node> makePromoteDialog();
// "Saved", shown after a good save.
std::unique_ptr<engine::Node> makeDataSavedDialog();

}  // namespace quillo::social
