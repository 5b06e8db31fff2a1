#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/inspector.hpp"
#include "framework/dialog.hpp"

namespace engine {
class Button;
class InputField;
class Node;
class Text;
}  // namespace engine

namespace quillo::online {
class PlayFabController;
}

namespace quillo::account {

// The player's e-mail account, opened from the settings: signing in (a new
// address becomes a new account), attaching this device's account to an
// e-mail, the account's statistics and the top list. It drives the one live
// account controller and tells the player how each request ended.
class AccountDialog : public Dialog {
 public:
  enum class Page { SignIn = 0, Attach = 1, Statistics = 2, Top = 3 };
  static constexpr int kPageCount = 4;
  static constexpr int kTopRows = 20;

  struct Form {
    engine::InputField* email = nullptr;
    engine::InputField* password = nullptr;
    engine::InputField* username = nullptr;
  };

  // Scene objects, set by the template.
  std::array<engine::Node*, kPageCount> pages{};
  std::array<engine::Button*, kPageCount> tabs{};
  // The bar under the open page's tab: a mark that needs no colour to read.
  std::array<engine::Node*, kPageCount> tabMarks{};
  Form signIn;
  Form attach;
  engine::Text* status = nullptr;
  engine::Text* messageText = nullptr;
  std::vector<engine::Text*> statNames;
  std::vector<engine::Text*> statValues;
  engine::Text* statsNote = nullptr;
  std::vector<engine::Node*> topRows;
  engine::Text* topNote = nullptr;

  void ShowPage(Page page);
  // The buttons.
  void OnSignIn();
  void OnAttach();
  void OnRefresh();
  void OnLogOut();

  Page page() const { return page_; }

  void awake() override;
  void start() override;
  void update() override;

 private:
  static online::PlayFabController* controller();
  bool send(const Form& form, bool attaching);
  void tell(const std::string& logical, bool error);
  void showAccount();
  void showStatistics();
  void showTop();
  void publish(nlohmann::json& state) const;

  Page page_ = Page::SignIn;
  std::uint64_t seen_outcome_ = 0;
  std::string message_;
  bool message_error_ = false;
  bool refresh_asked_ = false;
  bool was_signed_in_ = false;
  std::string shown_status_;
  engine::Inspector::Token token_;
};

// Registers the account dialog's template.
void RegisterAccountDialogTemplates();

}  // namespace quillo::account
