#include <memory>
#include <optional>

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/app_options.hpp"
#include "app/commands.hpp"
#include "app/game.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/web_storage.hpp"
#endif

namespace {

// Reads the command line into options; returns an exit code when the program
// is done already (help, a tool command, a bad option).
std::optional<int> parseCommandLine(int argc, char** argv, quillo::app::AppOptions& options) {
  CLI::App cli{"Quillo, a Persian word game"};
  cli.add_flag("--headless", options.headless,
               "Run without a window, driven by JSON-lines commands (see README)");
  cli.add_option("--data-dir", options.data_dir, "Folder of the player's data");
  cli.add_option("--script", options.script, "Headless: command file, or - for standard input");
  cli.add_option("--seed", options.seed, "Random seed (headless runs are repeatable)");
  cli.add_option("--server", options.server, "Backend base URL");
  cli.add_option("--assets", options.asset_dir, "Asset folder");
  cli.add_flag("--no-render", options.no_render, "Headless: do not draw frames (no screenshots)");
  quillo::app::addToolCommands(cli);
  cli.require_subcommand(0, 1);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (!cli.get_subcommands().empty()) {
    return 0;  // a tool command ran in its callback
  }
  return std::nullopt;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// In a browser the frame loop runs after main has given the page back: the
// game's objects stay where runGame made them, so nothing on main's own frame
// may be unwound below them. The options are static and main holds nothing
// that needs destroying.
int main(int argc, char** argv) {
  static quillo::app::AppOptions options;
  spdlog::set_default_logger(spdlog::stderr_color_mt("quillo"));
  spdlog::set_pattern("%H:%M:%S.%e %L %v");
  if (std::optional<int> done = parseCommandLine(argc, argv, options)) {
    return *done;
  }
  if (options.data_dir.empty()) {
    options.data_dir = platform::WebStorage::kDataDir;
  }
  return quillo::app::runGame(options);
}
#else
int main(int argc, char** argv) {
  // Logs go to stderr so the headless driver's answers own stdout.
  spdlog::set_default_logger(spdlog::stderr_color_mt("quillo"));
  spdlog::set_pattern("%H:%M:%S.%e %L %v");
  quillo::app::AppOptions options;
  if (std::optional<int> done = parseCommandLine(argc, argv, options)) {
    return *done;
  }
  return quillo::app::runGame(options);
}
#endif
