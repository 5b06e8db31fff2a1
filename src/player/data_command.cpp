/*
 * Builds the `data` command and carries out its four actions on a profile folder. The options are
 * bound to a shared State, and the chosen action's callback works out the folder and calls its run
 * function. Show, export and import work through OpenStores, which locks the folder and swaps in
 * its settings, while reset takes the lock alone. Errors go through fail(), whose exception
 * carries exit code 1 to whoever parses the command line.
 */
#include "player/data_command.hpp"

#include <iostream>
#include <memory>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.hpp"
#include "platform/data_paths.hpp"
#include "platform/instance_lock.hpp"
#include "platform/settings.hpp"
#include "player/coin_limits.hpp"
#include "player/game_backup_data_controller.hpp"
#include "player/game_data.hpp"
#include "player/game_data_controller.hpp"
#include "player/profile_transfer.hpp"

namespace quillo {
namespace {

using Json = nlohmann::ordered_json;
using Backup = GameBackUpDataController;

struct Streams {
  std::ostream& out;
  std::ostream& err;
};

// Throwing instead of exiting lets the destructors run, so an OpenStores on the stack closes its
// stores, restores the earlier settings and lets go of the folder.
[[noreturn]] void fail(const Streams& s, const std::string& message) {
  s.err << "quillo data: " << message << "\n";
  throw CLI::RuntimeError(1);
}

// Either file alone counts as a profile. The error_code overloads don't throw, so a folder that
// can't be examined counts as having none.
bool hasProfile(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::exists(dir / platform::Settings::kDatabaseFile, ec) ||
         std::filesystem::exists(dir / GameDataController::kSaveFileName, ec);
}

// Installs the profile's stores for the life of the object; committed and
// closed at the end.
// A running game would overwrite whatever a command writes, and the other way round.
platform::InstanceLock holdFolder(const std::filesystem::path& dir, const Streams& s) {
  auto lock = platform::InstanceLock::acquire(dir);
  if (const auto* why = std::get_if<std::string>(&lock)) {
    fail(s, *why + "; close the game first");
  }
  return std::move(std::get<platform::InstanceLock>(lock));
}

class OpenStores {
 public:
  OpenStores(const std::filesystem::path& dir, const Streams& s) {
    lock_.emplace(holdFolder(dir, s));
    auto settings = platform::Settings::openFolder(dir);
    // A failure here throws from the constructor, so the destructor doesn't run; the installed
    // settings are still untouched, and the lock_ member releases the folder.
    if (!settings) {
      fail(s, "cannot open the settings in " + dir.string());
    }
    previous_ = platform::Settings::uninstall();
    platform::Settings::install(std::move(settings));
  }
  ~OpenStores() {
    // The stores close (committing) before the hold on the folder goes.
    platform::Settings::uninstall();
    if (previous_) {
      platform::Settings::install(std::move(previous_));
    }
  }
  OpenStores(const OpenStores&) = delete;
  OpenStores& operator=(const OpenStores&) = delete;

