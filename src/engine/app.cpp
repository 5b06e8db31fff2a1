#include "engine/app.hpp"

#include <algorithm>
#include <cassert>
#include <chrono>

#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/memory_use.hpp"
#include "engine/node.hpp"
#include "engine/tree_walk.hpp"
#include "engine/ui/backdrop.hpp"

namespace engine {
namespace {

// Set by the constructor and cleared as the destructor's last step, so quit hooks and components
// can still reach the App while it shuts down.
App* g_app = nullptr;
int g_walk_depth = 0;
bool g_sweep_needed = false;
const Time kNoClock{};

// Pointer travel (canvas units) before a press turns into a drag.
constexpr float kDragThreshold = 12.f;

// Visits a node's components before its children. An inactive or destroyed node cuts off its whole
// subtree.
template <class Fn>
void walkActive(Node& node, const Fn& fn) {
  if (!node.activeSelf() || node.isDestroyed()) {
    return;
  }
  for (const auto& c : node.components()) {
    fn(*c);
  }
  for (const auto& ch : node.children()) {
    walkActive(*ch, fn);
  }
}

// Top-level nodes of the scene and the persistent root, in draw order.
std::vector<Node*> drawOrder(SceneManager& scenes) {
  std::vector<Node*> tops;
  for (const auto& ch : scenes.persistentRoot().children()) {
    tops.push_back(ch.get());
  }
  if (Scene* s = scenes.activeScene()) {
    for (const auto& ch : s->root().children()) {
      tops.push_back(ch.get());
    }
  }
  // The sort is stable and persistent nodes were added first, so at equal sortingOrder they lie
  // beneath the scene's nodes; a persistent node needs a higher order to stay on top. Only
  // top-level nodes are sorted, children keep their tree order.
  std::stable_sort(tops.begin(), tops.end(),
                   [](const Node* a, const Node* b) { return a->sortingOrder < b->sortingOrder; });
  return tops;
}

// Checks the ancestors too, since a node goes away together with a destroyed parent.
bool isDying(const Node* n) {
  for (; n; n = n->parent()) {
    if (n->isDestroyed()) {
      return true;
    }
  }
  return false;
}

}  // namespace

namespace detail {
int& treeWalkDepth() {
  return g_walk_depth;
}
void markSweepNeeded() {
  g_sweep_needed = true;
}
// Reads and clears the flag in one step, so a mark set during the sweep itself counts for the next
// tick.
bool takeSweepNeeded() {
  return std::exchange(g_sweep_needed, false);
}
const Time& routineClock() {
  return g_app ? g_app->time() : kNoClock;
}
}  // namespace detail

App::App(AppConfig config)
    : config_(std::move(config)), resources_(std::make_unique<Resources>(config_.asset_dir)) {
  assert(!g_app && "only one App may exist at a time");
  g_app = this;
  render_.resources = resources_.get();
  // A press that began in the previous scene must not go on with pointers to nodes of that scene.
  scenes_.addSceneLoadedListener([this](Scene&) {
    press_node_ = nullptr;
    press_handler_ = nullptr;
    drag_node_ = nullptr;
    dragging_ = false;
  });
}

App::~App() {
  // Comes first, while the renderer and g_app still exist, because onQuit() and the quit hooks may
  // use them.
  shutdown();
  // Textures and fonts go before the renderer and the font library.
  resources_->setRenderer(nullptr);
  resources_->clear();
  if (render_.renderer) {
    SDL_DestroyRenderer(render_.renderer);
  }
  if (window_) {
    SDL_DestroyWindow(window_);
  }
  if (sdl_video_) {
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  g_app = nullptr;
}

App& App::get() {
  assert(g_app && "no App exists");
  return *g_app;
}

App* App::instance() {
  return g_app;
}

std::int64_t App::currentFrame() {
  return g_app ? g_app->time().frameCount : 0;
}

Audio* App::currentAudio() {
  return g_app ? &g_app->audio() : nullptr;
}

bool App::init() {
  if (!config_.video) {
    return true;
  }
  memory::keepLargeBuffersApart();
  if (config_.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Keeps the offscreen window's frame in memory; the default copies it
    // through a GL texture, which costs more than drawing the whole frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    spdlog::error("engine: cannot open video: {}", SDL_GetError());
    return false;
  }
  sdl_video_ = true;
  IMG_Init(IMG_INIT_PNG);
  int w = config_.headless ? static_cast<int>(kCanvasWidth) : config_.window_width;
  int h = config_.headless ? static_cast<int>(kCanvasHeight) : config_.window_height;
  Uint32 flags = config_.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas to the viewport with CSS; SDL follows it and
  // draws at the device's pixel ratio.
  flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  {
    double css_w = 0.0, css_h = 0.0;
    if (emscripten_get_element_css_size("#canvas", &css_w, &css_h) == EMSCRIPTEN_RESULT_SUCCESS &&
        css_w >= 1.0 && css_h >= 1.0) {
      w = static_cast<int>(css_w);
      h = static_cast<int>(css_h);
    }
  }
#endif
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w, h, flags);
  if (!window_) {
    spdlog::error("engine: cannot create the window: {}", SDL_GetError());
    return false;
  }
  Uint32 rflags = config_.headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  render_.renderer = SDL_CreateRenderer(window_, -1, rflags);
  if (!render_.renderer && !config_.headless) {
    render_.renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!render_.renderer) {
    spdlog::error("engine: cannot create a renderer: {}", SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawBlendMode(render_.renderer, SDL_BLENDMODE_BLEND);
  resources_->setRenderer(render_.renderer);
  // The picture cache, for the driver's state: it stays inside its budget.
  render_state_ = Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    const Resources& r = *resources_;
    state["render"] = {{"textures", r.spriteTextureCount()},
                       {"texture_bytes", r.textureBytes()},
                       {"texture_peak", r.peakTextureBytes()},
                       {"texture_budget", r.textureBudget()},
                       {"prefetched", r.prefetchedCount()}};
    state["target_fps"] = target_fps_;
  });
  // What the process holds, for the memory benchmark: what it holds now, the
  // most it held (since the start or the last "reset_peak") and the budget's part.
  memory_command_ = Inspector::shared().addCommand("memory", [this](const nlohmann::json& cmd) {
    auto orNull = [](std::optional<std::size_t> v) {
      return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    };
    nlohmann::json out = {{"ok", true},
                          {"resident", orNull(memory::residentBytes())},
                          {"peak", orNull(memory::peakBytes())},
                          {"texture_bytes", resources_->textureBytes()},
                          {"texture_peak", resources_->peakTextureBytes()},
                          {"texture_budget", resources_->textureBudget()}};
    if (cmd.value("reset_peak", false)) {
      out["peak_reset"] = memory::resetPeak();
    }
    return out;
  });
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  updateCanvasScale();
  return true;
}

// Fits the whole canvas into the output and centres it, leaving bars on the longer side. Were the
// canvas 1000 by 2000 units and the output 1000 by 1000 pixels, the scale would be min(1, 0.5) =
// 0.5 and the offset 250 across and 0 down.
void App::updateCanvasScale() {
  if (!render_.renderer) {
    return;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(render_.renderer, &w, &h);
  float s = std::min(static_cast<float>(w) / kCanvasWidth, static_cast<float>(h) / kCanvasHeight);
  render_.scale = s;
  render_.offset = {(static_cast<float>(w) - kCanvasWidth * s) * 0.5f,
                    (static_cast<float>(h) - kCanvasHeight * s) * 0.5f};
}

// Undoes updateCanvasScale(): window units become renderer pixels, then offset and scale are taken
// out. With a window 500 wide, an output 1000 wide, offset 50 and scale 0.5, x = 100 becomes pixel
// 200 and canvas position 300.
Vec2 App::windowToCanvas(float x, float y) const {
  // Window coordinates may differ from renderer pixels on high-density screens.
  float px = x, py = y;
  if (window_ && render_.renderer) {
    int ww = 0, wh = 0, rw = 0, rh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(render_.renderer, &rw, &rh);
    if (ww > 0 && wh > 0) {
      px = x * static_cast<float>(rw) / static_cast<float>(ww);
      py = y * static_cast<float>(rh) / static_cast<float>(wh);
    }
  }
  return {(px - render_.offset.x) / render_.scale, (py - render_.offset.y) / render_.scale};
}

void App::pumpSdlEvents() {
  if (!sdl_video_) {
    return;
  }
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        requestQuit();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          input_.pointerDown(
              windowToCanvas(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        input_.pointerMove(
            windowToCanvas(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          input_.pointerUp(
              windowToCanvas(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
        }
        break;
      case SDL_KEYDOWN:
        if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) {
          input_.back();
        } else {
          input_.key(static_cast<int>(ev.key.keysym.sym));
        }
        break;
      case SDL_TEXTINPUT:
        input_.text(ev.text.text);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        setPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        setPaused(false);
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          setPaused(true);
        } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) {
          setPaused(false);
        } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          updateCanvasScale();
        }
#ifdef __EMSCRIPTEN__
        // A hidden tab is the web's minimised window.
        if (ev.window.event == SDL_WINDOWEVENT_HIDDEN) {
          setPaused(true);
        } else if (ev.window.event == SDL_WINDOWEVENT_SHOWN) {
          setPaused(false);
        } else if (ev.window.event == SDL_WINDOWEVENT_RESIZED) {
          updateCanvasScale();
        }
#endif
        break;
      default:
        break;
    }
  }
}

// Components added by a hook are not in the snapshot and wait for the next call. The raw pointers
// rely on destroyed nodes staying in place until the sweep near the end of tick().
void App::forEachComponent(const std::function<void(Component&)>& fn) {
  // Snapshot first: hooks may add nodes and components while we walk.
  std::vector<Component*> all;
  walkActive(scenes_.persistentRoot(), [&](Component& c) { all.push_back(&c); });
  if (Scene* s = scenes_.activeScene()) {
    walkActive(s->root(), [&](Component& c) { all.push_back(&c); });
  }
  detail::TreeWalkGuard guard;
  for (Component* c : all) {
    // Checked again, because a hook called earlier in this loop may have switched the component
    // off.
    if (c->isActiveAndEnabled()) {
      fn(*c);
    }
  }
}

// Visits nodes in drawing order and lets each hit replace the one before, so the result is the
// node drawn last under the point. Children are tested even where they reach outside their
// parent's rectangle. Returns null when nothing under the point is a raycast target.
Node* App::raycast(Vec2 p) {
  Node* hit = nullptr;
  std::function<void(Node&, const Affine&, const Rect&)> visit = [&](Node& n, const Affine& pw,
                                                                     const Rect& pr) {
    if (!n.activeSelf() || n.isDestroyed()) {
      return;
    }
    Rect r = n.rect.localRect(pr);
    Affine w = pw * n.rect.toParent(r);
    DrawInfo info{w, r, 1.f};
    Vec2 local = w.inverse().apply(p);
    bool inside = r.contains(local);
    bool children_allowed = true;
    for (const auto& c : n.components()) {
      if (!c->isActiveAndEnabled()) {
        continue;
      }
      if (inside && c->raycastTarget()) {
        hit = &n;
      }
      // A refusal shuts out the children only; the node itself can still be the hit.
      if (!c->allowsRaycastInto(p, info)) {
        children_allowed = false;
      }
    }
    if (children_allowed) {
      for (const auto& ch : n.children()) {
        visit(*ch, w, r);
      }
    }
  };
  Rect canvas{0.f, 0.f, kCanvasWidth, kCanvasHeight};
  for (Node* top : drawOrder(scenes_)) {
    visit(*top, Affine{}, canvas);
  }
  return hit;
}

void App::dispatchInput() {
  input_.beginFrame();
  for (const auto& e : input_.takeQueue()) {
    // Recorded first, because dispatchPointer() asks input_.pointerHeld() while handling the same
    // event.
    input_.record(e);
    dispatchPointer(e);
  }
}

void App::dispatchPointer(const Input::RawEvent& e) {
  // Offers the event to the active components of a node, then of its ancestors, and returns the
  // first that accepts it, or null. A null start node is allowed, as after a press on empty space.
  auto bubble = [](Node* from, const std::function<bool(Component&)>& fn) -> Component* {
    for (Node* n = from; n; n = n->parent()) {
      for (const auto& c : n->components()) {
        if (c->isActiveAndEnabled() && fn(*c)) {
          return c.get();
        }
      }
    }
    return nullptr;
  };
  PointerEvent pe{e.position, press_position_, e.position - last_position_};
  switch (e.kind) {
    case Input::Kind::PointerDown: {
      press_position_ = e.position;
      last_position_ = e.position;
      // pe was built from the previous press and the last known position, so a new press has to
      // overwrite both values before any handler sees them.
      pe.pressPosition = e.position;
      pe.delta = {};
      press_node_ = raycast(e.position);
      press_handler_ = bubble(press_node_, [&](Component& c) { return c.onPointerDown(pe); });
      dragging_ = false;
      drag_refused_ = false;
      drag_node_ = nullptr;
      break;
    }
    case Input::Kind::PointerMove: {
      last_position_ = e.position;
      if (!input_.pointerHeld() || !press_node_) {
        break;
      }
      // Measured from the press, not from the last move: 11 units away is still a press, 12 starts
      // a drag. Handlers are asked once per press; after a refusal drag_refused_ stops further
      // attempts, and the release can still count as a click.
      if (!dragging_ && !drag_refused_ && distance(e.position, press_position_) >= kDragThreshold) {
        Component* h = bubble(press_node_, [&](Component& c) { return c.onBeginDrag(pe); });
        if (h) {
          dragging_ = true;
          drag_node_ = &h->node();
        } else {
          drag_refused_ = true;
        }
      }
      if (dragging_ && drag_node_) {
        for (const auto& c : drag_node_->components()) {
          if (c->isActiveAndEnabled()) {
            c->onDrag(pe);
          }
        }
      }
      break;
    }
    case Input::Kind::PointerUp: {
      last_position_ = e.position;
      if (dragging_ && drag_node_) {
        for (const auto& c : drag_node_->components()) {
          if (c->isActiveAndEnabled()) {
            c->onEndDrag(pe);
          }
        }
      }
      // The component that took the press hears of the release wherever it happens, and after a
      // drag as well.
      if (press_handler_ && press_node_) {
        press_handler_->onPointerUp(pe);
      }
      // A click is a press and release on the same control without a drag.
      bool was_drag = dragging_ && drag_node_;
      if (!was_drag && press_node_) {
        Node* up_node = raycast(e.position);
        bool same = false;
        for (Node* n = up_node; n; n = n->parent()) {
          if (n == press_node_) {
            same = true;
            break;
          }
        }
        // The release counts if it lands on the pressed node, below it, or on the node whose
        // component took the press. Pressing a button's label and letting go on the button's own
        // background is therefore still a click.
        if (same || (press_handler_ && up_node && &press_handler_->node() == up_node)) {
          bubble(press_node_, [&](Component& c) { return c.onPointerClick(pe); });
        }
      }
      press_node_ = nullptr;
      press_handler_ = nullptr;
      drag_node_ = nullptr;
      dragging_ = false;
      break;
    }
    default:
      break;
  }
}

// The order of phases matters: input comes before the updates that read it, rendering after
// lateUpdate(), and the sweep and scene loads after the component walks, so no walk in this tick
// loses nodes under it.
void App::tick(double real_dt_sec) {
  time_.advance(real_dt_sec);
  pumpSdlEvents();
  for (auto& hook : pre_update_hooks_) {
    hook();
  }
  {
    detail::TreeWalkGuard guard;
    dispatchInput();
  }

  // Fixed steps on scaled time.
  fixed_accumulator_ += time_.deltaTime;
  // Runs as many whole steps as fit and carries the remainder over. With a step of 0.02 and a
  // frame of 0.05, two steps run and 0.01 stays for the next frame. The step has to be above 0 or
  // the loop would not end.
  while (fixed_accumulator_ >= time_.fixedDeltaTime) {
    fixed_accumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    forEachComponent([](Component& c) {
      if (c.started()) {
        c.fixedUpdate();
      }
      c.stepRoutines(Routine::Phase::Fixed);
    });
  }

  // A pass of its own, so components due to start have done so before the first update(). One
  // added during this pass can already appear in the next walk, where the started() check leaves
  // it out until a later tick.
  forEachComponent([](Component& c) { c.doStart(); });
  forEachComponent([](Component& c) {
    if (c.started()) {
      c.update();
    }
  });
  forEachComponent([](Component& c) {
    c.stepRoutines(Routine::Phase::Update);
    c.runDueInvokes();
  });
  forEachComponent([](Component& c) {
    if (c.started()) {
      c.lateUpdate();
    }
  });

  render();
  if (capture_) {
    // Reported after the frame, never inside the request; without a rendered
    // frame there is nothing to capture.
    FrameCapture done = std::move(*capture_);
    // Emptied before the callback runs, so that the callback can request another capture.
    capture_.reset();
    if (!done.result) {
      spdlog::warn("engine: no frame was rendered to capture {}", done.path);
    }
    if (done.done) {
      done.done(done.result.value_or(false));
    }
  }

  forEachComponent([](Component& c) { c.stepRoutines(Routine::Phase::EndOfFrame); });

  if (detail::takeSweepNeeded()) {
    // These pointers must go before the sweep frees what they point to. isDying() covers nodes
    // under a destroyed ancestor, and the last test covers a component destroyed on a node that
    // lives on.
    if (isDying(press_node_) || isDying(drag_node_) ||
        (press_handler_ && press_handler_->isDestroyed())) {
      press_node_ = nullptr;
      press_handler_ = nullptr;
      drag_node_ = nullptr;
      dragging_ = false;
    }
    scenes_.persistentRoot().sweepDestroyed();
    if (Scene* s = scenes_.activeScene()) {
      s->root().sweepDestroyed();
    }
  }
  scenes_.processPendingLoads();
  for (auto& hook : end_hooks_) {
    hook();
  }
}

// Walks in drawing order, so the last ready backdrop found is the top-most one. Each backdrop
// visited has its covering flag cleared first, and only the chosen one gets it back, so at most
// one visited backdrop is left marked.
const Backdrop* App::topReadyBackdrop(const std::vector<Node*>& tops) const {
  const Backdrop* found = nullptr;
  std::function<void(const Node&)> look = [&](const Node& n) {
    if (!n.activeSelf() || n.isDestroyed()) {
      return;
    }
    for (const auto& c : n.components()) {
      if (const auto* b = dynamic_cast<const Backdrop*>(c.get())) {
        b->setCovering(false);
        if (b->isActiveAndEnabled() && b->ready(render_)) {
          found = b;
        }
      }
    }
    for (const auto& ch : n.children()) {
      look(*ch);
    }
  };
  for (const Node* top : tops) {
    look(*top);
  }
  if (found) {
    found->setCovering(true);
  }
  return found;
}

void App::render() {
  if (!renderEnabled()) {
    return;
  }
  SDL_Renderer* r = render_.renderer;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  resources_->beginFrame();
  resources_->setWaitForAhead(!presented_);
  render_.alpha = 1.f;
  render_.clips.clear();
  const std::vector<Node*> tops = drawOrder(scenes_);
  // The top-most still backdrop stands for everything drawn before it: those
  // nodes are skipped, except its own ancestors (their groups set its alpha).
  const Backdrop* cover = topReadyBackdrop(tops);
  std::vector<const Node*> cover_line;
  for (const Node* a = cover ? cover->node().parent() : nullptr; a; a = a->parent()) {
    cover_line.push_back(a);
  }
  bool skipping = cover != nullptr;
  // A stack shared by all levels of the recursion, with one entry per component. Each node uses
  // the entries from first on and cuts them off before returning, so children can push theirs
  // without disturbing the parent's.
  std::vector<bool> rendered;
  std::function<void(const Node&, const Affine&, const Rect&)> draw =
      [&](const Node& n, const Affine& pw, const Rect& pr) {
        if (!n.activeSelf() || n.isDestroyed()) {
          return;
        }
        const bool own = skipping && &n == &cover->node();
        if (skipping && !own &&
            std::find(cover_line.begin(), cover_line.end(), &n) == cover_line.end()) {
          return;  // beneath the backdrop's picture
        }
        Rect rect = n.rect.localRect(pr);
        Affine w = pw * n.rect.toParent(rect);
        DrawInfo info{w, rect, render_.alpha};
        const std::size_t first = rendered.size();
        for (const auto& c : n.components()) {
          bool draw_it = c->isActiveAndEnabled();
          if (own && skipping) {
            if (c.get() != cover) {
              draw_it = false;  // the shade is in the picture
            } else {
              // The backdrop is reached: from here on the node's later components, its children
              // and the nodes after it are drawn normally.
              skipping = false;
            }
          }
          rendered.push_back(draw_it);
          if (draw_it) {
            info.alpha = render_.alpha;
            c->render(render_, info);
          }
        }
        for (const auto& ch : n.children()) {
          draw(*ch, w, rect);
        }
        std::size_t k = first + n.components().size();
        // Runs backwards, so components on one node close in the opposite order to which they
        // opened. One whose render() was skipped gets no closing call, which keeps the pairs
        // matched.
        for (auto it = n.components().rbegin(); it != n.components().rend(); ++it) {
          --k;
          if (rendered[k] && (*it)->isActiveAndEnabled()) {
            (*it)->renderAfterChildren(render_, info);
          }
        }
        rendered.resize(first);
      };
  Rect canvas{0.f, 0.f, kCanvasWidth, kCanvasHeight};
  detail::TreeWalkGuard guard;
  for (Node* top : tops) {
    draw(*top, Affine{}, canvas);
  }
  SDL_RenderSetClipRect(r, nullptr);
  // Pixels have to be read before SDL_RenderPresent(), after which the contents of the back buffer
  // are undefined.
  if (!screenshot_path_.empty()) {
    screenshot_ok_ = saveScreenshot(screenshot_path_);
    screenshot_path_.clear();
  }
  if (capture_ && !capture_->result) {
    capture_->result = saveFrame(capture_->path, capture_->band);
  }
  SDL_RenderPresent(r);
  presented_ = true;
  resources_->setWaitForAhead(false);
}

bool App::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
  if (!render_.renderer) {
    return false;
  }
  SDL_GetRendererOutputSize(render_.renderer, &width, &height);
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return SDL_RenderReadPixels(render_.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(),
                              width * 4) == 0;
}

