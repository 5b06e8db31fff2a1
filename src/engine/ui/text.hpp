#pragma once

#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace engine {

struct Font;
class Resources;

// A text element: draws its text one glyph per code point, left to right,
// advancing by each glyph's advance, inside the node's rect. The text is put in
// already displayable: a Persian caller shapes it first (joined presentation
// forms in visual order), which is why nothing here reorders or joins. The
// logical text (what the player reads, first letter first) can be kept beside
// it for labels and tests.
//
// Layout wraps at spaces to the rect's width (a word wider than the rect is
// broken between code points), honours line feeds, and records where each
// line starts, in code points of the displayed text. It runs when the text, the
// font or the rect's width changed: at lateUpdate, on forceLayout() and when
// drawing; it needs fonts but no window.
class Text : public Component {
 public:
  enum class HAlign { Left, Center, Right };
  enum class VAlign { Top, Middle, Bottom };

  Text() = default;
  explicit Text(std::string display_text, int font_size = 40, Color c = {});

  // Sets the displayed text; logical_text is what label() reports (empty: the same).
  void setText(std::string display_text, std::string logical_text = {});
  const std::string& text() const { return text_; }
  const std::string& logicalText() const { return logical_.empty() ? text_ : logical_; }

  void setFont(std::string path);
  const std::string& font() const { return font_path_; }
  void setFontSize(int size);
  int fontSize() const { return font_size_; }
  // Shrinks the font (down to min) until the text fits the rect, up to fontSize.
  void setBestFit(bool on, int min_size = 10);
  bool bestFit() const { return best_fit_; }
  int bestFitMin() const { return min_size_; }
  // The most the text may grow to (0: no cap). A caller that broke the lines
  // itself for one size caps it there, so no larger size breaks them again.
  void setSizeCap(int size);
  int sizeCap() const { return size_cap_; }
  // The largest size the text may be drawn at with the player's text size.
  int ceilingSize() const;
  // Wrap at the rect's width (true) or let lines run past it.
  void setWrap(bool on);
  bool wrap() const { return wrap_; }
  void setLineSpacing(float spacing);

  Color color;
  HAlign hAlign = HAlign::Center;
  VAlign vAlign = VAlign::Middle;
  // Draw lines that do not fit the rect's height (false: only the lines that fit).
  bool verticalOverflow = false;
  bool raycastEnabled = false;

  // Lays the text out now against the node's current rect.
  void forceLayout();
  // Code-point index where each line starts (the first is 0), after layout.
  const std::vector<int>& lineStartIndexes() const;
  int lineCount() const { return static_cast<int>(lineStartIndexes().size()); }
  // Size the laid-out text needs, in canvas units.
  float preferredWidth() const;
  float preferredHeight() const;
  // Font size used by the last layout (differs from fontSize with best fit).
  int usedFontSize() const;
  float lineHeight() const;
  // Returns where a laid-out line sits in the node's space (carets, highlights).
  Rect lineRect(int index) const;

  void lateUpdate() override;
  bool raycastTarget() const override;
  void render(RenderContext& ctx, const DrawInfo& info) const override;

 private:
  struct Line {
    int start = 0;  // code points [start, end) are drawn
    int end = 0;
    float width = 0.f;
  };
  struct Layout {
    std::vector<Line> lines;
    std::vector<int> starts;
    std::vector<float> advances;  // per code point, canvas units
    int font_size = 0;
    float line_height = 0.f;
    float max_width = 0.f;
    bool fits = true;
  };

  void markDirty() { dirty_ = true; }
  std::size_t visibleLines(const Rect& r) const;
  float blockTop(const Rect& r, std::size_t visible) const;
  float lineX(const Line& line, const Rect& r) const;
  void ensureLayout(float rect_width, float rect_height) const;
  Layout layoutAt(Resources& res, Font& font, float width_limit) const;

  std::string text_;
  std::string logical_;
  std::u32string code_points_;
  std::string font_path_ = "fonts/Vazirmatn-Regular.ttf";
  int font_size_ = 40;
  bool best_fit_ = false;
  int min_size_ = 10;
  int size_cap_ = 0;
  bool wrap_ = true;
  float line_spacing_ = 1.f;

  // Layout cache, filled lazily, also from const drawing.
  mutable Layout layout_;
  mutable bool dirty_ = true;
  mutable float laid_width_ = -1.f;
  mutable float laid_height_ = -1.f;
  mutable float laid_scale_ = 1.f;
};

}  // namespace engine
