/*
 * Owns a tree of nodes and drives the components' hooks as parts of it become active, inactive or
 * destroyed. Whether a tree is live is a flag on its root; a subtree that gains a live, active
 * place gets an awake pass and then an enable pass, and one that loses it through setActive() or
 * setParent() is deactivated. Destruction has two steps: destroy() marks the node and flags its
 * ancestors, and sweepDestroyed() later follows those flags down, runs the last hooks and frees.
 * Rects and transforms are worked out on demand by recursing up to the root, with nothing cached.
 */
#include "engine/node.hpp"

#include <algorithm>
#include <cassert>

#include <spdlog/spdlog.h>

#include "engine/tree_walk.hpp"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() = default;

Node& Node::addChild(std::string name) {
  return adopt(std::make_unique<Node>(std::move(name)));
}

// Takes ownership and appends the child as the last sibling. The parent link must be set before
// the checks below, which climb through it.
Node& Node::adopt(std::unique_ptr<Node> child) {
  assert(child && "adopt() needs a node");
  Node& ref = *child;
  ref.parent_ = this;
  children_.push_back(std::move(child));
  // The arriving subtree may already hold nodes marked for destruction. The sweep descends only
  // through flagged nodes, so the flag has to be carried up to the new ancestors.
  if (ref.destroyed_ || ref.has_destroyed_below_) {
    for (Node* n = this; n; n = n->parent_) {
      n->has_destroyed_below_ = true;
    }
  }
  if (ref.isLive() && ref.activeInHierarchy()) {
    ref.activateTree();
  }
  return ref;
}

// Hands a direct child back to the caller without running any hook; null when the node is not a
// child of this one.
std::unique_ptr<Node> Node::release(Node& child) {
  assert(detail::treeWalkDepth() == 0 &&
         "a node was removed while the tree is walked; use Node::destroy(), which is deferred");
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) {
    return nullptr;
  }
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

void Node::setParent(Node& new_parent) {
  if (parent_ == &new_parent) {
    return;
  }
  // Read before the move, because both checks climb the parent links that are about to change.
  bool was_active = isLive() && activeInHierarchy();
  // Moving a unique_ptr between child lists keeps the node's address, so the
  // engine's per-frame snapshots stay valid; only freeing must be deferred.
  std::unique_ptr<Node> owned;
  if (parent_) {
    auto it = std::find_if(parent_->children_.begin(), parent_->children_.end(),
                           [&](const auto& c) { return c.get() == this; });
    owned = std::move(*it);
    parent_->children_.erase(it);
  } else {
    return;  // a root cannot be re-parented
  }
  parent_ = &new_parent;
  new_parent.children_.push_back(std::move(owned));
  if (has_destroyed_below_ || destroyed_) {
    for (Node* n = parent_; n; n = n->parent_) {
      n->has_destroyed_below_ = true;
    }
  }
  bool now_active = isLive() && activeInHierarchy();
  if (was_active && !now_active) {
    deactivateTree();
  } else if (now_active) {
    // Also when it was active: a node moved out of a scene that is still
    // waking would otherwise miss the enable pass of its old tree. Both passes
    // skip what already ran.
    activateTree();
  }
}

int Node::siblingIndex() const {
  if (!parent_) {
    return 0;
  }
  const auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i) {
    if (sib[i].get() == this) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

// The index is the final position after the move. In A B C D, moving A to 2 first leaves B C D and
// then inserts, giving B C A D. Out-of-range values are clamped, so -1 means first.
void Node::setSiblingIndex(int index) {
  if (!parent_) {
    return;
  }
  auto& sib = parent_->children_;
  int from = siblingIndex();
  int to = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
  if (from == to) {
    return;
  }
  auto owned = std::move(sib[static_cast<size_t>(from)]);
  sib.erase(sib.begin() + from);
  sib.insert(sib.begin() + to, std::move(owned));
}

void Node::setAsLastSibling() {
  if (parent_) {
    setSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
  }
}

// Nodes marked for destruction stay in the list until the sweep but are already hidden here, so a
// replacement of the same name can be found at once. Among equal names the first sibling wins.
Node* Node::child(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name && !c->destroyed_) {
      return c.get();
    }
  }
  return nullptr;
}

