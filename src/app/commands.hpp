#pragma once

#include <CLI/CLI.hpp>

namespace quillo::app {

// Adds the tool subcommands (`quillo data …`, `quillo wordstack …`, …) to the
// command line; each runs in its parse callback and never opens a window.
void addToolCommands(CLI::App& cli);

}  // namespace quillo::app
