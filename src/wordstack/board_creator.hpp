#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/stop_token.hpp"
#include "wordstack/board_data.hpp"
#include "wordstack/level_data.hpp"
#include "wordstack/worker.hpp"
#include "wordstack/worker_behaviour.hpp"

namespace engine {
class Node;
}

namespace quillo::wordstack {

// The board size play asks for first: rows = max(words, longest + 2),
// columns = the longest word.
struct BoardSize {
  int rows = 0;
  int cols = 0;
};
BoardSize preferredBoardSize(const std::vector<std::string>& words);
inline BoardSize preferredBoardSize(LevelData& level) {
  return preferredBoardSize(level.Words());
}

// Makes word-stack boards. Words are inserted one at a time, shortest first as
// levels list them, by pushing letters up or columns aside — the reverse of
// removing found words — so removing the words in reverse order clears the
// board. A search with undo finds an insertion for every word; when none is
// found the board grows by a row and a column and the search starts over.
class BoardCreator {
 public:
  using FinishedCallback = std::function<void(std::optional<BoardData>)>;

  // Returns a board holding every word, or nothing after 1,000 failed sizes.
  // Seed 0 seeds from the clock; any other seed gives the same board on every
  // platform. A stop request ends the search early with nothing (and no error).
  static std::optional<BoardData> Create(const std::vector<std::string>& words, int preferredRows,
                                         int preferredCols, std::uint64_t seed,
                                         const engine::StopToken& stop = {});

  // Runs Create on a worker thread and hands the result to `finishedCallback`
  // on the main thread, from a "worker" node under `parent` (the active scene's
  // root when null). Dropping the returned handle or destroying the node (by
  // leaving the scene) stops the work and the callback is never called.
  [[nodiscard]] static WorkerHandle CreateBoardAsync(std::vector<std::string> words,
                                                     int preferredRows, int preferredCols,
                                                     FinishedCallback finishedCallback,
                                                     engine::Node* parent = nullptr);
  [[nodiscard]] static WorkerHandle CreateBoardAsync(std::vector<std::string> words,
                                                     int preferredRows, int preferredCols,
                                                     std::uint64_t seed,
                                                     FinishedCallback finishedCallback,
                                                     engine::Node* parent = nullptr);
};

// The worker that runs one Create and keeps its result.
class BoardCreatorWorker final : public Worker {
 public:
  BoardCreatorWorker(std::vector<std::string> words, int rows, int cols, std::uint64_t seed)
      : Words(std::move(words)), Rows(rows), Cols(cols), Seed(seed) {}
  ~BoardCreatorWorker() override { Join(); }

  const std::vector<std::string> Words;
  const int Rows;
  const int Cols;
  const std::uint64_t Seed;

  // Returns the board; read it only once Stopped() is true.
  const std::optional<BoardData>& FinishedBoardDada() const { return finished_board_; }

 protected:
  void DoWork() override;

 private:
  std::optional<BoardData> finished_board_;
};

}  // namespace quillo::wordstack
