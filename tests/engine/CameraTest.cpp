/*
 * Checks how a camera maps between screen pixels and world points, how it fits its view to
 * different screen shapes, and which camera counts as the main one. The fixture owns one Runtime
 * per test; MakeCamera adds a camera to it and Screen resizes it afterwards, so the camera has to
 * follow the runtime's current size. Expected values are worked out by hand from a half height of
 * 9 and a 1080 by 1920 screen.
 */
#include <gtest/gtest.h>

#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

namespace ht {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  // Every camera sits at z -10, and a screen point's z is its distance in front of that, so depth
  // 50 gives world z 40.
  Camera& MakeCamera(const char* tag = "MainCamera") {
    GameObject& o = rt.CreateObject("Main Camera");
    o.tag = tag;
    o.transform().SetLocalPosition({0, 0, -10});
    return o.AddComponent<Camera>();
  }
  void Screen(int w, int h) {
    rt.screenWidth = w;
    rt.screenHeight = h;
  }
  Runtime rt;
};

TEST_F(CameraTest, PortraitReferenceScreenShowsTheField) {
  Camera& cam = MakeCamera();
  // 1080 / 1920 = 0.5625, and the half width follows as 9 * 0.5625 = 5.0625.
  EXPECT_FLOAT_EQ(cam.aspect(), 0.5625f);
  EXPECT_FLOAT_EQ(cam.viewHalfHeight(), 9);
  EXPECT_FLOAT_EQ(cam.viewHalfWidth(), 5.0625f);
  EXPECT_EQ(cam.ViewportRect(), (PixelRect{0, 0, 1080, 1920}));
  ExpectNear(cam.ScreenToWorldPoint({540, 960, 50}), {0, 0, 40});
  ExpectNear(cam.ScreenToWorldPoint({0, 0, 0}), {-5.0625f, -9, -10});
  ExpectNear(cam.ScreenToWorldPoint({1080, 1920, 10}), {5.0625f, 9, 0});
  // A point at depth 50 and one at depth 0 land on the same field point.
  const Vec3 near = cam.ScreenToWorldPoint({300, 700, 0});
  const Vec3 far = cam.ScreenToWorldPoint({300, 700, 50});
  EXPECT_FLOAT_EQ(near.x, far.x);
  EXPECT_FLOAT_EQ(near.y, far.y);
  EXPECT_GT(cam.WorldToScreenPoint({0, 10, 0}).y, 1920) << "zombies spawn out of sight";
  EXPECT_LT(cam.WorldToScreenPoint({4.5f, 0, 0}).x, 1080) << "the outer columns are in view";
}

TEST_F(CameraTest, NarrowScreensKeepTheWidthAndReportTheirAspect) {
  Camera& cam = MakeCamera();
  Screen(1000, 2000);
  EXPECT_FLOAT_EQ(cam.aspect(), 0.5f);
  EXPECT_FLOAT_EQ(cam.viewHalfWidth(), 5.0625f);
  // The width is held, so the height has to grow: 5.0625 / 0.5 = 10.125.
  EXPECT_FLOAT_EQ(cam.viewHalfHeight(), 10.125f);
  EXPECT_EQ(cam.ViewportRect(), (PixelRect{0, 0, 1000, 2000}));
  ExpectNear(cam.ScreenToWorldPoint({1000, 2000, 0}), {5.0625f, 10.125f, -10});
}

TEST_F(CameraTest, WideScreensAreLetterboxed) {
  Camera& cam = MakeCamera();
  Screen(1920, 1080);
  const PixelRect v = cam.ViewportRect();
  // 1080 * 0.5625 = 607.5 becomes 608 whole pixels, and the bars split the rest: (1920 - 608) / 2
  // = 656. That rounding is why the aspect below is compared with a tolerance.
  EXPECT_EQ(v, (PixelRect{656, 0, 608, 1080}));
  EXPECT_NEAR(cam.aspect(), 0.5625f, 1e-3f);
  EXPECT_FLOAT_EQ(cam.viewHalfHeight(), 9) << "the designed height is kept";
  ExpectNear(cam.WorldToScreenPoint({0, 0, 0}), {960, 540, 10});
  ExpectNear(cam.ScreenToWorldPoint({656, 0, 0}), {-cam.viewHalfWidth(), -9, -10});
}

TEST_F(CameraTest, ConversionsRoundTripWithAMovedTurnedCamera) {
  Camera& cam = MakeCamera();
  cam.transform().SetLocalPosition({2, -3, -10});
  cam.transform().SetLocalRotation(30);
  for (auto [w, h] : {std::pair{1080, 1920}, {720, 1600}, {2560, 1440}}) {
    Screen(w, h);
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{4.5f, 5.8f, 2}, Vec3{-4.5f, -4.4f, 7}}) {
      const Vec3 screen = cam.WorldToScreenPoint(p);
      ExpectNear(cam.ScreenToWorldPoint(screen), p);
    }
    const Vec3 px{123, 456, 50};
    // The tolerance is wider here because the result is in pixels: a world unit spans about 107 of
    // them on the reference screen (1920 / 18), which magnifies float error.
    ExpectNear(cam.WorldToScreenPoint(cam.ScreenToWorldPoint(px)), px, 1e-2f);
  }
}

TEST_F(CameraTest, MainIsTheFirstLiveEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  rt.CreateObject("Removal").tag = "MainCamera";  // the tag alone is not a camera
  MakeCamera("Untagged");
  Camera& off = MakeCamera();
  off.SetEnabled(false);
  Camera& hidden = MakeCamera();
  hidden.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& main = MakeCamera();
  EXPECT_EQ(Camera::main(), &main);
  off.SetEnabled(true);
  // Made before the current main camera, this one takes over as soon as it is enabled, so the
  // answer cannot be a fixed one.
  EXPECT_EQ(Camera::main(), &off);
}

TEST_F(CameraTest, SettingsComeFromTheSceneFile) {
  Camera& cam = MakeCamera();
  Properties p("test:1");
  p.Set("orthographicSize", "6.5");
  p.Set("backgroundColor", "#ff0000");
  cam.Configure(p);
  EXPECT_FLOAT_EQ(cam.orthographicSize, 6.5f);
  EXPECT_EQ(cam.backgroundColor, (Color{1, 0, 0, 1}));
  EXPECT_TRUE(p.Unread().empty());
}

}  // namespace
}  // namespace ht
