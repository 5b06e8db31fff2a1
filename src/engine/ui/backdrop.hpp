#pragma once

#include <cstdint>
#include <memory>

#include "engine/component.hpp"
#include "engine/render/resources.hpp"

struct SDL_Texture;

namespace engine {

// A cover (on a dialog's panel, after its picture) that keeps a picture of the
// frame as it stands once drawn: everything beneath it, the shade, and the
// components before it on its own node. While they hold still, the app draws
// that picture in one opaque copy instead of the scene beneath, the blended
// shade and the panel, which the software renderer cannot afford every frame.
// The scene beneath stands still meanwhile, as it does behind any modal
// dialog; a change of the cover's alpha (the dialog closing), of its node's
// place or size, of a picture it covers on that node, or of the window's size
// makes it draw in full again.
class Backdrop : public Component {
 public:
  Backdrop();
  ~Backdrop() override;

  // Whether the app may skip what lies beneath and let this draw it.
  bool ready(const RenderContext& ctx) const;
  // Set by the app before each frame: true when it skipped what lies beneath.
  void setCovering(bool covering) const { covering_ = covering; }

  void render(RenderContext& ctx, const DrawInfo& info) const override;
  void onDisable() override;

 private:
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
  };
  void capture(RenderContext& ctx, float alpha) const;
  // What the picture shows of its own node: where the node stands and the
  // components drawn before this one.
  std::uint64_t coveredLook(const DrawInfo& info) const;

  mutable std::unique_ptr<SDL_Texture, TextureDeleter> picture_;
  mutable BudgetHold hold_;  // the picture's share of the picture budget
  mutable int width_px_ = 0;
  mutable int height_px_ = 0;
  mutable float captured_alpha_ = -1.f;
  mutable float last_alpha_ = -1.f;
  mutable std::uint64_t captured_look_ = 0;
  mutable std::uint64_t last_look_ = 0;
  mutable int still_frames_ = 0;
  mutable bool covering_ = false;
  mutable bool valid_ = false;
};

}  // namespace engine