// Holds one request at a time. A second one is refused and its callback runs at once with false;
// an accepted one is answered from tick() after rendering.
void App::requestFrameCapture(std::string png_path, std::optional<FrameBand> band,
                              std::function<void(bool ok)> done) {
  if (capture_) {
    spdlog::warn("engine: a frame capture is already waiting; {} not captured", png_path);
    if (done) {
      done(false);
    }
    return;
  }
  capture_ = FrameCapture{std::move(png_path), band, std::move(done), std::nullopt};
}

bool App::saveScreenshot(const std::string& png_path) {
  return saveFrame(png_path, std::nullopt);
}

bool App::saveFrame(const std::string& png_path, const std::optional<FrameBand>& band) {
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  if (!readPixels(pixels, w, h)) {
    spdlog::error("engine: no frame to save (rendering is off)");
    return false;
  }
  BandRows rows{0, h};
  if (band) {
    const auto clamped = bandRows(*band, h);
    if (!clamped) {
      spdlog::error("engine: the band to capture for {} lies outside the frame", png_path);
      return false;
    }
    rows = *clamped;
  }
  // Skips the rows above the band: at 100 pixels wide, starting at row 10 means 10 * 100 * 4 =
  // 4000 bytes. The surface does not copy the pixels, so the vector has to outlive it.
  std::uint8_t* first = pixels.data() + static_cast<std::size_t>(rows.first) * w * 4;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(first, w, rows.count, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!surface) {
    return false;
  }
  bool ok = IMG_SavePNG(surface, png_path.c_str()) == 0;
  if (!ok) {
    spdlog::error("engine: cannot write {}: {}", png_path, IMG_GetError());
  }
  SDL_FreeSurface(surface);
  return ok;
}

