/*
 * Checks drawing from scene objects down to pixels. One group turns small scenes into a render
 * list, draws it through the SDL renderer into a hidden window and probes single pixels of the
 * last frame. A second group needs no window and looks at camera choice, wrapped quads, particle
 * counts and the vertices of trails and lines. The last test runs the built program as its own
 * process and judges its log and screenshot. Timed expectations rest on 60 frames to the second.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawContext.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteCatalog.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureWrap.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/View.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiRect.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlRendererLeakScope.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
// GoogleTest prints a failed comparison through this operator, so a wrong pixel is reported as its
// colour values.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Writes a PNG whose left half is `left` and right half `right`.
void WritePng(const fs::path& file, SDL_Color left, SDL_Color right) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect l{0, 0, 4, 8}, r{4, 0, 4, 8};
  SDL_FillRect(s, &l, SDL_MapRGBA(s->format, left.r, left.g, left.b, left.a));
  SDL_FillRect(s, &r, SDL_MapRGBA(s->format, right.r, right.g, right.b, right.a));
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
}

// Writes a PNG without an alpha channel in one colour.
void WriteRgbPng(const fs::path& file, SDL_Color c) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
}

// A 90x160 offscreen frame on SDL's software renderer, with a sprite folder of our own:
// "white" (to tint), "halves" (red left, blue right), "green" (no alpha channel) and
// "see_through" (red left, a transparent right half). At 9:16 the default view is 18
// world units tall, so one unit is 160 / 18 pixels and the world origin is the centre.
class OffscreenFrame : public ::testing::Test {
 protected:
  static constexpr int kWidth = 90, kHeight = 160;

  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("ht_render_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "sprites");
    WritePng(dir_ / "sprites" / "white.png", {255, 255, 255, 255}, {255, 255, 255, 255});
    WritePng(dir_ / "sprites" / "halves.png", {255, 0, 0, 255}, {0, 0, 255, 255});
    WritePng(dir_ / "sprites" / "see_through.png", {255, 0, 0, 255}, {0, 0, 0, 0});
    WriteRgbPng(dir_ / "sprites" / "green.png", {0, 255, 0, 255});
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // The log is emptied because tests below search it for messages of their own, and the assets
  // root is kept so that TearDown can put it back. A failed ASSERT here skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    previousRoot_ = Assets::Root();
    Assets::SetRoot(dir_.string());
    // SDL reads this hint when video starts, so it must come before SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SdlRendererLeakScope systemDrivers;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    renderer_ = std::make_unique<SdlRenderer>(sdl_);
    rt.screenWidth = kWidth;
    rt.screenHeight = kHeight;
  }
  // The null checks cover a SetUp that stopped half way. The renderer goes before the SDL renderer
  // it was built on.
  void TearDown() override {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Assets::SetRoot(previousRoot_);
  }

  // Adds a sprite 2 x 2 units large, about 18 pixels square here, with a white picture so that the
  // tint is the colour seen. The returned reference lets a test change picture, size or turn
  // before drawing.
  SpriteRenderer& Sprite(const std::string& name, Color color, const std::string& layer, int order,
                         Vec3 at) {
    GameObject& o = rt.CreateObject(name);
    o.transform().SetPosition(at);
    SpriteRenderer& s = o.AddComponent<SpriteRenderer>();
    s.sprite = "white";
    s.size = {2, 2};
    s.color = color;
    s.sortingLayerName = layer;
    s.sortingOrder = order;
    return s;
  }
  // The list is built anew each time, so a field changed on a sprite shows in the next Draw even
  // without an rt.Frame between.
  void Draw() {
    list.Build(rt, View::Of(rt));
    renderer_->Draw(list);
  }
  // Screen pixel (origin bottom-left).
  Rgb Probe(int x, int y) {
    Uint32 pixel = 0;
    // Callers count rows from the bottom and SDL from the top, so y 0 reads row 159.
    SDL_Rect r{x, kHeight - 1 - y, 1, 1};
    SDL_RenderReadPixels(sdl_, &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return {static_cast<int>((pixel >> 16) & 255), static_cast<int>((pixel >> 8) & 255),
            static_cast<int>(pixel & 255)};
  }

  Runtime rt;
  RenderList list;
  static inline fs::path dir_;
  std::string previousRoot_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
};

// Red spans about x 32 to 49 and blue 41 to 58, so the probe at 45 hits both, while 36 and 53 hit
// one each. Red is created first and would lose a tie, so where it wins, the rule named in the
// case decided it.
TEST_F(OffscreenFrame, OverlapIsWonByLayerThenOrderThenDepthThenSceneOrder) {
  struct Side {
    const char* layer;
    int order;
    float z;
  };
  struct Case {
    const char* what;
    Side red, blue;  // red is created first
    Rgb winner;
  };
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  const Case cases[] = {
      {"a later layer wins over order and depth", {"Enemies", -5, 9}, {"Field", 5, -9}, red},
      {"layer order is the named list, not the names", {"UI", 0, 0}, {"Effects", 0, 0}, red},
      {"higher order in the same layer", {"Default", 1, 5}, {"Default", 0, -5}, red},
      {"smaller Z in front", {"Field", 0, -1}, {"Field", 0, 0.5f}, red},
      {"a tie goes to the later object", {"Field", 0, 0}, {"Field", 0, 0}, blue},
      {"an unknown layer sorts as Default", {"NoSuchLayer", 0, 0}, {"Background", 0, 0}, red},
  };
  for (const Case& c : cases) {
    SpriteRenderer& r = Sprite("Red", {1, 0, 0, 1}, c.red.layer, c.red.order, {-0.5f, 0, c.red.z});
    SpriteRenderer& b =
        Sprite("Blue", {0, 0, 1, 1}, c.blue.layer, c.blue.order, {0.5f, 0, c.blue.z});
    Draw();
    EXPECT_EQ(Probe(45, 80), c.winner) << c.what;
    EXPECT_EQ(Probe(45 - 9, 80), red) << c.what << ": red alone";
    EXPECT_EQ(Probe(45 + 8, 80), blue) << c.what << ": blue alone";
    rt.Destroy(r.gameObject());
    rt.Destroy(b.gameObject());
    rt.Frame();
  }
  EXPECT_TRUE(Log::Contains("unknown sorting layer \"NoSuchLayer\""));
}

TEST_F(OffscreenFrame, InterfaceDrawsOverTheWorldAndLetterboxStaysBlack) {
  // A high order and a near Z give the sprite no edge over the canvas. It spans x 27 to 63, while
  // the box takes 200 of 1080 reference pixels, about 17 of 90, so x 45 shows the box and x 31 the
  // sprite beside it.
  Sprite("World", {0, 1, 0, 1}, "Effects", 100, {0, 0, -50}).size = {4, 4};
  GameObject& canvas = rt.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& box = rt.CreateObject("Box", &canvas.transform());
  box.AddComponent<UiRect>().sizeDelta = {200, 200};
  box.AddComponent<Image>().color = {1, 1, 0, 1};
  rt.Frame();
  Draw();
  EXPECT_EQ(Probe(45, 80), (Rgb{255, 255, 0}));
  EXPECT_EQ(Probe(45 - 14, 80), (Rgb{0, 255, 0}));

  // A window wider than 9:16: the view is a centred band, the sides are black bars.
  SDL_SetWindowSize(window_, 200, 160);
  SDL_DestroyRenderer(sdl_);
  renderer_.reset();
  {
    SdlRendererLeakScope systemDrivers;
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  renderer_ = std::make_unique<SdlRenderer>(sdl_);
  // At 160 pixels high the 9:16 view stays 90 wide, so the band now runs from x 55 to 145 around
  // the new middle at 100, and the probes at 5 and 195 fall in the bars.
  rt.screenWidth = 200;
  rt.Frame();
  Draw();
  EXPECT_EQ(Probe(100, 80), (Rgb{255, 255, 0})) << "the canvas follows the band";
  EXPECT_EQ(Probe(5, 80), (Rgb{0, 0, 0}));
  EXPECT_EQ(Probe(195, 80), (Rgb{0, 0, 0}));
}

TEST_F(OffscreenFrame, TextureOffsetWrapsAroundAndMissingSpritesShowMagenta) {
  SpriteRenderer& s = Sprite("Halves", Color::White(), "Default", 0, {0, 0, 0});
  s.sprite = "halves";
  s.size = {4, 2};  // 36 px wide, centred
  Draw();
  EXPECT_EQ(Probe(45 - 9, 80), (Rgb{255, 0, 0}));
  EXPECT_EQ(Probe(45 + 9, 80), (Rgb{0, 0, 255}));
  s.textureOffset = {0.5f, 0};  // half a picture along: the halves swap sides
  Draw();
  EXPECT_EQ(Probe(45 - 9, 80), (Rgb{0, 0, 255}));
  EXPECT_EQ(Probe(45 + 9, 80), (Rgb{255, 0, 0}));
  // 7.25 counts as 0.25, so from left to right the picture shows a quarter red, a half blue and a
  // quarter red. That pattern is its own mirror image, so flipX leaves it alone. The vertical 0.5
  // does not show, as both colours run the full height.
  s.textureOffset = {7.25f, 0.5f};  // whole turns change nothing
  s.flipX = true;
  Draw();
  EXPECT_EQ(Probe(45 - 12, 80), (Rgb{255, 0, 0}));
  EXPECT_EQ(Probe(45 - 3, 80), (Rgb{0, 0, 255}));

  s.flipX = false;
  s.textureOffset = {};
  s.transform().SetLocalScale({-1, 1, 1});  // a mirrored object mirrors its picture
  Draw();
  EXPECT_EQ(Probe(45 - 9, 80), (Rgb{0, 0, 255}));
  EXPECT_EQ(Probe(45 + 9, 80), (Rgb{255, 0, 0}));

  s.sprite = "no_such_sprite";
  Draw();
  Draw();
  EXPECT_EQ(Probe(45, 80), (Rgb{255, 0, 255}));
  int reports = 0;
  for (const std::string& line : Log::Lines())
    reports += line.find("no_such_sprite") != std::string::npos;
  EXPECT_EQ(reports, 1) << "logged once";
}

TEST_F(OffscreenFrame, OpaquePicturesHideWhatIsUnderThemAndTheRestStillBlends) {
  GameObject& eye = rt.CreateObject("Main Camera");
  eye.tag = "MainCamera";
  eye.transform().SetPosition({0, 0, -10});
  eye.AddComponent<Camera>().backgroundColor = {0, 0, 1, 1};  // blue where nothing is drawn
  SpriteRenderer& back = Sprite("Backdrop", Color::White(), "Background", 0, {0, 0, 0});
  back.sprite = "green";
  back.size = {12, 20};  // more than the 10.1 x 18 units in view
  rt.Frame();
  const Rgb green{0, 255, 0}, blue{0, 0, 255}, red{255, 0, 0};

  Draw();
  for (auto [x, y] : {std::pair{0, 0}, {89, 159}, {45, 80}, {0, 159}})
    EXPECT_EQ(Probe(x, y), green) << "a backdrop over the whole view, at " << x << "," << y;
  SdlTextures& textures = renderer_->textures();
  // Get comes before Opaque because halves and see_through have not been drawn in this test yet,
  // so their textures must be fetched first. A name the catalog does not find counts as not
  // opaque.
  auto opaque = [&](const char* name) {
    const SpriteInfo* info = SpriteCatalog::Get().Find(name);
    return info && textures.Get(info->id) && textures.Opaque(info->id);
  };
  EXPECT_TRUE(opaque("green"));
  EXPECT_TRUE(opaque("halves")) << "an alpha channel that is all opaque";
  EXPECT_FALSE(opaque("see_through"));

  // Smaller than the view after a frame that covered it: the view is cleared again.
  back.size = {4, 4};
  Draw();
  EXPECT_EQ(Probe(45, 80), green);
  EXPECT_EQ(Probe(2, 2), blue);

  // Faded, an opaque picture mixes with what is under it.
  back.size = {12, 20};
  back.color = {1, 1, 1, 0.5f};
  Draw();
  const Rgb mixed = Probe(45, 80);
  // Half green over half blue gives 127.5 in each channel, and the tolerance allows for rounding.
  // Blue at 0 would mean the background was left out under the faded picture.
  EXPECT_NEAR(mixed.g, 128, 2);
  EXPECT_NEAR(mixed.b, 127, 2);

  // Turned, its bounding box's corners still show what is under them.
  back.color = Color::White();
  back.size = {4, 4};
  back.transform().SetLocalRotation(45);
  back.sortingOrder = 1;
  Sprite("Under", {1, 0, 0, 1}, "Background", 0, {0, 0, 0}).size = {4.4f, 4.4f};
  rt.Frame();
  Draw();
  EXPECT_EQ(Probe(45, 80), green);
  // Turned by 45 degrees, the square reaches 2.83 units or 25 pixels along each axis. A point 16
  // across and 16 up adds to 32, so it is outside the diamond but inside its box, and still within
  // the nearly 20 pixels the red square extends.
  EXPECT_EQ(Probe(45 - 16, 80 + 16), red) << "a corner of the turned picture's box";
  EXPECT_EQ(Probe(45 + 16, 80 - 16), red);

  // A picture with see-through pixels lets the background through them.
  back.transform().SetLocalRotation(0);
  back.sprite = "see_through";
  back.size = {12, 20};
  back.sortingOrder = 5;
  rt.Frame();
  Draw();
  // The small red square begins near x 25, so red at x 10 can only come from the left half of this
  // picture.
  EXPECT_EQ(Probe(10, 80), red);
  EXPECT_EQ(Probe(80, 150), blue) << "outside the red sprite, through the transparent half";
}

TEST_F(OffscreenFrame, AScrollAreaCutsWhatIsDrawnInsideIt) {
  // 90 px for 1080 reference pixels: the 400-wide view spans x 28..62, its 1000-wide
  // content (red left half, blue right) x 3..87.
  GameObject& canvas = rt.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& view = rt.CreateObject("View", &canvas.transform());
  view.AddComponent<UiRect>().sizeDelta = {400, 400};
  view.AddComponent<ScrollRect>().clip = true;
  GameObject& content = rt.CreateObject("Content", &view.transform());
  content.AddComponent<UiRect>().sizeDelta = {1000, 400};
  Image& picture = content.AddComponent<Image>();
  picture.sprite = "halves";
  rt.Frame();
  const Rgb black{0, 0, 0};
  // Untinted it is copied straight onto the window; tinted it goes through a texture.
  for (Color tint : {Color::White(), Color{1, 1, 1, 0.5f}}) {
    picture.color = tint;
    Draw();
    const int full = tint.a < 1 ? 128 : 255;
    const Rgb left = Probe(35, 80), right = Probe(55, 80);
    EXPECT_NEAR(left.r, full, 2) << "inside, alpha " << tint.a;
    EXPECT_EQ(left.b, 0);
    EXPECT_NEAR(right.b, full, 2) << "inside, alpha " << tint.a;
    EXPECT_EQ(right.r, 0);
    // x 10 and 80 are inside the content's 3 to 87, so black here means the view cut the picture,
    // not that it ended.
    EXPECT_EQ(Probe(10, 80), black) << "cut off on the left, alpha " << tint.a;
    EXPECT_EQ(Probe(80, 80), black) << "cut off on the right, alpha " << tint.a;
  }
}

TEST(ViewTest, TheMainCameraIsFoundAfterEveryChangeAndPerRuntime) {
  Runtime rt;
  // Each camera stands at its own x, so the x of the view's eye tells which one was chosen.
  auto cameraAt = [&](const char* name, float x) -> Camera& {
    GameObject& o = rt.CreateObject(name);
    o.tag = "MainCamera";
    o.transform().SetPosition({x, 0, -10});
    return o.AddComponent<Camera>();
  };
  EXPECT_FALSE(View::Of(rt).hasCamera);
  Camera& a = cameraAt("A", 1);
  EXPECT_EQ(View::Of(rt).eye.x, 1);
  a.gameObject().tag = "Untagged";
  EXPECT_FALSE(View::Of(rt).hasCamera) << "the tag is read each time";
  a.gameObject().tag = "MainCamera";
  Camera& b = cameraAt("B", 2);
  EXPECT_EQ(View::Of(rt).eye.x, 1) << "of two, the first in the scene";
  a.SetEnabled(false);
  EXPECT_EQ(View::Of(rt).eye.x, 2);
  a.SetEnabled(true);
  b.gameObject().SetActive(false);
  EXPECT_EQ(View::Of(rt).eye.x, 1);
  b.gameObject().SetActive(true);
  rt.Destroy(a.gameObject());
  EXPECT_EQ(View::Of(rt).eye.x, 2) << "one being destroyed is no longer the main camera";
  rt.Frame();
  EXPECT_EQ(Camera::MainOf(rt), &b);
  {
    Runtime other;  // made current: main() is now its own, which has none
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_FALSE(View::Of(other).hasCamera);
    GameObject& c = other.CreateObject("C");
    c.tag = "MainCamera";
    Camera& theirs = c.AddComponent<Camera>();
    EXPECT_EQ(Camera::MainOf(other), &theirs);
    EXPECT_EQ(Camera::MainOf(rt), &b);
  }
  EXPECT_EQ(Camera::MainOf(rt), &b) << "the other runtime's camera left with it";
  rt.Destroy(b.gameObject());
  rt.Frame();
  EXPECT_FALSE(View::Of(rt).hasCamera);
}

// Each case counts the quads a 100 x 10 rectangle is cut into, one cut for each whole texture turn
// inside the sampled range. Offset 0.5 with tiling 2 samples 0.5 to 2.5, is cut at 1 and 2 and
// makes 3 pieces. Cuts along x and y multiply, so offsets 0.25 and 0.5 give 2 x 2.
TEST(TextureWrapTest, PiecesCoverTheRectangleAndSampleInsideTheTexture) {
  struct Case {
    Vec2 offset, tiling;
    size_t pieces;
  };
  const Case cases[] = {
      {{0, 0}, {1, 1}, 1},
      {{0.25f, 0}, {1, 1}, 2},
      {{0.25f, 0.5f}, {1, 1}, 4},
      {{-3, 2}, {1, 1}, 1},
      {{0, 0}, {3, 1}, 3},
      {{0.5f, 0}, {2, 1}, 3},
      {{0, 0}, {1000, 1}, TextureWrap::kMaxPieces},
  };
  for (const Case& c : cases) {
    RenderList l;
    View v;
    DrawContext ctx(l, v);
    ctx.BeginMesh(0);
    TextureWrap::AddWrappedQuad(ctx, {}, {0, 0}, {100, 10}, c.offset, c.tiling, false, false,
                                Color::White());
    ctx.EndMesh();
    EXPECT_EQ(l.vertices.size(), 4 * c.pieces) << c.offset.x << " " << c.tiling.x;
    float width = 0;
    for (size_t i = 0; i < l.vertices.size(); i += 4) {
      // Adds up area divided by the height of 10, so stacked pieces count only for their share.
      // Offsets 0.25 and 0.5 give two pieces of 37.5 and two of 12.5, together 100. The capped
      // case must fill the whole width too.
      width += (l.vertices[i + 1].position.x - l.vertices[i].position.x) *
               (l.vertices[i + 2].position.y - l.vertices[i + 1].position.y) / 10;
      for (size_t k = i; k < i + 4; ++k) {
        EXPECT_GE(l.vertices[k].uv.x, 0);
        EXPECT_LE(l.vertices[k].uv.x, 1);
      }
    }
    EXPECT_NEAR(width, 100, 1e-3);
  }
}

TEST(ParticleSystemTest, BurstsLoopsLifetimesAndTheSeedReplays) {
  Runtime rt;
  // Plays one system for 90 frames, or 1.5 s, and returns the count after each frame. The seed is
  // set anew for each run, so that a run does not carry on from the random state the last one
  // left.
  auto run = [&](uint64_t seed) {
    Random::Seed(seed);
    GameObject& o = rt.CreateObject("Fx");
    ParticleSystem& p = o.AddComponent<ParticleSystem>();
    p.rate = 0;
    // The counts checked below read each burst as its time, its number of particles, its cycles
    // and the gap between them: 5 at 0.5 s and 5 more at 0.6 s.
    p.bursts = {{0, 10, 1, 0}, {0.5f, 5, 2, 0.1f}};
    p.duration = 1;
    p.lifetime = {0.3f, 0.3f};
    p.Play();
    std::vector<int> counts;
    std::vector<float> xs;
    for (int i = 0; i < 90; ++i) {
      rt.Frame();
      counts.push_back(p.particleCount());
      // Fixed bursts and a fixed lifetime give the same counts under any seed, so it takes
      // positions, read while the first burst is alive, to tell two seeds apart.
      if (i == 2)
        for (const auto& q : p.particles()) xs.push_back(q.position.x);
    }
    rt.Destroy(o);
    rt.Frame();
    return std::make_pair(counts, xs);
  };
  const auto a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a, b) << "same seed, same particles";
  EXPECT_NE(a.second, c.second);
  // Index i is the state after i + 1 frames. Index 20 is 0.35 s, past the 0.3 s life; 31 is 0.53
  // s, just after the second burst; 37 is 0.63 s, with both its cycles alive; 63 is 1.07 s, when
  // those have died and the first burst has come round again.
  EXPECT_EQ(a.first[0], 10);  // the burst at 0
  EXPECT_EQ(a.first[20], 0) << "gone after their 0.3 s";
  EXPECT_EQ(a.first[31], 5) << "the burst at 0.5 s";
  EXPECT_EQ(a.first[37], 10) << "its second cycle 0.1 s later";
  EXPECT_EQ(a.first[63], 10) << "the loop starts over at 1 s";

  // Emission by rate; the game clock's time scale freezes it; Stop lets particles run out.
  GameObject& o = rt.CreateObject("Rate");
  ParticleSystem& p = o.AddComponent<ParticleSystem>();
  p.rate = 30;
  p.lifetime = {10, 10};
  p.maxParticles = 1000;
  rt.RunFrames(60);
  EXPECT_NEAR(p.particleCount(), 30, 1);
  rt.clock().SetTimeScale(0);
  const int frozen = p.particleCount();
  const Vec2 at = p.particles().front().position;
  rt.RunFrames(30);
  EXPECT_EQ(p.particleCount(), frozen);
  EXPECT_EQ(p.particles().front().position, at);
  rt.clock().SetTimeScale(1);
  p.Stop();
  rt.RunFrames(30);
  EXPECT_EQ(p.particleCount(), frozen) << "no new ones, the old ones live on";
  // Stop ends emission only: the system counts as playing while particles live, until Clear
  // removes them.
  EXPECT_TRUE(p.isPlaying());
  p.Clear();
  EXPECT_FALSE(p.isPlaying());
}

TEST(TrailRendererTest, FollowsTheObjectAndForgetsOldPoints) {
  Runtime rt;
  GameObject& o = rt.CreateObject("Comet");
  TrailRenderer& t = o.AddComponent<TrailRenderer>();
  t.time = 0.5f;
  t.minVertexDistance = 0.1f;
  // Each step of 0.2 exceeds the least distance of 0.1 and adds a point, and 20 frames take 0.33
  // s, less than the 0.5 s a point lives. The 40 still frames that follow take 0.67 s, enough for
  // all of them to expire.
  for (int i = 0; i < 20; ++i) {
    o.transform().SetPosition({i * 0.2f, 0, 0});
    rt.Frame();
  }
  EXPECT_EQ(t.positionCount(), 20);
  for (int i = 0; i < 40; ++i) rt.Frame();  // standing still: no new points, old ones expire
  EXPECT_EQ(t.positionCount(), 0);
  o.transform().SetPosition({10, 0, 0});
  rt.Frame();
  t.Clear();
  EXPECT_EQ(t.positionCount(), 0);

  // The ribbon narrows from its start width at the object to its end width.
  for (int i = 0; i < 10; ++i) {
    o.transform().SetPosition({i * 0.3f, 0, 0});
    rt.Frame();
  }
  t.startWidth = 1;
  t.endWidth = 0;
  RenderList l;
  l.Build(rt, View::Of(rt));
  ASSERT_EQ(l.items.size(), 1u);
  const View v = View::Of(rt);
  // Vertices come in pairs across the ribbon, oldest first, so the last two sit at the object. The
  // path is level, so their difference in y is the width. Of ten points the oldest is nine frames
  // old, 0.15 s, which narrows it from 1 to 0.7.
  const float head = std::fabs(l.vertices[l.vertices.size() - 2].position.y -
                               l.vertices[l.vertices.size() - 1].position.y);
  const float tail = std::fabs(l.vertices[0].position.y - l.vertices[1].position.y);
  EXPECT_NEAR(head, v.pixelsPerUnit, 1);
  EXPECT_LT(tail, head * 0.8f);
  EXPECT_GT(tail, head * 0.6f) << "the oldest point is 0.15 s of 0.5 s old";
}

TEST(LineRendererTest, SettingsAndOwnSpace) {
  Runtime rt;
  GameObject& o = rt.CreateObject("Line");
  o.transform().SetPosition({1, 0, 0});
  LineRenderer& line = o.AddComponent<LineRenderer>();
  Properties p("test");
  p.Set("positions", "0 0, 2 0, 2 1");
  p.Set("width", "0.5");
  // In its own space the line's points are relative to the object at x 1; read as world points it
  // would start at x 0.
  p.Set("useWorldSpace", "false");
  line.Configure(p);
  ASSERT_EQ(line.positionCount(), 3);
  EXPECT_EQ(line.GetPosition(2), (Vec3{2, 1, 0}));
  EXPECT_EQ(line.startWidth, 0.5f);
  RenderList l;
  l.Build(rt, View::Of(rt));
  ASSERT_EQ(l.items.size(), 1u);
  const View v = View::Of(rt);
  // The first point is the object's own place: world x 1.
  const float x = (l.vertices[0].position.x + l.vertices[1].position.x) / 2;
  EXPECT_NEAR(x, v.WorldToScreen({1, 0}).x, 1e-3);
}

struct ProgramRun {
  int exitCode = -1;
  std::string log;
};

// Runs the built program through the shell and waits for it. Standard output is dropped, so the
// log holds only what went to standard error. args reaches the shell as it stands, so a path in it
// needs its own quotes.
ProgramRun RunProgram(const std::string& args, const fs::path& logFile) {
  const std::string command = "SDL_VIDEODRIVER=offscreen " + std::string(HT_BINARY) + " " + args +
                              " >/dev/null 2>'" + logFile.string() + "'";
  ProgramRun r;
  const int status = std::system(command.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(logFile);
  std::stringstream s;
  s << in.rdbuf();
  r.log = s.str();
  return r;
}

TEST(RenderProgramTest, ShowcaseScreenshotIsAFullPicture) {
  const fs::path dir = fs::temp_directory_path() / ("ht_shot_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path png = dir / "out.png";
  const ProgramRun r =
      RunProgram("--scene Showcase --screenshot 2 '" + png.string() + "'", dir / "log.txt");
  EXPECT_EQ(r.exitCode, 0) << r.log;
  // The scene loads cleanly: no fault at all, and no doubt about its art or settings.
  EXPECT_EQ(r.log.find("[error]"), std::string::npos) << r.log;
  // Any error already failed the test above; a warning fails it only when it mentions one of these
  // topics.
  std::istringstream lines(r.log);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("[warn]")) continue;
    for (const char* topic : {"Showcase", "sprite", "font", "layer", "scenes/"})
      EXPECT_EQ(line.find(topic), std::string::npos) << line;
  }
  ASSERT_TRUE(fs::exists(png)) << r.log;

  SDL_Surface* loaded = IMG_Load(png.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 450);
  EXPECT_EQ(s->h, 800);
  // Not blank: many colours, in every part of the picture.
  std::set<Uint32> colours;
  std::set<int> bandsWithDetail;
  for (int y = 0; y < s->h; y += 4)
    for (int x = 0; x < s->w; x += 4) {
      const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
      colours.insert(p & 0xffffff);
      // A sample that differs from the first pixel of its row marks its band of 100 rows as having
      // detail. The 800 rows make 8 bands, and each must be marked.
      if ((p & 0xffffff) != (static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4)] & 0xffffff))
        bandsWithDetail.insert(y / 100);
    }
  SDL_FreeSurface(s);
  EXPECT_GT(colours.size(), 200u);
  EXPECT_EQ(bandsWithDetail.size(), 8u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ht
