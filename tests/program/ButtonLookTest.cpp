/*
 * Draws UI into an offscreen window and judges the pixels that come out, not the settings of the
 * components. Both tests work by difference: one state is drawn twice with a single thing hidden
 * in one of the drawings, and the pixels that change are the ones that thing covers. The first
 * test does this with a filled image laid over an icon, the second with the labels of buttons.
 * Difference decides what counts as a change, while Luminance, Contrast and Rgb turn two colours
 * into a contrast ratio.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "tests/game/Scenario.h"
#include "tests/program/OffscreenWindow.h"

namespace ht {
namespace {

using test::OffscreenWindow;
using test::Scenario;

// Colours are packed as 0xRRGGBB, the order Rgb writes: shift 16 is red, 8 green, 0 blue.
// Channel(0xfff4dc, 8) gives 0xf4, which is 244.
int Channel(uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 255);
}
// The largest gap in one channel, not the sum of the three, so a threshold of 12 means that some
// channel moved by more than 12. Bits above the lowest 24 are ignored.
int Difference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
  return most;
}

// A cooldown pie over a power icon: the same picture, darkened, filled to a share. Where
// the icon leaves the panel bare (its rounded corners, the pixels around it) the pie must
// leave it bare too, wherever the icon lands between pixels. Two resamplings of one
// picture may differ by a pixel of smoothing along a curve; a strip along an edge or a
// square corner is a fault.
TEST(ButtonLookTest, AFillOverAnIconCoversNothingTheIconLeavesBare) {
  struct Case {
    const char* what;
    Image::FillMethod method;
    float amount;
    bool clockwise;
    Vec2 at;  // reference pixels from the screen's centre
    float size;
  };
  // None of the sizes comes to whole pixels: 163.5 units at 2.4 to the pixel are 68.125 pixels.
  // The edges of the icon therefore fall between pixels and have to be resampled.
  const Case cases[] = {
      {"a quarter, the other way", Image::FillMethod::Radial360, 0.25f, false, {-130, 42}, 170},
      {"most of a turn", Image::FillMethod::Radial360, 0.62f, true, {33, -78}, 163.5f},
      {"almost full", Image::FillMethod::Radial360, 0.93f, true, {0, 250}, 141.3f},
      {"a bar", Image::FillMethod::Horizontal, 0.55f, true, {212, -301}, 177.7f},
  };
  constexpr int kWidth = 450, kHeight = 800;
  // 1920 / 800 is 2.4 reference units to a pixel, so the quarter pixel nudge below is 0.6 units.
  constexpr float kReferencePerPixel = 1920.0f / kHeight;
  // Must equal the colour given to the panel's Image below. A bare pixel is recognised by exact
  // equality with it, so change the two together.
  constexpr uint32_t kPanel = 0xfff4dc;
  constexpr int kSmoothing = 8;  // pixels a curve may differ by
  OffscreenWindow window(kWidth, kHeight);
  ASSERT_TRUE(window.ready()) << SDL_GetError();
  for (const Case& c : cases)
    for (int step = 0; step < 16; ++step) {
      // The 16 steps walk a 4 by 4 grid of quarter pixels. Step 6 is two quarters across and one
      // quarter along the other axis, or (1.2, 0.6) units.
      const Vec2 nudge = {(step % 4) * 0.25f * kReferencePerPixel,
                          (step / 4) * 0.25f * kReferencePerPixel};
      const std::string what = std::string(c.what) + ", nudged " + std::to_string(step % 4) +
                               "/4, " + std::to_string(step / 4) + "/4 pixel";
      Runtime rt;
      rt.screenWidth = kWidth;
      rt.screenHeight = kHeight;
      GameObject& canvas = rt.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      GameObject& panel = rt.CreateObject("Panel", &canvas.transform());
      UiRect& all = panel.AddComponent<UiRect>();
      all.anchorMin = {0, 0};
      all.anchorMax = {1, 1};
      all.sizeDelta = {0, 0};
      panel.AddComponent<Image>().color = {1, 0xf4 / 255.0f, 0xdc / 255.0f, 1};
      GameObject& icon = rt.CreateObject("Icon", &panel.transform());
      UiRect& box = icon.AddComponent<UiRect>();
      box.anchoredPosition = c.at + nudge;
      box.sizeDelta = {c.size, c.size};
      icon.AddComponent<Image>().sprite = "power_bomb";
      GameObject& pie = rt.CreateObject("Cooldown", &icon.transform());
      UiRect& over = pie.AddComponent<UiRect>();
      // Anchors at opposite corners and no extra size give the pie exactly the icon's rectangle,
      // and as a child it follows the nudge too. Any other rectangle would shift the two pictures
      // against each other and fail the test for the wrong reason.
      over.anchorMin = {0, 0};
      over.anchorMax = {1, 1};
      over.sizeDelta = {0, 0};
      Image& fill = pie.AddComponent<Image>();
      fill.sprite = "power_bomb";
      fill.color = {0.08f, 0.04f, 0.16f, 0.7f};
      fill.type = Image::Type::Filled;
      fill.fillMethod = c.method;
      fill.fillOrigin = c.method == Image::FillMethod::Radial360 ? Image::kRadialTop : 0;
      fill.fillClockwise = c.clockwise;
      fill.fillAmount = c.amount;

      // The pie being active is the one thing that differs between the two drawings.
      pie.SetActive(false);
      rt.Frame();
      const std::vector<uint32_t> bare = window.Draw(rt);
      pie.SetActive(true);
      rt.Frame();
      const std::vector<uint32_t> filled = window.Draw(rt);

      // Looks at the 3 by 3 block around a pixel in the picture without the pie. The range check
      // keeps pixels on the border of the screen from reading outside the vector.
      auto nextToIcon = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight &&
                bare[static_cast<size_t>(ny) * kWidth + nx] != kPanel)
              return true;
          }
        return false;
      };
      int smoothed = 0, away = 0, darkened = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const size_t i = static_cast<size_t>(y) * kWidth + x;
          const bool changed = Difference(bare[i], filled[i]) > 12;
          // Counted before the bare pixels are singled out, so it covers changes on the icon as
          // well. Without this count a pie that draws nothing would pass the two checks on spill.
          darkened += changed;
          if (bare[i] != kPanel || !changed) continue;
          if (nextToIcon(x, y))
            ++smoothed;
          else
            ++away;
        }
      EXPECT_EQ(away, 0) << what << ": the pie shows where the icon is not";
      EXPECT_LE(smoothed, kSmoothing) << what << ": the pie runs along beside the icon";
      EXPECT_GT(darkened, 400) << what << ": the fill shows";
    }
}

// WCAG relative luminance and contrast ratio.
double Luminance(uint32_t rgb) {
  // Undoes the sRGB curve, which is a straight line near black. Channel values up to 10 take that
  // branch, as 10 / 255 is 0.0392.
  auto lin = [](int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(Channel(rgb, 16)) + 0.7152 * lin(Channel(rgb, 8)) +
         0.0722 * lin(Channel(rgb, 0));
}
// The order of the arguments does not matter. The ratio runs from 1 for equal luminance to 1.05 /
// 0.05 = 21 for white and black.
double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
uint32_t Rgb(Color c) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// An inactive object cuts off its whole subtree, while a disabled or empty Text is skipped and its
// children are still visited.
void CollectTexts(GameObject& o, std::vector<Text*>& out) {
  if (!o.activeSelf()) return;
  if (Text* t = o.GetComponent<Text>(); t && t->enabled() && !t->text.empty()) out.push_back(t);
  for (const auto& child : o.children()) CollectTexts(*child, out);
}

// Every label on a button in every scene reads at 4.5 : 1 or better. The face is measured
// as drawn (sprite, tint, a disabled button's fade), under the glyphs. A label with a
// thick outline (at least a sixteenth of its size) is read against its outline, the colour
// every glyph edge meets.
TEST(ButtonLookTest, EveryButtonLabelStandsOutFromWhatItIsDrawnOn) {
  constexpr int kWidth = 540, kHeight = 960;
  constexpr double kLeast = 4.5;
  OffscreenWindow window(kWidth, kHeight);
  ASSERT_TRUE(window.ready()) << SDL_GetError();
  int labels = 0;
  for (const char* scene : {"Showcase", "GameScene"}) {
    Scenario::Options o;
    o.screenWidth = kWidth;
    o.screenHeight = kHeight;
    Scenario game(o);
    ASSERT_TRUE(game.Load(scene)) << scene;
    game.Frames(2);
    // No frame runs after this drawing, so the pictures with a hidden label show the same moment
    // and differ by that label.
    const std::vector<uint32_t> shown = window.Draw(game.runtime());
    for (Button* button : game.runtime().FindObjectsOfType<Button>()) {
      std::vector<Text*> texts;
      CollectTexts(button->gameObject(), texts);
      for (Text* text : texts) {
        const std::string what =
            std::string(scene) + " " + button->gameObject().name + " \"" + text->text + "\"";
        const Color kept = text->color;
        // Hidden through alpha, which leaves the object active. The colour is put back before
        // DrawColor is read and before the next label is drawn.
        text->color.a = 0;
        const std::vector<uint32_t> hidden = window.Draw(game.runtime());
        text->color = kept;
        std::vector<uint32_t> under;
        for (size_t i = 0; i < shown.size(); ++i)
          if (Difference(shown[i], hidden[i]) > 24) under.push_back(hidden[i]);
        if (under.empty()) continue;  // off screen
        ++labels;
        // Takes the pixel of median luminance, so a few odd pixels under the glyphs do not decide
        // the face. With 5 pixels it is the one at index 2. The index needs a non-empty list,
        // which the check above ensures.
        std::nth_element(under.begin(), under.begin() + under.size() / 2, under.end(),
                         [](uint32_t a, uint32_t b) { return Luminance(a) < Luminance(b); });
        const uint32_t face = under[under.size() / 2];
        // At size 64 an outline of 4 counts as thick, since 4 * 16 reaches 64, and one of 3 does
        // not.
        const bool outlined = text->outlineWidth * 16 >= text->fontSize;
        const uint32_t ink = Rgb(text->DrawColor());
        const uint32_t ground = outlined ? Rgb(text->outlineColor) : face;
        EXPECT_GE(Contrast(ink, ground), kLeast)
            << what << std::hex << ": #" << ink << " on #" << ground;
      }
    }
  }
  // Labels that change no pixel are skipped, so without this check the test could pass having
  // measured nothing.
  EXPECT_GT(labels, 0) << "no button label was seen at all";
}

}  // namespace
}  // namespace ht