void App::setTextInputActive(bool on) {
  if (!sdl_video_) {
    return;
  }
  if (on) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

Audio& App::audio() {
  if (!audio_) {
    // Tests and the headless driver never make a sound.
    audio_ = std::make_unique<Audio>(
        AudioConfig{config_.asset_dir + "/sounds", config_.headless || !config_.video});
  }
  return *audio_;
}

// Tells audio, components and hooks about a change. Neither run() nor tick() reads the flag, so
// frames go on while paused.
void App::setPaused(bool paused) {
  if (paused_ == paused) {
    return;
  }
  paused_ = paused;
  if (audio_) {
    audio_->setPaused(paused);
  }
  forEachComponent([paused](Component& c) { c.onPause(paused); });
  for (auto& hook : pause_hooks_) {
    hook(paused);
  }
}

void App::shutdown() {
  if (shut_down_) {
    return;
  }
  shut_down_ = true;
  forEachComponent([](Component& c) { c.onQuit(); });
  for (auto& hook : quit_hooks_) {
    hook();
  }
  scenes_.shutdown();
}

#ifdef __EMSCRIPTEN__
// The browser owns the loop: one frame for each animation frame it asks for.
// run() never returns there; the page going away is the quit.
void App::webFrame(void* self) {
  auto& app = *static_cast<App*>(self);
  using clock = std::chrono::steady_clock;
  const auto now = clock::now();
  const double dt = app.web_last_frame_
                        ? std::chrono::duration<double>(now - *app.web_last_frame_).count()
                        : 1.0 / 60.0;
  app.web_last_frame_ = now;
  app.tick(std::min(dt, 0.1));
  if (app.quit_requested_) {
    emscripten_cancel_main_loop();
    app.shutdown();
    emscripten_force_exit(0);  // the page shows that the game has closed
  }
}

int App::run() {
  emscripten_set_main_loop_arg(&App::webFrame, this, 0, 1);
  return 0;
}
#else
int App::run() {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  while (!quit_requested_) {
    auto now = clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // A long stall (debugger, window drag) must not become one huge step.
    tick(std::min(dt, 0.1));
    if (target_fps_ > 0) {
      // Sleep what is left of this frame's share of the second.
      const auto frame = std::chrono::duration<double>(1.0 / target_fps_);
      const auto spent = clock::now() - now;
      if (spent < frame) {
        SDL_Delay(static_cast<Uint32>(
            std::chrono::duration_cast<std::chrono::milliseconds>(frame - spent).count()));
      }
    } else if (!render_.renderer) {
      SDL_Delay(16);
    }
  }
  shutdown();
  return 0;
}
#endif

}  // namespace engine
