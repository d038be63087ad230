/*
 * Draws a sprite, or a plain coloured box when none is named, into the object's UiRect. Draw
 * leaves early when nothing would be seen, looks the sprite up, fits the box to its aspect, snaps
 * the matrix to pixels and hands over to the ImageMesh routine for the type. Snapping comes after
 * the fit because it needs the final box, and the mesh calls must sit between BeginMesh and
 * EndMesh.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/render/DrawContext.h"
#include "engine/render/SpriteCatalog.h"
#include "engine/ui/UiRect.h"

namespace ht {

void Image::Configure(const Properties& p) {
  Graphic::Configure(p);
  sprite = p.GetString("sprite", sprite);
  if (p.Has("imageType")) {
    const std::string t = p.GetString("imageType");
    if (t == "simple")
      type = Type::Simple;
    else if (t == "sliced")
      type = Type::Sliced;
    else if (t == "filled")
      type = Type::Filled;
    else
      Log::Warn(p.Where() + ": imageType \"" + t + "\" is not simple, sliced or filled");
  }
  if (p.Has("fillMethod")) {
    const std::string m = p.GetString("fillMethod");
    if (m == "horizontal")
      fillMethod = FillMethod::Horizontal;
    else if (m == "vertical")
      fillMethod = FillMethod::Vertical;
    else if (m == "radial360")
      fillMethod = FillMethod::Radial360;
    else
      Log::Warn(p.Where() + ": fillMethod \"" + m + "\" is not horizontal, vertical or radial360");
  }
  if (p.Has("fillOrigin")) {
    const std::string o = p.GetString("fillOrigin");
    // The same word stands for different numbers in radial and linear fills, so fillMethod has to
    // be read before this. A method changed later in code keeps the number chosen here.
    const bool radial = fillMethod == FillMethod::Radial360;
    int value = 0;
    if (o == "left")
      fillOrigin = radial ? kRadialLeft : kOriginLeft;
    else if (o == "right")
      fillOrigin = kOriginRight;  // the same number either way
    else if (o == "bottom")
      fillOrigin = radial ? kRadialBottom : kOriginBottom;
    else if (o == "top")
      fillOrigin = radial ? kRadialTop : kOriginTop;
    else if (ParseInt(o, value) && value >= 0 && value <= 3)
      fillOrigin = value;
    else
      Log::Warn(p.Where() + ": fillOrigin \"" + o + "\" is not left, right, bottom, top or 0..3");
  }
  fillClockwise = p.GetBool("fillClockwise", fillClockwise);
  fillAmount = Clamp01(p.GetFloat("fillAmount", fillAmount));
  if (p.Has("border")) {
    const std::vector<float> b = p.GetFloats("border");
    if (b.size() == 1)
      border = {b[0], b[0], b[0], b[0]};
    else if (b.size() == 4)
      border = {b[0], b[1], b[2], b[3]};
    else
      Log::Warn(p.Where() + ": border needs one or four numbers (left bottom right top)");
  }
  borderScale = p.GetFloat("borderScale", borderScale);
  preserveAspect = p.GetBool("preserveAspect", preserveAspect);
}

void Image::Draw(DrawContext& ctx) {
  Affine2 m;
  UiRect* box = nullptr;
  if (!Prepare(ctx, m, box)) return;
  Color c = DrawColor();
  if (c.a <= 0) return;
  // These are copies, so the aspect fit below narrows what is drawn and leaves the layout box
  // alone.
  Vec2 mn = box->rectMin(), sz = box->rectSize();
  if (sz.x <= 0 || sz.y <= 0 || !ctx.OnScreen(m, mn, mn + sz)) return;
  // A null info means either no sprite was named or the name is unknown. Only the unknown name
  // gets the missing colour, and it keeps the image's alpha so that fades still show.
  const SpriteInfo* info = sprite.empty() ? nullptr : SpriteCatalog::Get().Find(sprite);
  if (!sprite.empty() && !info)
    c = {DrawContext::kMissingColor.r, DrawContext::kMissingColor.g, DrawContext::kMissingColor.b,
         c.a};
  // A sliced image is left out, since it is meant to stretch between its borders and fill the box.
  if (info && preserveAspect && type != Type::Sliced) {
    const float want = static_cast<float>(info->width) / info->height;
    // The box is wider than the sprite, so the height stays and the width shrinks around the
    // centre: a square sprite in a 200 x 100 box draws 100 wide, moved right by 50.
    if (sz.x / sz.y > want) {
      const float w = sz.y * want;
      mn.x += (sz.x - w) * 0.5f;
      sz.x = w;
    } else {
      // Here the width stays: the same sprite in a 100 x 200 box draws 100 high, moved up by 50.
      const float h = sz.x / want;
      mn.y += (sz.y - h) * 0.5f;
      sz.y = h;
    }
  }
  m = ImageMesh::PixelSnapped(m, mn, sz);
  ctx.BeginMesh(info ? info->id : -1);
  // Slicing divides by the sprite's size, so without sprite info a sliced image falls through to
  // the simple mesh at the end.
  if (type == Type::Sliced && info) {
    // The borders are needed in two measures, box units and shares of the sprite. A left border of
    // 20 on a sprite 100 wide, with borderScale 2, covers 40 units of the box but 0.2 of the
    // sprite.
    const ImageMesh::Edges local = {border.left * borderScale, border.bottom * borderScale,
                                    border.right * borderScale, border.top * borderScale};
    const float w = static_cast<float>(info->width), h = static_cast<float>(info->height);
    const ImageMesh::Edges uv = {border.left / w, border.bottom / h, border.right / w,
                                 border.top / h};
    ImageMesh::Sliced(ctx, m, mn, sz, local, uv, c);
  } else if (type == Type::Filled) {
    // A linear fill asks only whether the origin is right, or top for a vertical one; other
    // numbers count as the opposite edge. The radial fill takes the number as it is, together with
    // the direction.
    switch (fillMethod) {
      case FillMethod::Horizontal:
        ImageMesh::FilledLinear(ctx, m, mn, sz, fillAmount, true, fillOrigin == kOriginRight, c);
        break;
      case FillMethod::Vertical:
        ImageMesh::FilledLinear(ctx, m, mn, sz, fillAmount, false, fillOrigin == kOriginTop, c);
        break;
      case FillMethod::Radial360:
        ImageMesh::FilledRadial(ctx, m, mn, sz, fillAmount, fillOrigin, fillClockwise, c);
        break;
    }
  } else {
    ImageMesh::Simple(ctx, m, mn, sz, c);
  }
  ctx.EndMesh();
}

}  // namespace ht