 private:
  // Members are destroyed after the destructor's body, so the lock outlasts the closing of the
  // stores there.
  std::optional<platform::InstanceLock> lock_;
  std::unique_ptr<platform::Settings> previous_;
};

void runShow(const std::filesystem::path& dir, const Streams& s) {
  if (!hasProfile(dir)) {
    fail(s, "no profile in " + dir.string());
  }
  OpenStores stores(dir, s);
  Json doc = profileDocument(dir);
  doc.erase("format");
  doc.erase("version");
  Json shown;
  shown["data_dir"] = dir.string();
  // Merging into an ordered object keeps data_dir as the first key printed.
  shown.update(doc);
  // Text that is not valid UTF-8 is printed with replacement characters; the default handler would
  // throw.
  s.out << shown.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

void runExport(const std::filesystem::path& dir, const std::string& file, const Streams& s) {
  if (!hasProfile(dir)) {
    fail(s, "no profile in " + dir.string());
  }
  std::string text;
  {
    // The inner block closes the stores and frees the folder before the file is written.
    OpenStores stores(dir, s);
    const Json doc = profileDocument(dir);
    if (doc["record"].is_null()) {
      fail(s, "the profile in " + dir.string() + " holds no player record");
    }
    text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  }
  if (auto error =
          platform::AtomicFile::write(file, text, platform::AtomicFile::Mode::PlayerData)) {
    fail(s, "cannot write " + file + ": " + *error);
  }
  s.out << "exported " << dir.string() << " to " << file << "\n";
}

void runImport(const std::filesystem::path& dir, const std::string& file, const Streams& s) {
  const auto text = platform::AtomicFile::read(file);
  if (!text) {
    fail(s, "cannot read " + file);
  }
  std::string why;
  // The check comes before the folder is created or locked, so refusing a file creates no folder.
  const auto plan = checkProfileImport(*text, why);
  if (!plan) {
    fail(s, "refusing " + file + ": " + why + "; the profile was not changed");
  }
  if (!platform::DataPaths::ensureDir(dir)) {
    fail(s, "cannot create " + dir.string());
  }
  OpenStores stores(dir, s);
  if (auto error = applyProfileImport(*plan, dir)) {
    fail(s, *error);
  }
  s.out << "imported " << file << " into " << dir.string() << "\n";
}

void runReset(const std::filesystem::path& dir, bool yes, const Streams& s) {
  const std::vector<std::string> names = {
      GameDataController::kSaveFileName,
      std::string(GameDataController::kSaveFileName) + ".unreadable",
      platform::Settings::kDatabaseFile,
      std::string(platform::Settings::kDatabaseFile) + "-wal",
      std::string(platform::Settings::kDatabaseFile) + "-shm",
      platform::Settings::kKeyFile,
  };
  if (!yes) {
    s.err << "quillo data: reset removes the player record and every setting of " << dir.string()
          << " (the device id and stored secrets stay); run again with --yes to do it\n";
    throw CLI::RuntimeError(1);
  }
  // Only the lock is taken: opening the settings would hold open the very database that is about
  // to be removed.
  const platform::InstanceLock lock = holdFolder(dir, s);
  int removed = 0;
  for (const auto& name : names) {
    std::error_code ec;
    // A file that doesn't exist gives false with no error and is passed over, uncounted. A real
    // error stops the loop, with the files before it already gone.
    if (std::filesystem::remove(dir / name, ec)) {
      ++removed;
    } else if (ec) {
      fail(s, "cannot remove " + (dir / name).string() + ": " + ec.message());
    }
  }
  s.out << "reset " << dir.string() << " (" << removed << " files removed)\n";
}

}  // namespace

void addDataCommand(CLI::App& root) {
  addDataCommand(root, std::cout, std::cerr);
}

void addDataCommand(CLI::App& root, std::ostream& out, std::ostream& err) {
  struct State {
    std::string data_dir;
    std::string file;
    bool yes = false;
  };
  // The callbacks run when the command line is parsed, after this function has returned. Their
  // shared copies keep State alive, and the options write into it by reference.
  auto state = std::make_shared<State>();
  // Streams holds references, so both streams have to outlive the parsing.
  auto streams = std::make_shared<Streams>(Streams{out, err});
  CLI::App* data =
      root.add_subcommand("data", "Show, reset, export or import the player's profile");
  data->add_option("--data-dir", state->data_dir,
                   "Profile folder (default: the game's data folder)");
  data->require_subcommand(1);
  // `data show --data-dir D` as well as `data --data-dir D show`.
  data->fallthrough();

  // The folder: this command's --data-dir, else the main program's, else the default.
  auto folder = [state, &root]() -> std::filesystem::path {
    if (!state->data_dir.empty()) {
      return state->data_dir;
    }
    // The lookup gives null when the main program declares no such option, and count() tells a
    // given option from a declared one.
    if (const CLI::Option* opt = root.get_option_no_throw("--data-dir");
        opt != nullptr && opt->count() > 0 && !opt->results().empty()) {
      return opt->results().front();
    }
    return platform::DataPaths::dataDir();
  };

  data->add_subcommand("show", "Print the player record and the settings as JSON")
      ->callback([folder, streams] { runShow(folder(), *streams); });
  CLI::App* reset = data->add_subcommand("reset", "Remove the player record and the settings");
  reset->add_flag("--yes", state->yes, "Really remove them");
  reset->callback([folder, state, streams] { runReset(folder(), state->yes, *streams); });
  CLI::App* exp = data->add_subcommand("export", "Write the profile to a JSON file");
  exp->add_option("FILE", state->file, "File to write")->required();
  exp->callback([folder, state, streams] { runExport(folder(), state->file, *streams); });
  CLI::App* imp = data->add_subcommand("import", "Replace the profile with an exported file");
  imp->add_option("FILE", state->file, "File to read")->required();
  imp->callback([folder, state, streams] { runImport(folder(), state->file, *streams); });
}

}  // namespace quillo
