#pragma once

#include <memory>

#include "engine/component.hpp"

struct SDL_Texture;

namespace engine {

// A full-screen cover (a dialog's shade) that keeps a picture of the frame as
// it stands once drawn: everything beneath it and the cover itself. While the
// cover holds still, the app draws that picture in one opaque copy instead of
// the scene beneath and the blended shade, which the software renderer cannot
// afford at full screen every frame. The scene beneath stands still meanwhile,
// as it does behind any modal dialog; a change of the cover's alpha (the
// dialog closing) or of the window's size makes it draw in full again.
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

  mutable std::unique_ptr<SDL_Texture, TextureDeleter> picture_;
  mutable int width_px_ = 0;
  mutable int height_px_ = 0;
  mutable float captured_alpha_ = -1.f;
  mutable float last_alpha_ = -1.f;
  mutable int still_frames_ = 0;
  mutable bool covering_ = false;
  mutable bool valid_ = false;
};

}  // namespace engine
