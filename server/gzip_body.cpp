#include "gzip_body.hpp"

#include <cstdlib>
#include <string>

#include <zlib.h>

namespace quillo::devserver {

bool compressibleType(std::string_view type) {
  return type.starts_with("text/") || type.starts_with("application/json") ||
         type.starts_with("application/wasm") || type.starts_with("application/manifest+json") ||
         type.starts_with("application/javascript") || type.starts_with("image/svg+xml") ||
         type.starts_with("application/octet-stream");
}

bool acceptsGzip(std::string_view accept) {
  std::string_view rest = accept;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    while (!item.empty() && item.front() == ' ') {
      item.remove_prefix(1);
    }
    const auto semi = item.find(';');
    std::string_view name = item.substr(0, semi);
    while (!name.empty() && name.back() == ' ') {
      name.remove_suffix(1);
    }
    if (name == "gzip" || name == "*") {
      if (semi == std::string_view::npos) {
        return true;
      }
      const auto q = item.find("q=", semi);
      // q=0 refuses it.
      return q == std::string_view::npos ||
             std::strtod(std::string(item.substr(q + 2)).c_str(), nullptr) > 0.0;
    }
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  return false;
}

std::optional<std::string> gzipBody(std::string_view body) {
  z_stream z{};
  // 15 + 16: a gzip header rather than a bare zlib one; level 6 is zlib's own default.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  std::string out(deflateBound(&z, static_cast<uLong>(body.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const auto written = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) {
    return std::nullopt;
  }
  out.resize(written);
  return out;
}

}  // namespace quillo::devserver
