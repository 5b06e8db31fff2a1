// The dev server's HTTP layer as a client reaches it: any bytes written to its
// socket go through cpp-httplib's request parsing, the routes and the backend.
// The server must answer or close, and keep serving the next connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dev_server.hpp"
#include "temp_folder.hpp"

namespace {

quillo::devserver::DevServer& server() {
  static quillo::devserver::DevServer* s = [] {
    quillo::devserver::DevServerOptions options;
    options.db_path = (fuzzFolder() / "devserver.db").string();
    options.threads = 4;
    options.backend.password_iterations = 1000;
    auto* made = new quillo::devserver::DevServer(options);
    if (!made->start()) {
      std::abort();
    }
    return made;
  }();
  return *s;
}

// Sends the bytes and reads whatever comes back until the server closes or a
// short quiet spell passes.
void exchange(int port, const std::uint8_t* data, std::size_t size) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    return;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    std::size_t sent = 0;
    while (sent < size) {
      const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
      if (n <= 0) {
        break;
      }
      sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0 && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  exchange(server().port(), data, size);
  return 0;
}
