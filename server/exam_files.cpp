#include "exam_files.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <httplib.h>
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

void servePicture(const std::string& dir, const std::string& sub, const std::string& name,
                  httplib::Response& res) {
  auto bytes = readFile(std::filesystem::path(dir) / sub / (name + ".png"));
  if (!bytes) {
    res.status = 404;
    return;
  }
  res.set_content(*bytes, "image/png");
}

}  // namespace

void addExamRoutes(httplib::Server& http, std::string exam_dir,
                   std::function<std::string()> base_url) {
  if (exam_dir.empty() || !std::filesystem::is_directory(exam_dir)) {
    spdlog::warn("devserver: exam folder {} not found; /exam is not served (--exam-dir names it)",
                 exam_dir.empty() ? std::string("beside the program") : exam_dir);
    return;
  }
  const std::string dir = exam_dir;
  http.Get(R"(/exam/([a-z0-9_-]+)\.json)",
           [dir, base_url](const httplib::Request& req, httplib::Response& res) {
             auto text = readFile(std::filesystem::path(dir) / (req.matches[1].str() + ".json"));
             if (!text) {
               res.status = 404;
               return;
             }
             const std::string server = base_url();
             for (auto at = text->find("{server}"); at != std::string::npos;
                  at = text->find("{server}", at + server.size())) {
               text->replace(at, 8, server);
             }
             res.set_content(*text, "application/json");
           });
  http.Get(R"(/exam/(img|test)/([a-z0-9_-]+)\.png)",
           [dir](const httplib::Request& req, httplib::Response& res) {
             servePicture(dir, req.matches[1].str(), req.matches[2].str(), res);
           });
  http.Get(R"(/exam/slow/([a-z0-9_-]+)\.png)",
           [dir](const httplib::Request& req, httplib::Response& res) {
             int ms = 0;
             if (req.has_param("ms")) {
               ms = std::clamp(std::atoi(req.get_param_value("ms").c_str()), 0, 60000);
             }
             std::this_thread::sleep_for(std::chrono::milliseconds(ms));
             servePicture(dir, "img", req.matches[1].str(), res);
           });
  http.Get(R"(/exam/status/([1-5][0-9][0-9]))",
           [](const httplib::Request& req, httplib::Response& res) {
             res.status = std::stoi(req.matches[1].str());
             res.set_content("<html><body>error</body></html>", "text/html");
           });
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
