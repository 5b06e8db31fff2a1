/*
 * Attaches the word-stack, data and notification tools to one parser, with the word-stack tool's
 * asset folder resolved from an empty argument before any parsing happens.
 */
#include "app/commands.hpp"

#include "app/app_options.hpp"
#include "levelmap/notification_controller.hpp"
#include "player/data_command.hpp"
#include "wordstack/board_command.hpp"

namespace quillo::app {

void addToolCommands(CLI::App& cli) {
  wordstack::WordstackCommandOptions wordstack_options;
  wordstack_options.asset_dir = resolveAssetDir({});
  wordstack::addWordstackCommand(cli, wordstack_options);
  addDataCommand(cli);
  addNotificationsCommand(cli);
}

}  // namespace quillo::app
