/*
 * Turns label settings into a TextDraw request for the DrawContext, which does the drawing.
 * Configure reads the settings over the current values, and Draw copies them with the box and its
 * screen transform, skipping empty or off-screen labels.
 */
#include "engine/ui/Text.h"

#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/render/DrawContext.h"
#include "engine/ui/UiRect.h"

namespace ht {

// Names match exactly, including case. On failure x and y stay untouched, so Configure keeps the
// previous alignment after its warning.
bool Text::ParseAlignment(const std::string& name, HAlign& x, VAlign& y) {
  static const struct {
    const char* name;
    HAlign x;
    VAlign y;
  } kNames[] = {
      {"upperLeft", HAlign::Left, VAlign::Top},
      {"upperCenter", HAlign::Center, VAlign::Top},
      {"upperRight", HAlign::Right, VAlign::Top},
      {"middleLeft", HAlign::Left, VAlign::Middle},
      {"middleCenter", HAlign::Center, VAlign::Middle},
      {"middleRight", HAlign::Right, VAlign::Middle},
      {"lowerLeft", HAlign::Left, VAlign::Bottom},
      {"lowerCenter", HAlign::Center, VAlign::Bottom},
      {"lowerRight", HAlign::Right, VAlign::Bottom},
  };
  for (const auto& n : kNames)
    if (name == n.name) {
      x = n.x;
      y = n.y;
      return true;
    }
  return false;
}

void Text::Configure(const Properties& p) {
  Graphic::Configure(p);
  if (p.Has("text")) {
    const std::string raw = p.GetString("text");
    text.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      // Only a backslash followed by n is replaced; other backslashes, including one at the very
      // end, are copied as they are. The second character is skipped so that the n is not printed
      // too.
      if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
        text += '\n';
        ++i;
      } else {
        text += raw[i];
      }
    }
  }
  font = p.GetString("font", font);
  fontSize = p.GetFloat("fontSize", fontSize);
  lineSpacing = p.GetFloat("lineSpacing", lineSpacing);
  if (p.Has("alignment")) {
    const std::string a = p.GetString("alignment");
    if (!ParseAlignment(a, alignX, alignY))
      Log::Warn(p.Where() + ": alignment \"" + a + "\" is not one of upperLeft ... lowerRight");
  }
  wrap = p.GetBool("wrap", wrap);
  outlineWidth = p.GetFloat("outlineWidth", outlineWidth);
  outlineColor = p.GetColor("outlineColor", outlineColor);
}

void Text::Draw(DrawContext& ctx) {
  if (text.empty()) return;
  Affine2 m;
  UiRect* box = nullptr;
  // Prepare fills in both the transform and the box, so neither may be used before it succeeds.
  if (!Prepare(ctx, m, box)) return;
  const Vec2 mn = box->rectMin(), sz = box->rectSize();
  if (!ctx.OnScreen(m, mn, mn + sz)) return;
  TextDraw t;
  t.text = text;
  t.font = font;
  t.fontSize = fontSize;
  t.lineSpacing = lineSpacing;
  t.color = DrawColor();
  t.outlineColor = outlineColor;
  // The outline fades with the text: an outline alpha of 0.8 under a text alpha of 0.5 draws at
  // 0.4.
  t.outlineColor.a *= t.color.a;
  t.outlineWidth = outlineWidth;
  t.alignX = alignX;
  t.alignY = alignY;
  t.wrap = wrap;
  t.rectMin = mn;
  t.rectSize = sz;
  t.toScreen = m;
  ctx.DrawText(std::move(t));
}

}  // namespace ht
