/*
 * Sets up logging, reads the command line and then either stops, because a tool subcommand has
 * done its work during parsing, or starts the game with the collected options.
 */
#include <memory>

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/app_options.hpp"
#include "app/commands.hpp"
#include "app/game.hpp"

int main(int argc, char** argv) {
  // Logs go to stderr so the headless driver's answers own stdout.
  spdlog::set_default_logger(spdlog::stderr_color_mt("quillo"));
  spdlog::set_pattern("%H:%M:%S.%e %L %v");

  quillo::app::AppOptions options;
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
  // At most one tool per run; with none, the game starts.
  cli.require_subcommand(0, 1);
  // On --help or a parse error the macro returns from main with CLI11's exit code, so the code
  // below sees only a successful parse.
  CLI11_PARSE(cli, argc, argv);
  if (!cli.get_subcommands().empty()) {
    return 0;  // a tool command ran in its callback
  }
  return quillo::app::runGame(options);
}
