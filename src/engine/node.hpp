#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "engine/rect_transform.hpp"

namespace engine {

// A node of the scene tree: a name, a rect transform, children and components.
// Nodes own their children and components. Creating children and components is
// allowed at any time (new components wake at once when the node is live);
// removing is always deferred: destroy() marks the node and the engine frees it
// at the end of the frame, after onDisable/onDestroy of everything below it.
class Node {
 public:
  explicit Node(std::string name = "Node");
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  RectTransform rect;
  // Draw order of top-level nodes (children of a scene root): higher on top.
  int sortingOrder = 0;

  // Tree.
  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  // Creates a child at the end of the child list.
  Node& addChild(std::string name);
  // Attaches a node built elsewhere (an object template's instance) as the last child.
  Node& adopt(std::unique_ptr<Node> child);
  // Moves this node under another parent, keeping its rect values.
  void setParent(Node& new_parent);
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();
  // Finds a direct child by name, or a descendant by "a/b/c".
  Node* child(std::string_view name) const;
  Node* find(std::string_view path) const;
  // Returns the path from the scene root, e.g. "Canvas/Board/Row0".
  std::string path() const;
  Node& root();

  // Activation.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool active);
  // True when the node belongs to a scene that has been activated.
  bool isLive() const;

  // Destruction (deferred to the end of the frame).
  void destroy();
  bool isDestroyed() const { return destroyed_; }

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attachComponent(std::move(owned));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren(bool include_inactive = false) const {
    if (auto* t = getComponent<T>()) {
      return t;
    }
    for (const auto& ch : children_) {
      if (!include_inactive && !ch->activeSelf()) {
        continue;
      }
      if (auto* t = ch->getComponentInChildren<T>(include_inactive)) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool include_inactive = false) const {
    std::vector<T*> out;
    collectComponents<T>(out, include_inactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_) {
      if (auto* t = n->getComponent<T>()) {
        return t;
      }
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Layout: the node's rect in its own space and the transform to canvas space.
  Rect layoutRect() const;
  Affine worldTransform() const;
  // Returns the canvas-space bounding box of the node's rect.
  Rect worldRect() const;
  // Returns the canvas position of the node's pivot.
  Vec2 worldPosition() const;
  // Moves the node so that its pivot lands on the canvas point.
  void setWorldPosition(Vec2 canvas_point);
  bool containsWorldPoint(Vec2 canvas_point) const;

  // Engine internals.
  void setLiveRoot(bool live) { live_root_ = live; }
  void attachComponent(std::unique_ptr<Component> component);
  // Wakes (first pass) and enables (second pass) everything live and active below.
  void activateTree();
  // Calls onDisable on everything that is enabled below (before a deactivation).
  void deactivateTree();
  // Frees destroyed children and components, after their onDestroy.
  void sweepDestroyed();
  // Runs onDisable/onDestroy for the whole subtree (it is about to be freed).
  void tearDown();
  std::unique_ptr<Node> release(Node& child);

 private:
  template <class T>
  void collectComponents(std::vector<T*>& out, bool include_inactive) const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) {
        out.push_back(t);
      }
    }
    for (const auto& ch : children_) {
      if (include_inactive || ch->activeSelf()) {
        ch->collectComponents<T>(out, include_inactive);
      }
    }
  }
  void awakePass();
  void enablePass();
  void disablePass();
  void destroyPass();
  std::vector<Node*> childSnapshot() const;

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroyed_ = false;
  bool live_root_ = false;
  bool has_destroyed_below_ = false;
};

}  // namespace engine
