#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame_band.hpp"
#include "engine/inspector.hpp"
#include "framework/dialog.hpp"

namespace engine {
class InputField;
class Node;
class Text;
}  // namespace engine

namespace quillo::online {

// The band of the screen an invitation carries: from `height` of the screen's
// height above its bottom edge, `width` of the height tall (both fractions),
// turned into a band from the top. The engine clamps it to the frame.
engine::FrameBand InviteBand(float height, float width);

// The invitation dialog: the player's code and a share button that captures
// the top of the screen and shares it with a message carrying the code.
class InviteFriends : public Dialog {
 public:
  static inline InviteFriends* instance = nullptr;

  // Scene data.
  float height = 0.52f;
  float width = 0.48f;
  std::string subject = "کوئیلو، بازی واژه‌های فارسی";
  std::string message = "با من کوئیلو بازی کن! کد دعوت من:";
  // Hidden while the screen is captured: the dialog's panel and its shade.
  engine::Node* rootPanel = nullptr;
  engine::Node* shade = nullptr;
  // Switched on for the capture when they are off, and off again after.
  std::vector<engine::Node*> showWhileCapturing;
  engine::Text* codeText = nullptr;
  engine::Text* statusText = nullptr;
  // Where the player types the code of the friend who invited them.
  engine::InputField* friendCode = nullptr;

  InviteFriends();
  ~InviteFriends() override;

  // The message shared: the message, a space and the code as it is now.
  std::string ShareMessage() const;
  // The share button: captures and shares once; taps while it runs are ignored.
  void OnInviteClick();
  bool sharing() const { return sharing_; }
  // Sends the friend's code to the backend, which counts the friend's invitation once.
  void OnRedeemClick();

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void finish(bool captured, const std::string& tmp, const std::string& file,
              const std::vector<engine::Node*>& switched_on);

  void tell(const std::string& logical);

  bool sharing_ = false;
  bool redeeming_ = false;
  std::string redeem_result_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::Inspector::Token token_;
  struct LastShare {
    std::string file, text;
    bool ok = false, copied = false, folder_opened = false;
  };
  std::optional<LastShare> last_;
};

// Registers the templates of the online layer's dialogs (the invitation).
void RegisterOnlineDialogTemplates();

}  // namespace quillo::online
