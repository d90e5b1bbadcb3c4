/*
 * Turns a string into styled runs, then into measured lines placed in a rectangle. ParseRichText
 * splits the tags into runs, RunsAt scales them for best fit, and LinesAt measures each code point
 * with the current font metrics and wraps. Drawing size comes from shownFontSize, which tries
 * sizes through LinesAt, because Lines would call it back without end. Fitted and unwrapped sizes
 * are cached beside the settings they are compared with, so setters clear nothing; a new setting
 * that affects layout has to join those comparisons.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Text);

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Changes the bold half and keeps the italic half: Italic with bold on becomes BoldAndItalic.
FontStyle WithBold(FontStyle s, bool on) {
  bool italic = s == FontStyle::Italic || s == FontStyle::BoldAndItalic;
  return on ? (italic ? FontStyle::BoldAndItalic : FontStyle::Bold)
            : (italic ? FontStyle::Italic : FontStyle::Normal);
}
FontStyle WithItalic(FontStyle s, bool on) {
  bool bold = s == FontStyle::Bold || s == FontStyle::BoldAndItalic;
  return on ? (bold ? FontStyle::BoldAndItalic : FontStyle::Italic)
            : (bold ? FontStyle::Bold : FontStyle::Normal);
}

}  // namespace

bool Text::ParseColor(const std::string& v, Rgba& out) {
  if (!v.empty() && v[0] == '#') {
    if (v.size() != 7 && v.size() != 9) return false;
    // Alpha stays 1 when only six digits are given.
    float ch[4] = {1, 1, 1, 1};
    // Reads one pair of digits per step: in "#FF8000", i = 2 reads "80", so ch[1] is 128/255. The
    // output is written after the whole value has parsed, so a bad digit leaves it untouched.
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      int hi = HexDigit(v[i + 1]), lo = HexDigit(v[i + 2]);
      if (hi < 0 || lo < 0) return false;
      ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  struct Named {
    const char* name;
    uint32_t rgb;
  };
  static constexpr Named kNames[] = {
      {"red", 0xFF0000},     {"green", 0x008000},    {"blue", 0x0000FF},      {"white", 0xFFFFFF},
      {"black", 0x000000},   {"yellow", 0xFFFF00},   {"cyan", 0x00FFFF},      {"magenta", 0xFF00FF},
      {"grey", 0x808080},    {"gray", 0x808080},     {"orange", 0xFFA500},    {"purple", 0x800080},
      {"brown", 0xA52A2A},   {"lime", 0x00FF00},     {"navy", 0x000080},      {"teal", 0x008080},
      {"olive", 0x808000},   {"maroon", 0x800000},   {"silver", 0xC0C0C0},    {"aqua", 0x00FFFF},
      {"fuchsia", 0xFF00FF}, {"darkblue", 0x0000A0}, {"lightblue", 0xADD8E6},
  };
  // The match is exact and case-sensitive: "Red" is not found.
  for (const Named& n : kNames)
    if (v == n.name) {
      out = {((n.rgb >> 16) & 0xFF) / 255.0f, ((n.rgb >> 8) & 0xFF) / 255.0f, (n.rgb & 0xFF) / 255.0f, 1};
      return true;
    }
  return false;
}

std::vector<TextRun> Text::ParseRichText(const std::string& s, Rgba color, float size, FontStyle style) {
  std::vector<TextRun> runs;
  // Colours and sizes are stacks, so a closing tag returns to the enclosing value. Bold and italic
  // need only a depth. The kinds are independent, so their tags may overlap in any order.
  std::vector<Rgba> colors;
  std::vector<float> sizes;
  int bold = 0, italic = 0;
  std::string pending;
  auto current = [&] {
    TextRun r;
    r.color = colors.empty() ? color : colors.back();
    r.size = sizes.empty() ? size : sizes.back();
    FontStyle st = style;
    // Tags only add to the base style; a closing tag cannot take away bold that the component
    // itself sets.
    if (bold > 0) st = WithBold(st, true);
    if (italic > 0) st = WithItalic(st, true);
    r.style = st;
    return r;
  };
  // Ends the pending text in the style in force, so it must run before a tag changes that style.
  // Equal neighbours are joined: "a<b></b>c" gives a single run, "ac".
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun r = current();
    r.text = pending;
    pending.clear();
    if (!runs.empty() && runs.back().color == r.color && runs.back().size == r.size &&
        runs.back().style == r.style)
      runs.back().text += r.text;
    else
      runs.push_back(std::move(r));
  };
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '<') {
      pending += s[i++];
      continue;
    }
    size_t close = s.find('>', i + 1);
    if (close == std::string::npos) {
      pending += s.substr(i);
      break;
    }
    std::string tag = s.substr(i + 1, close - i - 1);
    bool ok = true;
    if (tag == "b" || tag == "i") {
      flush();
      (tag == "b" ? bold : italic)++;
    } else if (tag == "/b" || tag == "/i") {
      int& depth = tag == "/b" ? bold : italic;
      if (depth > 0) {
        flush();
        --depth;
      } else {
        ok = false;
      }
    } else if (tag.rfind("color=", 0) == 0) {
      Rgba c;
      if (ParseColor(tag.substr(6), c)) {
        flush();
        colors.push_back(c);
      } else {
        ok = false;
      }
    } else if (tag == "/color") {
      if (!colors.empty()) {
        flush();
        colors.pop_back();
      } else {
        ok = false;
      }
    } else if (tag.rfind("size=", 0) == 0) {
      std::string v = tag.substr(5);
      char* end = nullptr;
      float n = std::strtof(v.c_str(), &end);
      // The whole value must be a number above zero, so "12px" and "0" are shown as text.
      if (!v.empty() && end && *end == '\0' && n > 0) {
        flush();
        sizes.push_back(n);
      } else {
        ok = false;
      }
    } else if (tag == "/size") {
      if (!sizes.empty()) {
        flush();
        sizes.pop_back();
      } else {
        ok = false;
      }
    } else {
      ok = false;
    }
    if (ok) {
      i = close + 1;
    } else {
      // Only the '<' is consumed, so a real tag further on still counts: "<x<b>" shows "<x" and
      // then turns bold on.
      pending += '<';  // not a tag: show it and read on after the '<'
      ++i;
    }
  }
  // Text after the last tag is still pending here.
  flush();
  return runs;
}

std::vector<TextRun> Text::Runs() const {
  return RunsAt(static_cast<float>(shownFontSize()));
}

std::vector<TextRun> Text::RunsAt(float size) const {
  Rgba c = drawColor();
  std::vector<TextRun> runs;
  if (richText_) {
    runs = ParseRichText(text_, c, size, fontStyle_);
    // Tag sizes are written for the font size; a fitted text scales them with it.
    if (size != static_cast<float>(fontSize_) && fontSize_ > 0)
      for (TextRun& r : runs)
        if (r.size != size) r.size *= size / static_cast<float>(fontSize_);
    return runs;
  }
  if (!text_.empty()) runs.push_back({text_, c, size, fontStyle_});
  return runs;
}

std::vector<TextLine> Text::Lines() const {
  float width = 0;
  // Overflow leaves the width at 0, which means no wrapping further down.
  if (horizontalOverflow_ == HorizontalWrapMode::Wrap)
    if (RectTransform* rt = rectTransform()) width = rt->rect().width;
  return Lines(width);
}

int Text::shownFontSize() const {
  RectTransform* rt = bestFit_ ? rectTransform() : nullptr;
  if (!rt) return fontSize_;
  const RectF r = rt->rect();
  const bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
  FitMemo& m = fit_;
  const FontMetrics* metrics = &FontMetrics::Current();
  // A size above 0 marks the memo as filled, since a fitted size is at least 1.
  if (m.size > 0 && m.metrics == metrics && m.text == text_ && m.font == font_ && m.width == r.width &&
      m.height == r.height && m.fontSize == fontSize_ && m.min == bestFitMin_ && m.style == fontStyle_ &&
      m.richText == richText_ && m.wrap == wrap && m.lineSpacing == lineSpacing_)
    return m.size;
  const int hi = std::max(1, fontSize_);
  // Keeps the minimum within 1..hi, as std::clamp needs ordered bounds and the search a valid
  // lower end.
  const int lo = std::clamp(bestFitMin_, 1, hi);
  // Half a unit of slack: a size that fits exactly must not be refused for rounding.
  auto fits = [&](int size) {
    float height = 0;
    for (const TextLine& l : LinesAt(static_cast<float>(size), wrap ? r.width : 0)) {
      if (l.width > r.width + 0.5f) return false;
      height += l.height;
    }
    return height <= r.height + 0.5f;
  };
  int size = lo;
  // Searches downwards, so the first size that fits is the largest. The minimum is not tested, as
  // it is the answer anyway. Each try is a full layout: sizes 20 down to 10 can cost ten.
  for (int s = hi; s > lo; --s)
    if (fits(s)) {
      size = s;
      break;
    }
  // The values follow the order in which FitMemo declares its members; change both together.
  m = {metrics,     text_,      font_,     r.width, r.height,     fontSize_,
       bestFitMin_, fontStyle_, richText_, wrap,    lineSpacing_, size};
  return size;
}

namespace {

struct Glyph {
  uint32_t cp;
  // Index into the run list, from which emit takes colour, size and style.
  size_t run;
  float advance;
};

bool IsSpace(uint32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0x3000;
}

}  // namespace

std::vector<TextLine> Text::Lines(float maxWidth) const {
  return LinesAt(static_cast<float>(shownFontSize()), maxWidth);
}

std::vector<TextLine> Text::LinesAt(float size, float maxWidth) const {
  const FontMetrics& fm = FontMetrics::Current();
  std::vector<TextRun> runs = RunsAt(size);
  // Glyphs of each hard line.
  std::vector<std::vector<Glyph>> hard(1);
  for (size_t r = 0; r < runs.size(); ++r)
    for (uint32_t cp : DecodeUtf8(runs[r].text)) {
      // Starts a new hard line, even an empty one: "a\n" yields two lines.
      if (cp == '\n') {
        hard.emplace_back();
        continue;
      }
      hard.back().push_back({cp, r, fm.Advance(cp, runs[r].size, runs[r].style, font_)});
    }
  std::vector<TextLine> lines;
  // Adds the glyphs from..to-1 as one line. A new piece begins where the run changes, and runX
  // records the width reached so far as its start.
  auto emit = [&](const std::vector<Glyph>& g, size_t from, size_t to) {
    TextLine line;
    while (to > from && IsSpace(g[to - 1].cp)) --to;  // trailing spaces take no room
    for (size_t i = from; i < to; ++i) {
      const TextRun& src = runs[g[i].run];
      if (line.runs.empty() || !(i > from && g[i - 1].run == g[i].run)) {
        TextRun piece = src;
        piece.text.clear();
        line.runs.push_back(piece);
        line.runX.push_back(line.width);
      }
      AppendUtf8(line.runs.back().text, g[i].cp);
      line.width += g[i].advance;
      line.maxSize = std::max(line.maxSize, src.size);
    }
    lines.push_back(std::move(line));
  };
  for (const std::vector<Glyph>& g : hard) {
    size_t start = 0;
    while (true) {
      if (maxWidth <= 0) {
        emit(g, 0, g.size());
        break;
      }
      // Take glyphs while they fit; break at the last chance to break, or before the glyph
      // that does not fit when a word alone is too long.
      float w = 0;
      size_t i = start, lastBreak = start;
      for (; i < g.size(); ++i) {
        bool wide = ApproximateFontMetrics::IsWide(g[i].cp);
        // A break is allowed after a space and on either side of a wide character.
        if (i > start && (IsSpace(g[i - 1].cp) || wide || ApproximateFontMetrics::IsWide(g[i - 1].cp)))
          lastBreak = i;
        // Spaces do not overflow a line, since emit trims them at its end. Requiring i > start
        // puts at least one glyph on a line, so the loop advances even when a glyph is wider than
        // maxWidth.
        if (!IsSpace(g[i].cp) && w + g[i].advance > maxWidth + 1e-4f && i > start) break;
        w += g[i].advance;
      }
      if (i >= g.size()) {
        emit(g, start, g.size());
        break;
      }
      // With advances of 10 and a width of 50, "abc defg" overflows at "e" (index 5); the last
      // break is at 4, so "abc" is emitted and "defg" starts the next line.
      size_t cut = lastBreak > start ? lastBreak : i;
      emit(g, start, cut);
      start = cut;
      while (start < g.size() && IsSpace(g[start].cp)) ++start;  // the break eats its spaces
      // Spaces left over after a break do not make a line of their own.
      if (start >= g.size()) break;
    }
  }
  for (TextLine& l : lines) {
    // Lines that are empty or hold only spaces have no glyph size, so the base size gives them
    // their height.
    if (l.maxSize == 0) l.maxSize = size;
    l.height = fm.LineHeight(l.maxSize, font_) * lineSpacing_;
  }
  return lines;
}

const Text::Measured& Text::Measure() const {
  Measured& m = measured_;
  const uint32_t metrics = FontMetrics::Generation();
  // A changed generation forces a new measurement even for the same text.
  if (m.metrics == metrics && m.text == text_ && m.font == font_ && m.fontSize == fontSize_ &&
      m.fontStyle == fontStyle_ && m.richText == richText_ && m.lineSpacing == lineSpacing_)
    return m;
  m.width = m.height = 0;
  // Width 0 turns wrapping off, so only '\n' splits the lines measured here.
  for (const TextLine& l : Lines(0)) {
    m.width = std::max(m.width, l.width);
    m.height += l.height;
  }
  m.text = text_;
  m.font = font_;
  m.fontSize = fontSize_;
  m.fontStyle = fontStyle_;
  m.richText = richText_;
  m.lineSpacing = lineSpacing_;
  m.metrics = metrics;
  return m;
}

float Text::preferredWidth() const {
  return Measure().width;
}

float Text::preferredHeight() const {
  return Measure().height;
}

Vec2 Text::LineOrigin(float lineWidth, float lineTop, float blockHeight) const {
  RectTransform* rt = rectTransform();
  RectF r = rt ? rt->rect() : RectF{};
  int a = static_cast<int>(alignment_);
  // Relies on TextAnchor's order of three columns per row: MiddleRight is 5, so hx is 1 and vy
  // 0.5.
  float hx = (a % 3) * 0.5f, vy = (a / 3) * 0.5f;  // 0 left/upper .. 1 right/lower
  float x = r.x + (r.width - lineWidth) * hx;
  // y grows upwards. A block taller than the rectangle makes the free height negative: 120 in 100,
  // aligned low, starts 20 above the top edge.
  float top = r.yMax() - (r.height - blockHeight) * vy;
  return {x, top - lineTop};
}

void Text::Reflect(Reflector& r) {
  // Adds Graphic's own fields, which an override would otherwise drop.
  Graphic::Reflect(r);
  r.Field("text", text_);
  r.Field("font", font_);
  r.Field("fontSize", fontSize_);
  r.Field("fontStyle", fontStyle_);
  r.Field("alignment", alignment_);
  r.Field("richText", richText_);
  r.Field("lineSpacing", lineSpacing_);
  r.Field("horizontalOverflow", horizontalOverflow_);
  r.Field("resizeTextForBestFit", bestFit_);
  r.Field("resizeTextMinSize", bestFitMin_);
}

}  // namespace morvane
