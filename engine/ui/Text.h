// A text element. With rich text on, <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name>, <size=N>,
// <b> and <i> (each closed by its </tag>) split the text into runs of one style; a tag that does
// not parse, or a closing tag with nothing open, is shown as written. Lines break at '\n' and,
// with horizontalOverflow Wrap, where the rectangle's width is reached (after spaces and around
// wide characters, or anywhere in a word longer than the width).
//
// Scene fields: Graphic's, "text", "font" (a font name; the renderer maps it to a face),
// "fontSize" (int), "fontStyle" (Normal | Bold | Italic | BoldAndItalic), "alignment"
// (UpperLeft | UpperCenter | UpperRight | MiddleLeft | MiddleCenter | MiddleRight | LowerLeft |
// LowerCenter | LowerRight), "richText" (bool, default true), "lineSpacing" (default 1),
// "horizontalOverflow" (Wrap | Overflow, default Wrap), "resizeTextForBestFit" (bool, default
// false), "resizeTextMinSize" (int, default 10). With best fit the text is laid out at the largest
// whole size from its font size down to the minimum at which it fits its rectangle (no line wider
// than it, the lines no taller), or at the minimum when none does; sizes set by tags shrink in
// proportion.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Graphic.h"

namespace morvane {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
MORVANE_ENUM_NAMES(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                   "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")

enum class HorizontalWrapMode { Wrap, Overflow };
MORVANE_ENUM_NAMES(HorizontalWrapMode, "Wrap", "Overflow")

/// A stretch of text drawn in one colour, size and style.
struct TextRun {
  std::string text;  ///< UTF-8, without tags; may hold '\n'
  Rgba color;
  float size = 14;
  FontStyle style = FontStyle::Normal;
  bool operator==(const TextRun&) const = default;
};

/// One laid-out line: its runs (no '\n' inside), where each starts, and its extent.
struct TextLine {
  std::vector<TextRun> runs;
  std::vector<float> runX;  ///< x of each run from the line's start
  float width = 0;
  float height = 0;  ///< distance to the next baseline (line spacing applied)
  float maxSize = 0;
};

/// A text element with optional rich-text tags.
class Text : public Graphic {
  MORVANE_COMPONENT(Text)
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  const std::string& font() const { return font_; }
  void SetFont(std::string f) { font_ = std::move(f); }
  int fontSize() const { return fontSize_; }
  void SetFontSize(int s) { fontSize_ = s; }
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s) { fontStyle_ = s; }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  bool richText() const { return richText_; }
  void SetRichText(bool r) { richText_ = r; }
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s) { lineSpacing_ = s; }
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void SetHorizontalOverflow(HorizontalWrapMode m) { horizontalOverflow_ = m; }
  bool resizeTextForBestFit() const { return bestFit_; }
  void SetResizeTextForBestFit(bool on) { bestFit_ = on; }
  int resizeTextMinSize() const { return bestFitMin_; }
  void SetResizeTextMinSize(int s) { bestFitMin_ = s; }
  /// The size the text is laid out at: the font size, or with best fit the size that fits.
  int shownFontSize() const;

  /// The text's runs (one run when rich text is off), coloured with the drawn colour.
  std::vector<TextRun> Runs() const;
  /// The runs split into lines and measured with the installed font metrics, wrapped to the
  /// rectangle's width when wrapping is on.
  std::vector<TextLine> Lines() const;
  /// The same, wrapped to maxWidth (no wrapping when maxWidth <= 0).
  std::vector<TextLine> Lines(float maxWidth) const;
  /// Width of the widest line without wrapping, tags excluded.
  float preferredWidth() const;
  /// Height of all lines.
  float preferredHeight() const;
  /// Where a line of that width starts (its left end, at its top) in local units, given the
  /// alignment and the rectangle; lineTop is the distance from the block's top.
  Vec2 LineOrigin(float lineWidth, float lineTop, float blockHeight) const;

  /// Splits rich text into runs starting from a base colour, size and style.
  static std::vector<TextRun> ParseRichText(const std::string& text, Rgba color, float size, FontStyle style);
  /// A colour by tag value: "#RRGGBB", "#RRGGBBAA" or a name (red, green, blue, white, black,
  /// yellow, cyan, magenta, grey, gray, orange, purple, brown, lime, navy, teal, olive, maroon,
  /// silver, aqua, fuchsia, darkblue, lightblue); false when it is none of them.
  static bool ParseColor(const std::string& value, Rgba& out);

  void Reflect(Reflector& r) override;

 private:
  // The unwrapped size of the text, kept with what it was measured from: game code asks for it
  // every frame, and measuring lays the whole text out.
  struct Measured {
    std::string text, font;
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = false;
    float lineSpacing = 0;
    uint32_t metrics = 0;  // FontMetrics::Generation(); 0: nothing measured yet
    float width = 0, height = 0;
  };
  const Measured& Measure() const;

  mutable Measured measured_;
  std::string text_;
  std::string font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool richText_ = true;
  float lineSpacing_ = 1;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  bool bestFit_ = false;
  int bestFitMin_ = 10;

  std::vector<TextRun> RunsAt(float size) const;
  std::vector<TextLine> LinesAt(float size, float maxWidth) const;
  /// The last fitted size and what it was fitted for: a text is laid out several times a frame.
  struct FitMemo {
    const FontMetrics* metrics = nullptr;
    std::string text, font;
    float width = -1, height = -1;
    int fontSize = 0, min = 0;
    FontStyle style = FontStyle::Normal;
    bool richText = true, wrap = true;
    float lineSpacing = 1;
    int size = 0;
  };
  mutable FitMemo fit_;
};

}  // namespace morvane
