#pragma once

namespace engine::detail {

// How deep the engine is in a walk over the scene tree; removing nodes is only
// allowed at depth 0.
int& treeWalkDepth();
// Tells the engine that something was destroyed and must be swept this frame.
void markSweepNeeded();
bool takeSweepNeeded();

// Marks a tree walk for as long as it lives.
class TreeWalkGuard {
 public:
  TreeWalkGuard() { ++treeWalkDepth(); }
  ~TreeWalkGuard() { --treeWalkDepth(); }
  TreeWalkGuard(const TreeWalkGuard&) = delete;
  TreeWalkGuard& operator=(const TreeWalkGuard&) = delete;
};

}  // namespace engine::detail
