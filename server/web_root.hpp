#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "http_answer.hpp"

namespace quillo::devserver {

// The built web game, served from a folder beside the API on one origin.
//   /            index.html
//   /dir/        dir/index.html
//   /a/b.wasm    the file, with the type a browser insists on (application/wasm
//                for streaming compilation, application/manifest+json, ...)
// Every answer says "no-cache" with an ETag: the browser revalidates and gets a
// 304, so a rebuilt game or service worker is seen at the next load.
// With cross-origin isolation on, answers carry the COOP/COEP pair a threaded
// build (SharedArrayBuffer) needs.
class WebRoot {
 public:
  WebRoot(std::filesystem::path dir, bool cross_origin_isolation);

  // False with a log line when the folder is missing.
  bool usable() const { return usable_; }

  // The answer to GET or HEAD of `path` (already split from its query);
  // `if_none_match` is the request's header of that name.
  HttpAnswer serve(std::string_view path, std::string_view if_none_match) const;

  // "text/html; charset=utf-8", "application/wasm", ... for a file name.
  static std::string_view contentType(std::string_view file_name);
  // The path's file under the root; nullopt for anything that could leave it
  // (dot segments, backslashes, NUL, bad escapes).
  static std::optional<std::filesystem::path> relativeFile(std::string_view path);

 private:
  std::filesystem::path dir_;
  bool isolation_ = false;
  bool usable_ = false;
};

}  // namespace quillo::devserver
