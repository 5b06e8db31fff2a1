#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillo::online {

// The ad networks' keys and ids, and how the desktop's test network behaves
// (the share of requests it fills, how long a load takes, the share of shows
// that fail, a video's length, whether a loaded ad counts as a precache one).
struct AdSettings {
  std::string appodeal_key;
  std::string tapligh_token;
  std::string tapligh_unit;
  std::string tapsell_key;
  std::vector<std::string> tapsell_zones;
  double fill_rate = 0.0;
  double load_delay_sec = 0.0;
  double show_fail_rate = 0.0;
  double video_sec = 0.0;
  bool precache = false;
};

// Where the game's backend and the maker's web pages live, and how long to wait
// for them. Values come from a config file and the command line, never from code:
// the shipped title id and addresses are configuration.
struct OnlineSettings {
  std::string title_id;
  // Backend base address; empty: the hosted service's address for the title id.
  std::string base_url;
  std::string probe_url;  // connectivity probe page
  std::string probe_marker = "quillo-online-ok";
  std::string time_url;     // plain-text time page: "date/hh:mm:ss"
  std::string version_url;  // version text file
  // The market: an app's page (the package id follows), the maker's page (the
  // maker's id follows), the other store's page (query key "id"), and the
  // game's and the maker's ids. Empty: the build's defaults.
  std::string store_page_url;
  std::string developer_page_url;
  std::string other_store_page_url;
  std::string package_id;
  std::string developer_id;
  AdSettings ads;
  double connect_timeout_sec = 5.0;
  double total_timeout_sec = 15.0;

  // Points the backend and every web page at one server (the dev server).
  void useServer(const std::string& server_url);
  // Returns the backend address for client calls, without a trailing slash.
  std::string apiBaseUrl() const;
};

// Reads settings from a JSON file; keys absent from the file keep the values of
// `base`. A missing file gives `base`; a malformed one is logged and gives `base`.
OnlineSettings loadOnlineSettings(const std::filesystem::path& file, OnlineSettings base = {});

// Installs the settings the game's online code uses from now on.
void configure(OnlineSettings settings);
// Returns the settings in force (mutable: the title id may be set at start-up).
OnlineSettings& settings();

// The app's start-up helper: reads the shipped settings (`shipped`, when
// given), then "<data_dir>/online.json" (or `config_file` when given) over
// them, then applies `--server URL`, then installs the result.
void configureFromCommandLine(const std::filesystem::path& data_dir,
                              const std::optional<std::filesystem::path>& config_file,
                              const std::optional<std::string>& server_url,
                              const std::optional<std::filesystem::path>& shipped = std::nullopt);

}  // namespace quillo::online
