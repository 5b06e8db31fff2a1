#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame_band.hpp"
#include "engine/input.hpp"
#include "engine/inspector.hpp"
#include "engine/render/resources.hpp"
#include "engine/render_context.hpp"
#include "engine/scene_manager.hpp"
#include "engine/time.hpp"

struct SDL_Window;

namespace engine {

class Audio;
class Backdrop;
class Component;

struct AppConfig {
  std::string title = "Quillo";
  // Open SDL video at all (false for logic tests: no window, no renderer).
  bool video = true;
  // Offscreen video driver, software renderer, window at canvas size.
  bool headless = false;
  int window_width = 540;
  int window_height = 960;
  std::string asset_dir = "assets";
};

// The one application object: owns the clock, the input queue, the scenes and
// the window, and runs frames. A frame is, in order:
//   input dispatch → fixed steps (fixedUpdate, fixed routines) → start of new
//   components → update → routines and delayed calls → lateUpdate → render →
//   end-of-frame routines → destroy sweep → pending scene load → end-of-frame hooks.
class App {
 public:
  explicit App(AppConfig config);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  // Returns the running app (asserts that one exists).
  static App& get();
  static App* instance();
  // The running app's frame number and sound service; 0 and null where no app
  // runs (components made in tests without one).
  static std::int64_t currentFrame();
  static Audio* currentAudio();

  // Opens SDL (video, renderer) as configured; false with a log line on failure.
  bool init();
  const AppConfig& config() const { return config_; }

  Time& time() { return time_; }
  Input& input() { return input_; }
  SceneManager& scenes() { return scenes_; }
  RenderContext& renderContext() { return render_; }
  // Returns the asset cache (sprites, fonts, JSON) rooted at config().asset_dir.
  Resources& resources() { return *resources_; }
  // Returns the sound service (opens the device on first use; silent without one).
  Audio& audio();
  // Starts or stops the platform's text input (on-screen keyboard, IME).
  void setTextInputActive(bool on);

  // Runs one frame of the given real duration.
  void tick(double real_dt_sec);
  // Runs frames in real time until quit; returns the exit code.
  int run();
  // Caps the real-time loop at this many frames a second (0: no cap); the
  // headless driver steps frames itself and is not held back.
  void setTargetFrameRate(int fps) { target_fps_ = fps > 0 ? fps : 0; }
  int targetFrameRate() const { return target_fps_; }
  // Asks the loop to end after this frame.
  void requestQuit() { quit_requested_ = true; }
  bool quitRequested() const { return quit_requested_; }
  // Tells every component the app quits, runs the quit hooks and tears down.
  void shutdown();
  // Tells every component the app goes to the background (true) or returns.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  // Rendering on or off (benchmarks measure update+layout without it).
  void setRenderEnabled(bool on) { render_enabled_ = on; }
  bool renderEnabled() const { return render_enabled_ && render_.renderer != nullptr; }
  // Reads the last rendered frame as RGBA8; false without a renderer.
  bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
  // Writes the current frame as PNG.
  bool saveScreenshot(const std::string& png_path);
  // Saves the next rendered frame as PNG, before it is presented.
  void requestScreenshot(std::string png_path) { screenshot_path_ = std::move(png_path); }
  // True when the last requested screenshot was written.
  bool lastScreenshotOk() const { return screenshot_ok_; }
  // Saves a band of the next rendered frame (the whole frame without one) as
  // PNG, and reports after that frame whether it was written; with rendering
  // off, or a band outside the frame, it reports failure. One capture at a
  // time: a second request while one waits fails at once.
  void requestFrameCapture(std::string png_path, std::optional<FrameBand> band,
                           std::function<void(bool ok)> done);

  // Returns the top-most raycast target at a canvas point, or null.
  Node* raycast(Vec2 canvas_point);
  // Converts window pixels to canvas units.
  Vec2 windowToCanvas(float x, float y) const;

  // Hooks for services that live outside the scene tree.
  void addPreUpdateHook(std::function<void()> fn) { pre_update_hooks_.push_back(std::move(fn)); }
  void addEndOfFrameHook(std::function<void()> fn) { end_hooks_.push_back(std::move(fn)); }
  void addPauseHook(std::function<void(bool)> fn) { pause_hooks_.push_back(std::move(fn)); }
  void addQuitHook(std::function<void()> fn) { quit_hooks_.push_back(std::move(fn)); }

 private:
  void pumpSdlEvents();
  void dispatchInput();
  void dispatchPointer(const Input::RawEvent& e);
  void forEachComponent(const std::function<void(Component&)>& fn);
  void render();
  const Backdrop* topReadyBackdrop(const std::vector<Node*>& tops) const;
  void updateCanvasScale();
#ifdef __EMSCRIPTEN__
  static void webFrame(void* self);
  std::optional<std::chrono::steady_clock::time_point> web_last_frame_;
#endif

  AppConfig config_;
  Time time_;
  Input input_;
  SceneManager scenes_;
  RenderContext render_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Audio> audio_;
  Inspector::Token render_state_;
  Inspector::Token memory_command_;
  SDL_Window* window_ = nullptr;
  bool sdl_video_ = false;
  bool render_enabled_ = true;
  bool quit_requested_ = false;
  int target_fps_ = 0;
  bool paused_ = false;
  bool shut_down_ = false;
  double fixed_accumulator_ = 0.0;
  std::string screenshot_path_;
  bool screenshot_ok_ = false;
  bool presented_ = false;  // a frame has been shown since start-up
  struct FrameCapture {
    std::string path;
    std::optional<FrameBand> band;
    std::function<void(bool)> done;
    std::optional<bool> result;
  };
  std::optional<FrameCapture> capture_;
  bool saveFrame(const std::string& png_path, const std::optional<FrameBand>& band);

  // Pointer gesture state.
  Node* press_node_ = nullptr;
  Component* press_handler_ = nullptr;
  Node* drag_node_ = nullptr;
  bool dragging_ = false;
  bool drag_refused_ = false;
  Vec2 press_position_;
  Vec2 last_position_;

  std::vector<std::function<void()>> pre_update_hooks_;
  std::vector<std::function<void()>> end_hooks_;
  std::vector<std::function<void(bool)>> pause_hooks_;
  std::vector<std::function<void()>> quit_hooks_;
};

}  // namespace engine
