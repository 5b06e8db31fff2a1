#pragma once

#include <optional>
#include <string>

#include "engine/component.hpp"
#include "engine/inspector.hpp"
#include "platform/http_transport.hpp"

namespace quillo::online {

// The check for a newer app version: once per run of the game, it reads the
// version page and, when it names a later version than this build's, opens the
// update dialog. Any failure (no network, an error page, a garbled or older
// version) shows nothing. Lives on the persistent services, so it runs once.
class UpdateCheck : public engine::Component {
 public:
  static inline UpdateCheck* instance = nullptr;

  // Scene data: the version page's address (empty: the online settings' one)
  // and this build's version (empty: the build's own).
  std::string updateUrlCheck;
  std::string appVersion;

  ~UpdateCheck() override;

  // What the check found: nothing yet, or the version the server named.
  const std::optional<std::string>& remoteVersion() const { return remote_; }
  bool updateOffered() const { return offered_; }

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void answered(const platform::HttpResponse& response);

  platform::HttpRequestId request_ = 0;
  bool waiting_ = false;
  bool offered_ = false;
  std::optional<std::string> remote_;
  engine::Inspector::Token token_;
};

}  // namespace quillo::online
