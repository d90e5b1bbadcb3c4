#include "engine/ui/Text.h"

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
    float ch[4] = {1, 1, 1, 1};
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
  for (const Named& n : kNames)
    if (v == n.name) {
      out = {((n.rgb >> 16) & 0xFF) / 255.0f, ((n.rgb >> 8) & 0xFF) / 255.0f, (n.rgb & 0xFF) / 255.0f, 1};
      return true;
    }
  return false;
}

std::vector<TextRun> Text::ParseRichText(const std::string& s, Rgba color, float size, FontStyle style) {
  std::vector<TextRun> runs;
  std::vector<Rgba> colors;
  std::vector<float> sizes;
  int bold = 0, italic = 0;
  std::string pending;
  auto current = [&] {
    TextRun r;
    r.color = colors.empty() ? color : colors.back();
    r.size = sizes.empty() ? size : sizes.back();
    FontStyle st = style;
    if (bold > 0) st = WithBold(st, true);
    if (italic > 0) st = WithItalic(st, true);
    r.style = st;
    return r;
  };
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
      pending += '<';  // not a tag: show it and read on after the '<'
      ++i;
    }
  }
  flush();
  return runs;
}

std::vector<TextRun> Text::Runs() const {
  Rgba c = drawColor();
  auto size = static_cast<float>(fontSize_);
  if (richText_) return ParseRichText(text_, c, size, fontStyle_);
  std::vector<TextRun> runs;
  if (!text_.empty()) runs.push_back({text_, c, size, fontStyle_});
  return runs;
}

std::vector<TextLine> Text::Lines() const {
  const FontMetrics& fm = FontMetrics::Current();
  std::vector<TextLine> lines(1);
  auto addPiece = [&](const TextRun& run, std::string piece) {
    TextLine& line = lines.back();
    float w = 0;
    for (uint32_t cp : DecodeUtf8(piece)) w += fm.Advance(cp, run.size, run.style, font_);
    line.runX.push_back(line.width);
    line.width += w;
    line.maxSize = std::max(line.maxSize, run.size);
    TextRun r = run;
    r.text = std::move(piece);
    line.runs.push_back(std::move(r));
  };
  for (const TextRun& run : Runs()) {
    size_t start = 0;
    while (true) {
      size_t nl = run.text.find('\n', start);
      std::string piece = run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!piece.empty()) addPiece(run, std::move(piece));
      if (nl == std::string::npos) break;
      if (lines.back().maxSize == 0) lines.back().maxSize = run.size;  // an empty line keeps its height
      lines.emplace_back();
      start = nl + 1;
    }
  }
  for (TextLine& l : lines) {
    if (l.maxSize == 0) l.maxSize = static_cast<float>(fontSize_);
    l.height = fm.LineHeight(l.maxSize, font_) * lineSpacing_;
  }
  return lines;
}

float Text::preferredWidth() const {
  float w = 0;
  for (const TextLine& l : Lines()) w = std::max(w, l.width);
  return w;
}

float Text::preferredHeight() const {
  float h = 0;
  for (const TextLine& l : Lines()) h += l.height;
  return h;
}

Vec2 Text::LineOrigin(float lineWidth, float lineTop, float blockHeight) const {
  RectTransform* rt = rectTransform();
  RectF r = rt ? rt->rect() : RectF{};
  int a = static_cast<int>(alignment_);
  float hx = (a % 3) * 0.5f, vy = (a / 3) * 0.5f;  // 0 left/upper .. 1 right/lower
  float x = r.x + (r.width - lineWidth) * hx;
  float top = r.yMax() - (r.height - blockHeight) * vy;
  return {x, top - lineTop};
}

void Text::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Field("text", text_);
  r.Field("font", font_);
  r.Field("fontSize", fontSize_);
  r.Field("fontStyle", fontStyle_);
  r.Field("alignment", alignment_);
  r.Field("richText", richText_);
  r.Field("lineSpacing", lineSpacing_);
}

}  // namespace morvane
