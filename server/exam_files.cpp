#include "exam_files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <spdlog/spdlog.h>

namespace quillo::devserver {
namespace {

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Lower-case letters, digits, "-" and "_": no name can leave the folder.
bool plainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// The name in "<name><ext>", when plain.
std::optional<std::string> nameWith(std::string_view file, std::string_view ext) {
  if (!file.ends_with(ext)) {
    return std::nullopt;
  }
  file.remove_suffix(ext.size());
  if (!plainName(file)) {
    return std::nullopt;
  }
  return std::string(file);
}

HttpAnswer examNotFound() {
  return HttpAnswer{404, "text/plain; charset=utf-8", "not found\n", {}, 0, {}};
}

HttpAnswer picture(const std::string& dir, const std::string& sub, const std::string& name) {
  auto bytes = readFile(std::filesystem::path(dir) / sub / (name + ".png"));
  if (!bytes) {
    return examNotFound();
  }
  return HttpAnswer{200, "image/png", std::move(*bytes), {}, 0, {}};
}

}  // namespace

bool examFolderUsable(const std::string& exam_dir) {
  if (exam_dir.empty() || !std::filesystem::is_directory(exam_dir)) {
    spdlog::warn("devserver: exam folder {} not found; /exam is not served (--exam-dir names it)",
                 exam_dir.empty() ? std::string("beside the program") : exam_dir);
    return false;
  }
  return true;
}

std::optional<HttpAnswer> examAnswer(const std::string& dir, const HttpRequest& req,
                                     const std::string& base_url) {
  std::string_view path = req.path;
  if (!path.starts_with("/exam/")) {
    return std::nullopt;
  }
  if (req.method != "GET" && req.method != "HEAD") {
    return examNotFound();
  }
  path.remove_prefix(6);
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) {
    auto name = nameWith(path, ".json");
    if (!name) {
      return examNotFound();
    }
    auto text = readFile(std::filesystem::path(dir) / (*name + ".json"));
    if (!text) {
      return examNotFound();
    }
    for (auto at = text->find("{server}"); at != std::string::npos;
         at = text->find("{server}", at + base_url.size())) {
      text->replace(at, 8, base_url);
    }
    return HttpAnswer{200, "application/json", std::move(*text), {}, 0, {}};
  }
  const std::string_view folder = path.substr(0, slash);
  const std::string_view file = path.substr(slash + 1);
  if (folder == "status") {
    const bool code =
        file.size() == 3 && file[0] >= '1' && file[0] <= '5' &&
        std::all_of(file.begin(), file.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!code) {
      return examNotFound();
    }
    return HttpAnswer{
        std::stoi(std::string(file)), "text/html", "<html><body>error</body></html>", {}, 0, {}};
  }
  auto name = nameWith(file, ".png");
  if (!name) {
    return examNotFound();
  }
  if (folder == "img" || folder == "test") {
    return picture(dir, std::string(folder), *name);
  }
  if (folder == "slow") {
    // The front holds the answer; no worker waits on it.
    HttpAnswer a = picture(dir, "img", *name);
    a.delay_ms = std::clamp(std::atoi(req.param("ms").c_str()), 0, 60000);
    return a;
  }
  return examNotFound();
}

std::string defaultExamDir() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    return {};
  }
  const auto dir = program.parent_path();
  for (const auto& candidate : {dir / "exam", dir / ".." / "share" / "quillo-devserver" / "exam"}) {
    if (std::filesystem::is_directory(candidate, ec)) {
      return std::filesystem::weakly_canonical(candidate, ec).string();
    }
  }
  return {};
}

}  // namespace quillo::devserver
