#include "online/online_settings.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace quillo::online {

namespace {

OnlineSettings& current() {
  static OnlineSettings s;
  return s;
}

std::string trimSlash(std::string url) {
  // Removes every trailing slash, so the paths added later, which begin with one, do not double
  // it.
  while (!url.empty() && url.back() == '/') {
    url.pop_back();
  }
  return url;
}

}  // namespace

// Replaces the backend, probe, time and version addresses together; the title id, store pages and
// ad settings stay as they are.
void OnlineSettings::useServer(const std::string& server_url) {
  std::string base = trimSlash(server_url);
  base_url = base;
  probe_url = base + "/net/status";
  time_url = base + "/time";
  version_url = base + "/version.txt";
}

// An explicit base address wins over the title id. An empty result means no backend is set, and
// callers have to check for it before building an address.
std::string OnlineSettings::apiBaseUrl() const {
  if (!base_url.empty()) {
    return trimSlash(base_url);
  }
  if (title_id.empty()) {
    return {};
  }
  return "https://" + title_id + ".playfabapi.com";
}

OnlineSettings loadOnlineSettings(const std::filesystem::path& file, OnlineSettings base) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return base;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    spdlog::error("online: settings file {} is not a JSON object; using defaults", file.string());
    return base;
  }
  auto text_of = [&](const char* key, std::string& out) {
    if (auto it = j.find(key); it != j.end()) {
      if (it->is_string()) {
        out = it->get<std::string>();
      } else {
        spdlog::warn("online: setting {} in {} must be a text; ignored", key, file.string());
      }
    }
  };
  auto seconds_of = [&](const char* key, double& out) {
    if (auto it = j.find(key); it != j.end()) {
      if (it->is_number() && it->get<double>() > 0.0 && it->get<double>() <= 600.0) {
        out = it->get<double>();
      } else {
        spdlog::warn("online: setting {} in {} must be seconds in (0, 600]; ignored", key,
                     file.string());
      }
    }
  };
  std::string server;
  text_of("server", server);
  if (!server.empty()) {
    base.useServer(server);
  }
  text_of("title_id", base.title_id);
  text_of("base_url", base.base_url);
  text_of("probe_url", base.probe_url);
  text_of("probe_marker", base.probe_marker);
  text_of("time_url", base.time_url);
  text_of("version_url", base.version_url);
  text_of("store_page_url", base.store_page_url);
  text_of("developer_page_url", base.developer_page_url);
  text_of("other_store_page_url", base.other_store_page_url);
  text_of("package_id", base.package_id);
  text_of("developer_id", base.developer_id);
  if (auto ads = j.find("ads"); ads != j.end()) {
    if (!ads->is_object()) {
      spdlog::warn("online: setting ads in {} must be an object; ignored", file.string());
    } else {
      AdSettings& a = base.ads;
      auto ad_text = [&](const char* key, std::string& out) {
        if (auto it = ads->find(key); it != ads->end()) {
          if (it->is_string()) {
            out = it->get<std::string>();
          } else {
            spdlog::warn("online: ad setting {} must be a text; ignored", key);
          }
        }
      };
      auto number = [&](const char* key, double& out, double lo, double hi) {
        if (auto it = ads->find(key); it != ads->end()) {
          if (it->is_number() && it->get<double>() >= lo && it->get<double>() <= hi) {
            out = it->get<double>();
          } else {
            spdlog::warn("online: ad setting {} must be a number in [{}, {}]; ignored", key, lo,
                         hi);
          }
        }
      };
      ad_text("appodeal_key", a.appodeal_key);
      ad_text("tapligh_token", a.tapligh_token);
      ad_text("tapligh_unit", a.tapligh_unit);
      ad_text("tapsell_key", a.tapsell_key);
      if (auto it = ads->find("tapsell_zones"); it != ads->end() && it->is_array()) {
        a.tapsell_zones.clear();
        for (const auto& z : *it) {
          if (z.is_string()) {
            a.tapsell_zones.push_back(z.get<std::string>());
          }
        }
      }
      number("fill_rate", a.fill_rate, 0.0, 1.0);
      number("load_delay_sec", a.load_delay_sec, 0.0, 60.0);
      number("show_fail_rate", a.show_fail_rate, 0.0, 1.0);
      number("video_sec", a.video_sec, 0.0, 120.0);
      if (auto it = ads->find("precache"); it != ads->end() && it->is_boolean()) {
        a.precache = it->get<bool>();
      }
    }
  }
  seconds_of("connect_timeout_sec", base.connect_timeout_sec);
  seconds_of("total_timeout_sec", base.total_timeout_sec);
  return base;
}

void configure(OnlineSettings settings) {
  current() = std::move(settings);
}

// configure() assigns into this same object, so a reference kept by a caller sees the new values
// after a later configure().
OnlineSettings& settings() {
  return current();
}

void configureFromCommandLine(const std::filesystem::path& data_dir,
                              const std::optional<std::filesystem::path>& config_file,
                              const std::optional<std::string>& server_url,
                              const std::optional<std::filesystem::path>& shipped) {
  // A config file given by the caller replaces the one in the data directory; the two are not
  // merged.
  std::filesystem::path file = config_file ? *config_file : data_dir / "online.json";
  if (config_file && !std::filesystem::exists(*config_file)) {
    spdlog::warn("online: settings file {} not found; using defaults", config_file->string());
  }
  OnlineSettings s = shipped ? loadOnlineSettings(*shipped) : OnlineSettings{};
  s = loadOnlineSettings(file, std::move(s));
  // Applied last, so it also overrides the probe, time and version addresses set in either file.
  if (server_url && !server_url->empty()) {
    s.useServer(*server_url);
  }
  // Only a warning: the settings are installed all the same, and backend calls then fail one by
  // one through their failure callbacks.
  if (s.apiBaseUrl().empty()) {
    spdlog::warn("online: no backend configured (set title_id in {} or pass --server)",
                 file.string());
  }
  configure(std::move(s));
}

}  // namespace quillo::online
