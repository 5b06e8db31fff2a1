#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quillo::devserver {

// An answer as the route logic builds it, before any HTTP front writes it out.
struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

}  // namespace quillo::devserver
