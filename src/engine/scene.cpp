/*
 * Pins a scene's root node to the canvas size and takes its tree through activation and teardown,
 * ignoring repeated calls.
 */
#include "engine/scene.hpp"

namespace engine {

Scene::Scene(int build_index, std::string name)
    : build_index_(build_index), name_(std::move(name)), root_(std::make_unique<Node>(name_)) {
  root_->rect.anchorMin = {0.f, 0.f};
  root_->rect.anchorMax = {0.f, 0.f};
  root_->rect.pivot = {0.f, 0.f};
  root_->rect.sizeDelta = {kCanvasWidth, kCanvasHeight};
}

void Scene::activate() {
  if (live_) {
    return;
  }
  live_ = true;
  root_->setLiveRoot(true);
  root_->activateTree();
}

void Scene::tearDown() {
  if (!live_) {
    return;
  }
  // isLive() stays true while the teardown callbacks run.
  root_->tearDown();
  live_ = false;
  root_->setLiveRoot(false);
}

}  // namespace engine
