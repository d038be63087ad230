/*
 * Turns a text label into textured quads and caches fonts, layouts and rasterised line pictures on
 * the way. Draw picks a pixel size from the label's screen scale, has LayOut split the text, then
 * asks Line for each line's picture and places it in the label's own units before transforming it
 * to the screen. Layouts and pictures age by frame_, so EndFrame has to run once per frame. On the
 * software renderer a quad goes to quads_ first and falls back to triangles.
 */
#include "platform/sdl/SdlText.h"

#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace ht {
namespace {

SDL_Color ToSdl(Color c) {
  auto u8 = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); };
  return {u8(c.r), u8(c.g), u8(c.b), u8(c.a)};
}

// SDL_ttf measures UTF-8 strings; a word ends at a space.
std::vector<std::string> Words(const std::string& paragraph) {
  std::vector<std::string> out;
  size_t start = 0;
  // The <= lets an empty paragraph or a trailing space yield a last empty word; "a", two spaces,
  // "b" gives "a", "" and "b", so joining with spaces restores both.
  while (start <= paragraph.size()) {
    size_t end = paragraph.find(' ', start);
    if (end == std::string::npos) end = paragraph.size();
    out.push_back(paragraph.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

SdlText::SdlText(SDL_Renderer* renderer, SdlRendererQuads& quads)
    : renderer_(renderer), quads_(quads) {
  ttfReady_ = TTF_WasInit() > 0 || TTF_Init() == 0;
  if (!ttfReady_) Log::Error(std::string("SDL_ttf failed to start: ") + TTF_GetError());
}

void SdlText::Free(LineTexture& line) {
  if (line.pixels) {
    // Scaled copies are keyed by the surface's address, so they go before it is freed; a later
    // surface at the same address would otherwise match them.
    quads_.Forget(line.pixels);
    SDL_FreeSurface(line.pixels);
  }
  if (line.texture) SDL_DestroyTexture(line.texture);
  line = {};
}

// Free uses quads_ and destroys textures, so both the quads object and the renderer must still be
// alive here.
SdlText::~SdlText() {
  for (auto& [k, l] : lines_) Free(l);
  for (auto& [k, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
}

int SdlText::RasterSize(float wanted) {
  if (wanted < 1) return 0;
  if (wanted <= 24) return static_cast<int>(std::lround(wanted));
  constexpr double kStep = 1.04;
  // Snaps to the nearest power of 1.04: 50 gives 99.7 steps, rounded to 100, and 1.04^100 is 50.5,
  // so 51; a wanted 51 lands on 51 too and shares its font and pictures.
  const double steps = std::round(std::log(wanted) / std::log(kStep));
  return static_cast<int>(std::lround(std::pow(kStep, steps)));
}

std::string SdlText::FontPath(const std::string& name) const {
  if (!Assets::IsSafeName(name)) return {};
  for (const char* ext : {".ttf", ".otf"}) {
    const std::string p = Assets::Root() + "/fonts/" + name + ext;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

TTF_Font* SdlText::Font(const std::string& name, int size, int outline) {
  const auto key = std::make_tuple(name, size, outline);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) {
    it->second.lastUsed = frame_;
    return it->second.font;
  }
  TTF_Font* font = nullptr;
  std::string path = FontPath(name);
  if (path.empty() && name != Text::kDefaultFont) {
    if (!reportedFonts_[name])
      Log::Error("font \"" + name + "\" not found; using " + Text::kDefaultFont);
    reportedFonts_[name] = true;
    path = FontPath(Text::kDefaultFont);
  }
  if (!path.empty()) font = TTF_OpenFont(path.c_str(), size);
  if (!font && !reportedFonts_[name + "/open"]) {
    Log::Error("font \"" + name + "\" could not be opened: " + TTF_GetError());
    reportedFonts_[name + "/open"] = true;
  }
  if (font) {
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // The outline is a setting of the font object itself, so outlined and plain text need separate
    // entries.
    if (outline > 0) TTF_SetFontOutline(font, outline);
  }
  // Stored even when null, so a font that would not open is not tried again for this name, size
  // and outline.
  fonts_[key] = {font, frame_};
  return font;
}

const SdlText::Layout& SdlText::LayOut(TTF_Font* font, const std::string& fontName, int size,
                                       const TextDraw& t, int wrapWidth) {
  // Line spacing and alignment stay out of the key because Draw applies them afterwards; wrapWidth
  // is in raster pixels, like the measures.
  std::string key = fontName;
  key += '\x1f';
  key += std::to_string(size);
  key += '\x1f';
  key += std::to_string(wrapWidth);
  key += '\x1f';
  key += t.text;
  Layout& l = layouts_[key];
  l.lastUsed = frame_;
  // A new entry starts with lineSkip 0, so a positive value marks a layout that is already filled.
  if (l.lineSkip > 0) return l;
  l.lineSkip = TTF_FontLineSkip(font);
  l.height = TTF_FontHeight(font);
  auto width = [&](const std::string& s) {
    int w = 0, h = 0;
    if (!s.empty()) TTF_SizeUTF8(font, s.c_str(), &w, &h);
    return w;
  };
  size_t start = 0;
  while (start <= t.text.size()) {
    size_t end = t.text.find('\n', start);
    if (end == std::string::npos) end = t.text.size();
    const std::string paragraph = t.text.substr(start, end - start);
    start = end + 1;
    if (wrapWidth <= 0) {
      l.lines.push_back(paragraph);
      l.widths.push_back(width(paragraph));
      continue;
    }
    std::string line;
    for (const std::string& word : Words(paragraph)) {
      const std::string candidate = line.empty() ? word : line + " " + word;
      // The first word of a line is taken whatever its width, so a word wider than wrapWidth gets
      // a line of its own, uncut.
      if (!line.empty() && width(candidate) > wrapWidth) {
        l.lines.push_back(line);
        l.widths.push_back(width(line));
        line = word;
      } else {
        line = candidate;
      }
    }
    // Pushed even when empty, so a blank paragraph keeps its place and Draw leaves a gap for it.
    l.lines.push_back(line);
    l.widths.push_back(width(line));
  }
  return l;
}

SdlText::LineTexture* SdlText::Line(TTF_Font* font, const std::string& key, const std::string& text,
                                    SDL_Color color) {
  LineTexture& lt = lines_[key];
  lt.lastUsed = frame_;
  if (lt.texture) return &lt;
  // Alpha is left out of both the picture and its key, so a fading label reuses one texture.
  color.a = 255;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), color);
  if (!s) return nullptr;
  lt.texture = SDL_CreateTextureFromSurface(renderer_, s);
  lt.width = s->w;
  lt.height = s->h;
  if (quads_.software() && lt.texture)
    lt.pixels = s;
  else
    SDL_FreeSurface(s);
  if (lt.texture) {
    SDL_SetTextureBlendMode(lt.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(lt.texture, SDL_ScaleModeLinear);
  }
  return lt.texture ? &lt : nullptr;
}

void SdlText::Draw(const TextDraw& t, int screenHeight) {
  if (!ttfReady_ || t.text.empty() || t.fontSize <= 0) return;
  const float scale = t.toScreen.ScaleFactor();
  const int size = RasterSize(t.fontSize * scale);
  if (size <= 0) return;
  TTF_Font* font = Font(t.font, size, 0);
  if (!font) return;
  const float f = t.fontSize / size;  // local units per raster pixel
  // Font size 12 at scale 2 gives size 24 and f 0.5, so a rectangle 100 wide wraps at 200 raster
  // pixels.
  const int wrapWidth = t.wrap ? std::max(1, static_cast<int>(t.rectSize.x / f)) : 0;
  const Layout& l = LayOut(font, t.font, size, t, wrapWidth);
  const float skip = l.lineSkip * t.lineSpacing * f;
  // The last line counts with its height, not its skip: three lines with skip 15 and scaled height
  // 14 take 2 * 15 + 14 = 44.
  const float total = (l.lines.size() - 1) * skip + l.height * f;
  const float boxTop = t.rectMin.y + t.rectSize.y;
  float top = boxTop;
  if (t.alignY == VAlign::Middle) top = t.rectMin.y + t.rectSize.y * 0.5f + total * 0.5f;
  if (t.alignY == VAlign::Bottom) top = t.rectMin.y + total;

  // In raster pixels, and at least 1 so that a thin outline does not vanish: width 2 with f 0.5
  // gives 4.
  const int outline =
      t.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(t.outlineWidth / f))) : 0;
  TTF_Font* outlined = outline > 0 ? Font(t.font, size, outline) : nullptr;
  const std::string base = t.font + '\x1f' + std::to_string(size) + '\x1f';

  auto quad = [&](const LineTexture& line, float x0, float yTop, float w, float h, Color c) {
    // The colour is in the picture; only the alpha is left to the quad.
    const SDL_Color col{255, 255, 255, ToSdl(c).a};
    const Vec2 p[4] = {t.toScreen.Apply({x0, yTop - h}), t.toScreen.Apply({x0 + w, yTop - h}),
                       t.toScreen.Apply({x0 + w, yTop}), t.toScreen.Apply({x0, yTop})};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {{p[i].x, screenHeight - p[i].y}, col, {uv[i][0], uv[i][1]}};
    if (quads_.software() && quads_.Draw(line.texture, line.pixels, v)) return;
    static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, line.texture, v, 4, kIdx, 6);
  };
  auto colourKey = [](Color c) {
    const SDL_Color s = ToSdl(c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", s.r, s.g, s.b);
    return std::string(buf);
  };

  for (size_t i = 0; i < l.lines.size(); ++i) {
    if (l.lines[i].empty()) continue;
    const float w = l.widths[i] * f;
    float x = t.rectMin.x;
    if (t.alignX == HAlign::Center) x = t.rectMin.x + (t.rectSize.x - w) * 0.5f;
    if (t.alignX == HAlign::Right) x = t.rectMin.x + t.rectSize.x - w;
    const float lineTop = top - i * skip;
    // The outline goes first so the fill covers its inside; its picture starts one outline width
    // further out, hence the shift left and up.
    if (outlined && t.outlineColor.a > 0) {
      const std::string key =
          base + std::to_string(outline) + '\x1f' + colourKey(t.outlineColor) + l.lines[i];
      if (LineTexture* o = Line(outlined, key, l.lines[i], ToSdl(t.outlineColor)))
        quad(*o, x - outline * f, lineTop + outline * f, o->width * f, o->height * f,
             t.outlineColor);
    }
    const std::string key = base + "0\x1f" + colourKey(t.color) + l.lines[i];
    if (LineTexture* lt = Line(font, key, l.lines[i], ToSdl(t.color)))
      quad(*lt, x, lineTop, lt->width * f, lt->height * f, t.color);
  }
}

void SdlText::EndFrame() {
  for (auto it = lines_.begin(); it != lines_.end();) {
    // A line last used in frame 10 is freed at the end of frame 131, the first time the difference
    // exceeds 120.
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      Free(it->second);
      it = lines_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(layouts_,
                [&](const auto& kv) { return frame_ - kv.second.lastUsed > kKeepFrames; });
  ++frame_;
}

}  // namespace ht
