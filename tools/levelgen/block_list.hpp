#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace quillo::levelgen {

// Words the game never accepts or shows: each listed word with its
// inflections (the word followed by ordinary endings, chained), but not the
// clean words that merely contain it, and not the forms the list names as
// clean with a leading "!".
class BlockList {
 public:
  // Lines as in the block list file; "#" starts a comment.
  static BlockList parse(const std::vector<std::string>& lines);

  bool blocks(const std::u32string& word) const;
  std::size_t blockedEntries() const { return blocked_.size(); }
  std::size_t cleanEntries() const { return clean_.size(); }

 private:
  std::unordered_set<std::u32string> blocked_;
  std::unordered_set<std::u32string> clean_;
};

// The ordinary endings of Persian words (plural, indefinite, possessive and
// personal endings, the comparative), longest first.
const std::vector<std::u32string>& wordEndings();

}  // namespace quillo::levelgen
