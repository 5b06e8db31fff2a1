#pragma once

#include <filesystem>
#include <iostream>
#include <ostream>

#include <CLI/CLI.hpp>

namespace quillo::wordstack {

struct WordstackCommandOptions {
  // Where the JSON and the picture go, and where errors go.
  std::ostream* out = &std::cout;
  std::ostream* err = &std::cerr;
  // The asset root for --level; empty means $QUILLO_ASSET_DIR, else "assets".
  std::filesystem::path asset_dir;
};

// Adds `wordstack board [--seed N] [--rows R] [--cols C] (WORD... | --level PACK/N)`,
// a level designer's tool that prints a generated board as one JSON line and as
// a text picture. A failure prints a message and ends parsing with exit code 1.
void addWordstackCommand(CLI::App& root, WordstackCommandOptions options = {});

}  // namespace quillo::wordstack
