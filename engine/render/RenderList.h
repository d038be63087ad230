#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Affine2.h"
#include "engine/render/View.h"

namespace ht {

class Runtime;

// Everything below is in screen pixels, origin bottom-left, Y up. Texture coordinates
// run 0..1 with v = 0 at the picture's top row (as image files and SDL store them).
struct DrawVertex {
  Vec2 position;
  Color color;
  Vec2 uv;
  bool operator==(const DrawVertex&) const = default;
};

enum class BlendMode { Alpha, Additive };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct ScreenRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  ScreenRect Intersect(const ScreenRect& o) const;
  bool operator==(const ScreenRect&) const = default;
};

// A text label for the platform to lay out and rasterise: its box and sizes are in the
// label's own units; `toScreen` carries them to the screen (rotation and scale included).
struct TextDraw {
  std::string text;
  std::string font;
  float fontSize = 36;
  float lineSpacing = 1;
  Color color;
  Color outlineColor = Color::Black();
  float outlineWidth = 0;  // 0: no outline
  HAlign alignX = HAlign::Center;
  VAlign alignY = VAlign::Middle;
  bool wrap = true;
  Vec2 rectMin;
  Vec2 rectSize;
  Affine2 toScreen;
  bool operator==(const TextDraw&) const = default;
};

// One sortable piece: a triangle mesh (with one texture) or a text label.
struct DrawItem {
  int layer = 0;
  int order = 0;
  float depth = 0;  // larger is farther: drawn first
  uint32_t sequence = 0;
  int sprite = -1;  // SpriteCatalog id; -1: untextured
  BlendMode blend = BlendMode::Alpha;
  uint32_t firstIndex = 0;  // triangles in RenderList::indices
  uint32_t indexCount = 0;
  int text = -1;  // index into RenderList::texts
  int clip = -1;  // index into RenderList::clips
  bool operator==(const DrawItem&) const = default;
};

// The frame as the platform draws it: the live scene's renderers and interface, sorted
// back to front, already in screen pixels (the camera, the letterbox and the canvases are
// applied here, so drawing and the interface's hit tests share one mapping). Building it
// changes no game state; canvases refresh their layout for the screen being drawn, which
// the next interface phase would do the same way.
class RenderList {
 public:
  void Clear();
  // Same pictures as `other`: a frame that need not be drawn again.
  bool SameAs(const RenderList& other) const;
  // Walks the runtime's live objects and sorts: sorting layer, order in layer, then depth
  // (smaller world Z in front), then scene order.
  void Build(Runtime& runtime, const View& view);

  View view;
  std::vector<DrawVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawItem> items;
  std::vector<TextDraw> texts;
  std::vector<ScreenRect> clips;
};

}  // namespace ht
