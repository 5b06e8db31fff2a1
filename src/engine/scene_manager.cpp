/*
 * Keeps a registry of scene builders and swaps the active scene on request. A plain load only
 * records an index, while an asynchronous one builds its scene at once and holds it.
 * processPendingLoads() later carries out one of the two, tearing the old scene down before the
 * new one is activated and the listeners run. Nodes moved under the persistent root are outside
 * this swap and are torn down in shutdown().
 */
#include "engine/scene_manager.hpp"

#include <spdlog/spdlog.h>

namespace engine {

SceneManager::SceneManager() : persistent_(std::make_unique<Node>("Persistent")) {
  persistent_->rect.anchorMin = {0.f, 0.f};
  persistent_->rect.anchorMax = {0.f, 0.f};
  persistent_->rect.pivot = {0.f, 0.f};
  persistent_->rect.sizeDelta = {kCanvasWidth, kCanvasHeight};
  persistent_->setLiveRoot(true);
}

SceneManager::~SceneManager() = default;

void SceneManager::registerScene(int build_index, std::string name, SceneBuilder builder) {
  registry_[build_index] = {std::move(name), std::move(builder)};
}

bool SceneManager::hasScene(int build_index) const {
  return registry_.count(build_index) > 0;
}

std::optional<int> SceneManager::indexOf(std::string_view name) const {
  // The map is ordered by index, so when two scenes share a name the lowest build index is
  // returned.
  for (const auto& [index, entry] : registry_) {
    if (entry.name == name) {
      return index;
    }
  }
  return std::nullopt;
}

std::string SceneManager::nameOf(int build_index) const {
  auto it = registry_.find(build_index);
  return it == registry_.end() ? std::string() : it->second.name;
}

void SceneManager::loadScene(int build_index) {
  if (!hasScene(build_index)) {
    spdlog::error("engine: no scene is registered at build index {}", build_index);
    return;
  }
  // Only the latest request is kept: loading 2 and then 5 before the loads are processed activates
  // 5 alone.
  pending_index_ = build_index;
}

void SceneManager::loadScene(std::string_view name) {
  if (auto index = indexOf(name)) {
    loadScene(*index);
  } else {
    spdlog::error("engine: no scene is registered under the name '{}'", name);
  }
}

std::shared_ptr<AsyncSceneLoad> SceneManager::loadSceneAsync(int build_index) {
  auto op = std::make_shared<AsyncSceneLoad>();
  op->buildIndex = build_index;
  if (!hasScene(build_index)) {
    spdlog::error("engine: no scene is registered at build index {}", build_index);
    // An unknown index gives back an operation that is already done, so a caller waiting on isDone
    // does not wait forever.
    op->isDone = true;
    op->progress = 1.f;
    return op;
  }
  async_scene_ = build(build_index);
  op->progress = 0.9f;
  async_ = op;
  return op;
}

void SceneManager::dontDestroyOnLoad(Node& node) {
  if (&node.root() == persistent_.get()) {
    return;
  }
  // Climbs to the ancestor just below the root, so the whole branch moves. For root > A > B,
  // passing B moves A with B still under it.
  Node* top = &node;
  while (top->parent() && top->parent()->parent()) {
    top = top->parent();
  }
  top->setParent(*persistent_);
}

void SceneManager::addSceneLoadedListener(std::function<void(Scene&)> listener) {
  loaded_listeners_.push_back(std::move(listener));
}

std::unique_ptr<Scene> SceneManager::build(int build_index) {
  const Entry& entry = registry_.at(build_index);
  auto scene = std::make_unique<Scene>(build_index, entry.name);
  entry.builder(*scene);
  return scene;
}

void SceneManager::activate(std::unique_ptr<Scene> scene) {
  if (active_) {
    active_->tearDown();
    active_.reset();
  }
  active_ = std::move(scene);
  spdlog::debug("engine: scene {} '{}' active", active_->buildIndex(), active_->name());
  active_->activate();
  for (auto& listener : loaded_listeners_) {
    listener(*active_);
  }
}

void SceneManager::processPendingLoads() {
  if (pending_index_) {
    // The request is taken out before activation, so a loadScene() call made by a waking component
    // or a listener stays pending for the next call.
    int index = *pending_index_;
    pending_index_.reset();
    // A plain load wins over a held asynchronous one.
    async_.reset();
    async_scene_.reset();
    activate(build(index));
    return;
  }
  if (async_ && async_->allowSceneActivation && async_scene_) {
    // Moved out first for the same reason: a new asynchronous load started during activation can
    // take the two members. This operation is reported done only after the listeners have run.
    auto op = std::move(async_);
    activate(std::move(async_scene_));
    op->progress = 1.f;
    op->isDone = true;
  }
}

void SceneManager::shutdown() {
  if (active_) {
    active_->tearDown();
    active_.reset();
  }
  persistent_->tearDown();
}

}  // namespace engine
