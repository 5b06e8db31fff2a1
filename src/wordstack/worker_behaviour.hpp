#pragma once

#include <functional>
#include <memory>

#include "engine/component.hpp"
#include "wordstack/worker.hpp"

namespace engine {
class Node;
}

namespace quillo::wordstack {

class WorkerBehaviour;

// The caller's hold on a running worker. Dropping the handle (or calling
// cancel()) stops the worker, forgets the finished callback and removes the
// worker's node, so a component that keeps the handle as a member can never be
// called back after it is gone. An empty or finished handle does nothing.
class WorkerHandle {
 public:
  WorkerHandle() = default;
  WorkerHandle(const WorkerHandle&) = delete;
  WorkerHandle& operator=(const WorkerHandle&) = delete;
  WorkerHandle(WorkerHandle&& other) noexcept = default;
  WorkerHandle& operator=(WorkerHandle&& other) noexcept;
  ~WorkerHandle() { cancel(); }

  // Stops the worker; its callback will not be called.
  void cancel();
  // True while the worker runs and its result is still to be delivered.
  bool pending() const;

 private:
  friend class WorkerBehaviour;
  struct Link {
    WorkerBehaviour* behaviour = nullptr;
  };
  explicit WorkerHandle(std::shared_ptr<Link> link) : link_(std::move(link)) {}

  std::shared_ptr<Link> link_;
};

// Polls a worker once a frame from a scene node named "worker" and, once the
// worker has stopped, calls the finished callback with it on the main thread,
// then forgets the worker and destroys its node. When the node is destroyed
// first (the scene is left), the worker is stopped and joined and the callback
// is dropped uncalled.
class WorkerBehaviour : public engine::Component {
 public:
  using FinishedCallback = std::function<void(Worker&)>;

  WorkerBehaviour(std::unique_ptr<Worker> worker, FinishedCallback finished);
  ~WorkerBehaviour() override;

  // Creates the "worker" node under `parent` (the active scene's root when
  // null), starts the worker and returns the handle. Without a scene the worker
  // is not started and the handle is empty.
  static WorkerHandle StartWorker(std::unique_ptr<Worker> worker, FinishedCallback finished,
                                  engine::Node* parent = nullptr);

  void update() override;
  void onDestroy() override;

 private:
  friend class WorkerHandle;
  // Stops and joins the worker, drops the callback and destroys the node.
  void cancel();
  void release();

  std::unique_ptr<Worker> worker_;
  FinishedCallback finished_;
  std::shared_ptr<WorkerHandle::Link> link_;
};

}  // namespace quillo::wordstack
