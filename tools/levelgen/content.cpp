#include "content.hpp"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "report.hpp"
#include "utf8.hpp"

namespace quillo::levelgen {
namespace {

// Lines come back without their endings, so lists saved with LF or CRLF read alike. An empty path
// is a failure here, so the caller must skip unset optional inputs itself.
Expected<std::vector<std::string>> readLines(const std::filesystem::path& path,
                                             const std::string& what) {
  using Result = Expected<std::vector<std::string>>;
  if (path.empty()) {
    return Result::failure("no " + what + " given");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return Result::failure("cannot read the " + what + " \"" + path.string() + "\"");
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string joinWords(const std::vector<std::u32string>& words, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      out += sep;
    }
    out += encodeUtf8(words[i]);
  }
  return out;
}

// Two digits is the least width, not a limit: 7 gives "07" and 100 gives "100". The buffer has
// room for the 20 digits of the largest 64-bit value and the closing null.
std::string twoDigits(std::size_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02zu", n);
  return buf;
}

}  // namespace

std::string puzzleLevelPath(std::size_t index) {
  return "levels/World_0/SubWorld_0/Level_" + std::to_string(index) + ".json";
}

std::string puzzleLevelJson(const PuzzleLevel& level) {
  nlohmann::ordered_json j;
  j["word"] = encodeUtf8(level.wheel);
  // The separator needs no escaping, because lexicon words hold wheel letters only.
  j["answers"] = joinWords(level.answers, "|");
  j["validWords"] = joinWords(level.validWords, "|");
  return j.dump(2) + "\n";
}

Expected<ContentFiles> generateContent(const ContentOptions& o) {
  using Result = Expected<ContentFiles>;
  WordListLines lines;
  struct Input {
    const std::filesystem::path& path;
    const char* what;
    std::vector<std::string>& into;
    bool optional;
  };
  for (const Input& in : {Input{o.dictionary, "dictionary word list", lines.dictionary, false},
                          Input{o.common, "common word list", lines.common, false},
                          Input{o.aspell, "aspell word list", lines.aspell, true},
                          Input{o.lilak, "Lilak word list", lines.lilak, true},
                          Input{o.boardWords, "board word list", lines.boardWords, false},
                          Input{o.mustAccept, "must-accept list", lines.mustAccept, true},
                          Input{o.blocklist, "block list", lines.blocklist, false},
                          Input{o.notAnswers, "not-answers list", lines.notAnswers, true}}) {
    if (in.optional && in.path.empty()) {
      continue;
    }
    auto read = readLines(in.path, in.what);
    if (!read) {
      return Result::failure(read.error());
    }
    in.into = std::move(*read);
  }

  auto themeLines = readLines(o.themes, "themes file");
  if (!themeLines) {
    return Result::failure(themeLines.error());
  }
  lines.themeWords = themeWordLines(*themeLines);

  auto lexicon = Lexicon::build(lines);
  if (!lexicon) {
    return Result::failure(lexicon.error());
  }
  auto levels = buildPuzzleLevels(*lexicon, o.seed, o.levels);
  if (!levels) {
    return Result::failure(levels.error());
  }
  auto book = parseThemeBook(*themeLines, *lexicon);
  if (!book) {
    return Result::failure(book.error());
  }
  auto packs = buildWordStackPacks(*book, o.seed, o.packs);
  if (!packs) {
    return Result::failure(packs.error());
  }

  ContentFiles files;
  for (std::size_t i = 0; i < levels->size(); ++i) {
    files[puzzleLevelPath(i)] = puzzleLevelJson((*levels)[i]);
  }

  // The meaning of every board word, for the panel a found row opens.
  std::map<std::string, std::string> meanings;
  for (const auto& level : *levels) {
    for (const auto& a : level.answers) {
      if (const auto* w = lexicon->find(a); w != nullptr && !w->gloss.empty()) {
        meanings[encodeUtf8(a)] = w->gloss;
      }
    }
  }
  nlohmann::ordered_json meaningJson = nlohmann::ordered_json::object();
  for (const auto& [word, gloss] : meanings) {
    meaningJson[word] = gloss;
  }
  files["levels/meanings.json"] = meaningJson.dump(1) + "\n";

  // How every accepted word that is not shown as its bare wheel letters is
  // written, for whatever shows a whole word (the meaning panel, the lists of
  // found words).
  nlohmann::ordered_json displayJson = nlohmann::ordered_json::object();
  for (const auto& w : lexicon->words()) {
    if (!w.display.empty()) {
      displayJson[encodeUtf8(w.text)] = encodeUtf8(w.display);
    }
  }
  files["levels/display_forms.json"] = displayJson.dump(1) + "\n";

  nlohmann::ordered_json packList = nlohmann::ordered_json::array();
  std::set<std::u32string> extra;
  for (const auto& w : lexicon->words()) {
    if (w.text.size() >= 3) {
      extra.insert(w.text);
    }
  }
  for (std::size_t p = 0; p < packs->size(); ++p) {
    const auto& pack = (*packs)[p];
    nlohmann::ordered_json entry;
    entry["displayName"] = pack.displayName;
    entry["levelFiles"] = nlohmann::ordered_json::array();
    for (std::size_t l = 0; l < pack.levels.size(); ++l) {
      const auto& level = pack.levels[l];
      const std::string rel = "pack_" + twoDigits(p + 1) + "/level_" + twoDigits(l + 1) + ".txt";
      entry["levelFiles"].push_back(rel);
      files["wordstack/" + rel] = level.hint + "\n" + joinWords(level.words, "\n") + "\n";
      extra.insert(level.words.begin(), level.words.end());
    }
    packList.push_back(std::move(entry));
  }
  nlohmann::ordered_json packsJson;
  packsJson["packs"] = std::move(packList);
  files["wordstack/packs.json"] = packsJson.dump(2) + "\n";
  files["wordstack/extra_words.txt"] =
      joinWords(std::vector<std::u32string>(extra.begin(), extra.end()), "\n") + "\n";

  files["levels/REPORT.md"] = buildReport(*lexicon, *levels, *book, *packs, o.seed);
  return files;
}

// Files written before a failure stay in place, and files already in the folder that the map does
// not name are left alone.
Expected<std::size_t> writeContent(const ContentFiles& files, const std::filesystem::path& dir) {
  using Result = Expected<std::size_t>;
  std::size_t written = 0;
  for (const auto& [rel, bytes] : files) {
    const auto path = dir / rel;
    std::error_code ec;
    // For a folder that already exists the call returns false without an error, so `ec` is what
    // tells a failure.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
      return Result::failure("cannot create \"" + path.parent_path().string() +
                             "\": " + ec.message());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      return Result::failure("cannot write \"" + path.string() + "\"");
    }
    ++written;
  }
  return written;
}

}  // namespace quillo::levelgen
