#include "web_root.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <spdlog/spdlog.h>

namespace quillo::devserver {

namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    const int hi = hexDigitValue(text[i + 1]);
    const int lo = hexDigitValue(text[i + 2]);
    if (hi < 0 || lo < 0) {
      return std::nullopt;
    }
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

HttpAnswer plainAnswer(int status, std::string text) {
  HttpAnswer a;
  a.status = status;
  a.content_type = "text/plain; charset=utf-8";
  a.body = std::move(text);
  return a;
}

}  // namespace

WebRoot::WebRoot(std::filesystem::path dir, bool cross_origin_isolation)
    : dir_(std::move(dir)), isolation_(cross_origin_isolation) {
  std::error_code ec;
  usable_ = std::filesystem::is_directory(dir_, ec);
  if (!usable_) {
    spdlog::error("devserver: web root {} is not a folder", dir_.string());
  } else if (!std::filesystem::exists(dir_ / "index.html", ec)) {
    spdlog::warn("devserver: web root {} has no index.html", dir_.string());
  }
}

std::string_view WebRoot::contentType(std::string_view file_name) {
  struct Type {
    std::string_view ext;
    std::string_view type;
  };
  static constexpr std::array<Type, 24> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".webmanifest", "application/manifest+json"},
      {".json", "application/json"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".map", "application/json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
      {".data", "application/octet-stream"},
  }};
  for (const Type& t : kTypes) {
    if (file_name.size() > t.ext.size() && file_name.ends_with(t.ext)) {
      return t.type;
    }
  }
  return "application/octet-stream";
}

std::optional<std::filesystem::path> WebRoot::relativeFile(std::string_view path) {
  if (!path.starts_with('/')) {
    return std::nullopt;
  }
  auto decoded = percentDecoded(path);
  if (!decoded) {
    return std::nullopt;
  }
  std::filesystem::path rel;
  std::string_view rest = std::string_view(*decoded).substr(1);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view seg = rest.substr(0, slash);
    if (seg == "." || seg == ".." || seg.find('\\') != std::string_view::npos ||
        seg.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    if (!seg.empty()) {
      rel /= std::string(seg);
    }
    if (slash == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  if (rel.empty() || decoded->ends_with('/')) {
    rel /= "index.html";
  }
  return rel;
}

HttpAnswer WebRoot::serve(std::string_view path, std::string_view if_none_match) const {
  auto rel = relativeFile(path);
  if (!rel) {
    return plainAnswer(400, "bad path\n");
  }
  std::filesystem::path file = dir_ / *rel;
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    // Without the slash the page's relative addresses would miss its folder.
    HttpAnswer a = plainAnswer(301, "moved\n");
    a.headers.emplace_back("Location", std::string(path) + "/");
    return a;
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    return plainAnswer(404, "not found\n");
  }
  const auto mtime = std::filesystem::last_write_time(file, ec);
  char etag[64];
  std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(mtime.time_since_epoch().count()));

  HttpAnswer a;
  a.headers.emplace_back("Cache-Control", "no-cache");
  a.headers.emplace_back("ETag", etag);
  a.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (isolation_) {
    a.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    a.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
  }
  if (!if_none_match.empty() && if_none_match.find(etag) != std::string_view::npos) {
    a.status = 304;
    return a;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  if (!in || !(bytes << in.rdbuf())) {
    spdlog::warn("devserver: cannot read {}", file.string());
    return plainAnswer(404, "not found\n");
  }
  a.content_type = std::string(contentType(file.filename().string()));
  a.body = std::move(bytes).str();
  return a;
}

}  // namespace quillo::devserver
