#pragma once

#include <iosfwd>

#include <CLI/CLI.hpp>

namespace quillo {

// Adds `data show|reset|export FILE|import FILE` (with `--data-dir`) to the
// command line, so a player or tester can look into a profile, back it up,
// restore it or start over. Import checks the whole file first and refuses a
// bad one without touching the profile.
void addDataCommand(CLI::App& root);
// Same, writing to the given streams (tests).
void addDataCommand(CLI::App& root, std::ostream& out, std::ostream& err);

}  // namespace quillo
