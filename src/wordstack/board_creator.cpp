#include "wordstack/board_creator.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "text/utf8.hpp"
#include "wordstack/board.hpp"
#include "wordstack/board_search.hpp"

namespace quillo::wordstack {

// Words of 3, 4 and 5 letters give max(3, 5 + 2) = 7 rows and 5 columns. An empty list gives 2
// rows and 0 columns.
BoardSize preferredBoardSize(const std::vector<std::string>& words) {
  int longest = 0;
  for (const auto& w : words) {
    longest = std::max(longest, static_cast<int>(text::codePointLength(w)));
  }
  return {std::max(static_cast<int>(words.size()), longest + 2), longest};
}

std::optional<BoardData> BoardCreator::Create(const std::vector<std::string>& words,
                                              int preferredRows, int preferredCols,
                                              std::uint64_t seed, const engine::StopToken& stop) {
  return search::createWith<Board>(words, preferredRows, preferredCols, seed, stop);
}

WorkerHandle BoardCreator::CreateBoardAsync(std::vector<std::string> words, int preferredRows,
                                            int preferredCols, FinishedCallback finishedCallback,
                                            engine::Node* parent) {
  // Seed 0 leaves the choice to the clock, so boards made through this overload are not
  // repeatable.
  return CreateBoardAsync(std::move(words), preferredRows, preferredCols, 0,
                          std::move(finishedCallback), parent);
}

WorkerHandle BoardCreator::CreateBoardAsync(std::vector<std::string> words, int preferredRows,
                                            int preferredCols, std::uint64_t seed,
                                            FinishedCallback finishedCallback,
                                            engine::Node* parent) {
  auto worker =
      std::make_unique<BoardCreatorWorker>(std::move(words), preferredRows, preferredCols, seed);
  return WorkerBehaviour::StartWorker(
      std::move(worker),
      [callback = std::move(finishedCallback)](Worker& done) {
        if (callback) {
          // The cast holds because this handler is paired with the BoardCreatorWorker made just
          // above. The callback takes its argument by value, so it gets its own copy of the board.
          callback(static_cast<BoardCreatorWorker&>(done).FinishedBoardDada());
        }
      },
      parent);
}

void BoardCreatorWorker::DoWork() {
  // Stored before Stop(), because readers may look at the result only once the worker reports that
  // it has stopped.
  finished_board_ = BoardCreator::Create(Words, Rows, Cols, Seed, stopToken());
  SetProgress(1.f);
  Stop();
}

}  // namespace quillo::wordstack
