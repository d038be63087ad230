#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/RenderList.h"
#include "platform/sdl/SdlRendererQuads.h"

typedef struct _TTF_Font TTF_Font;

namespace ht {

// Text labels on one SDL renderer through SDL2_ttf. Lines are laid out with the font's
// measures, rasterised once per font, pixel size, colour and string, and drawn as quads
// (alpha fades only change the quad). What goes unused for a while is freed.
class SdlText {
 public:
  // Frames an unused layout or line texture is kept.
  static constexpr uint64_t kKeepFrames = 120;

  SdlText(SDL_Renderer* renderer, SdlRendererQuads& quads);
  ~SdlText();
  SdlText(const SdlText&) = delete;
  SdlText& operator=(const SdlText&) = delete;

  // Lays out and draws one label; `screenHeight` turns screen rows into SDL's top-down ones.
  void Draw(const TextDraw& text, int screenHeight);
  // Call once per drawn frame: ages and frees the caches.
  void EndFrame();
  size_t cachedLines() const { return lines_.size(); }

  // The pixel size a label is rasterised at for a wanted one: whole pixels for small
  // text, then steps of about 4%, so scaling animations reuse a few sizes.
  static int RasterSize(float wanted);

 private:
  struct LineTexture {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;  // kept for the software renderer's scaled copies
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
  };
  struct Layout {
    std::vector<std::string> lines;
    std::vector<int> widths;
    int lineSkip = 0;
    int height = 0;
    uint64_t lastUsed = 0;
  };

  TTF_Font* Font(const std::string& name, int pixelSize, int outline);
  const Layout& LayOut(TTF_Font* font, const std::string& fontName, int size, const TextDraw& t,
                       int wrapWidth);
  LineTexture* Line(TTF_Font* font, const std::string& key, const std::string& text,
                    SDL_Color color);
  void Free(LineTexture& line);
  std::string FontPath(const std::string& name) const;

  SDL_Renderer* renderer_;
  SdlRendererQuads& quads_;
  struct OpenFont {
    TTF_Font* font = nullptr;
    uint64_t lastUsed = 0;
  };
  std::map<std::tuple<std::string, int, int>, OpenFont> fonts_;  // name, pixel size, outline
  std::map<std::string, Layout> layouts_;
  std::map<std::string, LineTexture> lines_;
  std::map<std::string, bool> reportedFonts_;
  uint64_t frame_ = 1;
  bool ttfReady_ = false;
};

}  // namespace ht