// Walks one name per slash: "menu/play" looks for menu among the children, then play below it. An
// empty path returns this node, and a missing step returns null.
Node* Node::find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    cur = cur->child(part);
    if (slash == std::string_view::npos) {
      break;
    }
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(cur);
}

// The root's own name is left out, so the result can be given to find() on the root.
std::string Node::path() const {
  if (!parent_) {
    return {};
  }
  std::string up = parent_->path();
  return up.empty() ? name_ : up + "/" + name_;
}

Node& Node::root() {
  Node* n = this;
  while (n->parent_) {
    n = n->parent_;
  }
  return *n;
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (!n->active_) {
      return false;
    }
  }
  return true;
}

bool Node::isLive() const {
  const Node* n = this;
  while (n->parent_) {
    n = n->parent_;
  }
  return n->live_root_;
}

void Node::setActive(bool active) {
  if (active_ == active) {
    return;
  }
  bool live = isLive();
  bool parent_active = !parent_ || parent_->activeInHierarchy();
  // Hooks run while the node still counts as active. Switching on goes the other way round: the
  // flag is set first, because awakePass() and enablePass() return at once on an inactive node.
  if (!active && live && parent_active) {
    deactivateTree();
  }
  active_ = active;
  if (active && live && parent_active) {
    activateTree();
  }
}

// Only marks; the node keeps its place and memory until the sweep. The flags on the ancestors are
// the trail that leads the sweep here.
void Node::destroy() {
  if (destroyed_) {
    return;
  }
  destroyed_ = true;
  for (Node* n = parent_; n; n = n->parent_) {
    n->has_destroyed_below_ = true;
  }
  detail::markSweepNeeded();
}

void Node::attachComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.node_ = this;
  components_.push_back(std::move(component));
  if (isLive() && activeInHierarchy()) {
    c.doAwake();
    // Checked after doAwake(), since the hook may have disabled or destroyed its own component.
    if (c.enabled() && !c.isDestroyed()) {
      c.doEnable();
    }
  }
}

// Inactive branches are skipped and wake later, when they are switched on.
void Node::awakePass() {
  if (!active_ || destroyed_) {
    return;
  }
  // Index loops: hooks may add components or children while we walk.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->awoken() && !c->isDestroyed()) {
      c->doAwake();
    }
  }
  // A snapshot: an awake hook may move its own node elsewhere (a persistent
  // singleton), and an index walk would then skip the next sibling.
  for (Node* child : childSnapshot()) {
    // A child that a hook has moved elsewhere is left out, as it no longer belongs to this walk.
    if (child->parent_ == this) {
      child->awakePass();
    }
  }
}

// Runs after the awake pass has covered the whole subtree, so an onEnable hook can rely on the
// active components around it in that subtree being awake.
void Node::enablePass() {
  if (!active_ || destroyed_) {
    return;
  }
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->awoken() && c->enabled() && !c->isDestroyed()) {
      c->doEnable();
    }
  }
  for (Node* child : childSnapshot()) {
    if (child->parent_ == this) {
      child->enablePass();
    }
  }
}

std::vector<Node*> Node::childSnapshot() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) {
    out.push_back(c.get());
  }
  return out;
}

void Node::activateTree() {
  awakePass();
  enablePass();
}

// Does not test this node's own flag, because setActive() calls it before clearing that flag.
// Pending routines and delayed calls are dropped, not paused, so switching the node on again does
// not resume them.
void Node::deactivateTree() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    c->doDisable();
    c->stopAllRoutines();
    c->cancelAllInvokes();
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    // A child switched off by itself was already deactivated along with everything below it.
    if (children_[i]->active_) {
      children_[i]->deactivateTree();
    }
  }
}

void Node::tearDown() {
  // Everything below is disabled before anything is destroyed, so onDestroy
  // never sees a live sibling; destruction runs children first.
  disablePass();
  destroyPass();
}

