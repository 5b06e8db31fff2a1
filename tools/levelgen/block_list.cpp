/*
 * Decides whether a word is blocked by looking it up as listed and then peeling endings off it one
 * at a time, with parse() filling the two sets that blocks() consults.
 */
#include "block_list.hpp"

#include <algorithm>

#include "persian_letters.hpp"
#include "utf8.hpp"

namespace quillo::levelgen {
const std::vector<std::u32string>& wordEndings() {
  static const std::vector<std::u32string> endings = [] {
    std::vector<std::u32string> e = {U"ها", U"ان",   U"ات",  U"ی",   U"ای",  U"یی", U"م",
                                     U"ت",  U"ش",    U"مان", U"تان", U"شان", U"ام", U"اش",
                                     U"تر", U"ترین", U"ست",  U"است", U"ند",  U"ید", U"یم"};
    std::stable_sort(e.begin(), e.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return e;
  }();
  return endings;
}

BlockList BlockList::parse(const std::vector<std::string>& lines) {
  BlockList list;
  for (const auto& raw : lines) {
    const auto line = trim(raw);
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const bool clean = line[0] == '!';
    const auto decoded = decodeUtf8(clean ? line.substr(1) : line);
    // Lines that do not decode or normalise are dropped silently.
    if (auto w = decoded ? normalizeWord(*decoded) : std::nullopt) {
      (clean ? list.clean_ : list.blocked_).insert(std::move(*w));
    }
  }
  return list;
}

bool BlockList::blocks(const std::u32string& word) const {
  // Clean comes first at each step, so a clean stem also ends the chain through it.
  if (clean_.contains(word)) {
    return false;
  }
  if (blocked_.contains(word)) {
    return true;
  }
  for (const auto& e : wordEndings()) {
    // At least two letters must remain: four letters less a two-letter ending are looked up again,
    // three are not.
    if (endsWith(word, e) && word.size() - e.size() >= 2 &&
        blocks(word.substr(0, word.size() - e.size()))) {
      return true;
    }
  }
  return false;
}

}  // namespace quillo::levelgen
