#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/RenderList.h"
#include "engine/ui/Graphic.h"

namespace ht {

// A text label in its UiRect's box. Sizes are reference pixels; the platform lays the
// lines out with the font's own measures ("\n" breaks a line, `wrap` breaks at spaces
// to fit the box's width).
class Text : public BehaviourOf<Text, Graphic> {
 public:
  static constexpr const char* kDefaultFont = "Dosis-ExtraBold";

  std::string text;
  std::string font = kDefaultFont;  // assets/fonts/<font>.ttf or .otf
  float fontSize = 48;
  float lineSpacing = 1;
  HAlign alignX = HAlign::Center;
  VAlign alignY = VAlign::Middle;
  bool wrap = true;
  float outlineWidth = 0;  // reference pixels; 0: none
  Color outlineColor = Color::Black();

  // Settings: text (the two characters \n make a line break), font, fontSize,
  // lineSpacing, alignment (upperLeft ... lowerRight, as Unity names them), wrap,
  // outlineWidth, outlineColor and the Graphic's.
  void Configure(const Properties& p) override;
  void Draw(DrawContext& ctx) override;

  // Parses an alignment name; false when it is not one.
  static bool ParseAlignment(const std::string& name, HAlign& x, VAlign& y);
};

}  // namespace ht