// Unlike deactivateTree(), this also enters inactive children, and it leaves routines and delayed
// calls alone.
void Node::disablePass() {
  for (auto& c : components_) {
    c->doDisable();
  }
  for (auto& ch : children_) {
    ch->disablePass();
  }
}

void Node::destroyPass() {
  for (auto& ch : children_) {
    ch->destroyPass();
  }
  for (auto& c : components_) {
    c->doDestroy();
  }
}

// Handles this node's own components first, then its marked children, then goes down into the
// survivors. It frees memory, so no pointer to a marked node or component may be used after it.
void Node::sweepDestroyed() {
  if (!has_destroyed_below_) {
    // Components may still be marked on this node alone.
  }
  bool any_component = std::any_of(components_.begin(), components_.end(),
                                   [](const auto& c) { return c->isDestroyed(); });
  if (any_component) {
    // All hooks finish before the erase, so one component's onDestroy can still reach another that
    // is going away in the same sweep.
    for (auto& c : components_) {
      if (c->isDestroyed()) {
        c->doDisable();
        c->doDestroy();
      }
    }
    std::erase_if(components_, [](const auto& c) { return c->isDestroyed(); });
  }
  if (!has_destroyed_below_) {
    return;
  }
  // Cleared before the teardown hooks run; clearing it afterwards would wipe out a mark that one
  // of them sets.
  has_destroyed_below_ = false;
  // Tear down first, free after: onDestroy hooks may still look at siblings.
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->destroyed_) {
      children_[i]->tearDown();
    }
  }
  std::erase_if(children_, [](const auto& c) { return c->destroyed_; });
  for (size_t i = 0; i < children_.size(); ++i) {
    children_[i]->sweepDestroyed();
  }
}

// The rect before this node's own transform, resolved against the parent's rect. The root has no
// parent to anchor to, so its size comes straight from sizeDelta, at the origin.
Rect Node::layoutRect() const {
  if (!parent_) {
    return {0.f, 0.f, rect.sizeDelta.x, rect.sizeDelta.y};
  }
  return rect.localRect(parent_->layoutRect());
}

// Maps a point from this node's space to the canvas: its own step to the parent acts first, then
// the parent's chain. The root contributes the identity.
Affine Node::worldTransform() const {
  if (!parent_) {
    return {};
  }
  return parent_->worldTransform() * rect.toParent(layoutRect());
}

// The upright box around the four transformed corners, so for a rotated node it is larger than the
// node: a 100 by 100 square turned by 45 degrees gives about 141 by 141.
Rect Node::worldRect() const {
  Rect r = layoutRect();
  Affine w = worldTransform();
  Vec2 p[4] = {w.apply({r.x, r.y}), w.apply({r.x + r.w, r.y}), w.apply({r.x, r.y + r.h}),
               w.apply({r.x + r.w, r.y + r.h})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 Node::worldPosition() const {
  Rect r = layoutRect();
  return worldTransform().apply({r.x + r.w * rect.pivot.x, r.y + r.h * rect.pivot.y});
}

// Brings the target into the parent's space and shifts anchoredPosition by the distance from the
// current pivot: a pivot at (100, 50) and a target of (130, 40) add (30, -10). A root is left
// unchanged.
void Node::setWorldPosition(Vec2 canvas_point) {
  if (!parent_) {
    return;
  }
  Vec2 local = parent_->worldTransform().inverse().apply(canvas_point);
  Rect r = layoutRect();
  Vec2 pivot_now{r.x + r.w * rect.pivot.x, r.y + r.h * rect.pivot.y};
  rect.anchoredPosition = rect.anchoredPosition + (local - pivot_now);
}

// Tests in the node's own space, so a rotated node is hit by its true shape and not by the larger
// box of worldRect().
bool Node::containsWorldPoint(Vec2 canvas_point) const {
  Vec2 local = worldTransform().inverse().apply(canvas_point);
  return layoutRect().contains(local);
}

}  // namespace engine
