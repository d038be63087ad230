/*
 * Converts between screen pixels and world units for an orthographic view, and finds the camera in
 * charge of a runtime. Cameras join one shared list when enabled and leave it when disabled or
 * destroyed; MainOf filters that list by runtime, tag and active state. The conversions rest on
 * ViewportRect, and nothing derived from it is cached, so a new screen size counts from the next
 * call.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"

namespace ht {
namespace {

// Used when there is no runtime to ask; 1080 by 1920 is exactly 9:16, so no letterbox arises.
constexpr int kHeadlessWidth = 1080;
constexpr int kHeadlessHeight = 1920;

// Cameras between OnEnable and OnDisable, of every runtime; a scene has one or two.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

void Forget(Camera* camera) {
  std::vector<Camera*>& all = EnabledCameras();
  all.erase(std::remove(all.begin(), all.end(), camera), all.end());
}

}  // namespace

// Leaves the list even if OnDisable did not run, since MainOf would otherwise follow a dangling
// pointer.
Camera::~Camera() {
  Forget(this);
}

void Camera::OnEnable() {
  // Removing first keeps one entry per camera; a duplicate would look like a second main camera to
  // MainOf.
  Forget(this);
  EnabledCameras().push_back(this);
}

void Camera::OnDisable() {
  Forget(this);
}

void Camera::Configure(const Properties& settings) {
  orthographicSize = settings.GetFloat("orthographicSize", orthographicSize);
  // PixelsPerUnit divides by the view height, so a zero or negative size cannot be kept.
  if (orthographicSize <= 0) orthographicSize = kDefaultOrthographicSize;
  backgroundColor = settings.GetColor("backgroundColor", backgroundColor);
}

Camera* Camera::main() {
  const Runtime* rt = Runtime::CurrentOrNull();
  return rt ? MainOf(*rt) : nullptr;
}

Camera* Camera::MainOf(const Runtime& runtime) {
  auto isMain = [&](const Camera* c) {
    return c->isActiveAndEnabled() && c->gameObject().runtime() == &runtime &&
           c->gameObject().CompareTag("MainCamera");
  };
  Camera* found = nullptr;
  for (Camera* c : EnabledCameras()) {
    if (!isMain(c)) continue;
    // Which of two comes first is the scene's order: ask the scene.
    if (found) {
      // Re-enabling a camera moves it to the back of the list, so list order cannot settle a tie.
      for (Camera* inOrder : runtime.FindObjectsOfType<Camera>())
        if (isMain(inOrder)) return inOrder;
      return nullptr;
    }
    found = c;
  }
  return found;
}

void Camera::ScreenSize(int& width, int& height) const {
  // The owner's runtime comes first, so a camera is measured against its own screen even while
  // another runtime is current.
  const Runtime* rt = HasOwner() ? gameObject().runtime() : nullptr;
  if (!rt) rt = Runtime::CurrentOrNull();
  width = rt ? rt->screenWidth : kHeadlessWidth;
  height = rt ? rt->screenHeight : kHeadlessHeight;
  // A minimised window reports zero; keep the maths finite.
  width = std::max(width, 1);
  height = std::max(height, 1);
}

PixelRect Camera::ViewportRect() const {
  int w = 0, h = 0;
  ScreenSize(w, h);
  if (static_cast<float>(w) <= kReferenceAspect * static_cast<float>(h)) return {0, 0, w, h};
  // For 1920 by 1080 the band is 607.5, rounded to 608, and starts at x = 656.
  const int band = std::max(1, static_cast<int>(std::lround(h * kReferenceAspect)));
  return {(w - band) / 2, 0, band, h};
}

float Camera::aspect() const {
  const PixelRect v = ViewportRect();
  return static_cast<float>(v.width) / static_cast<float>(v.height);
}

float Camera::viewHalfHeight() const {
  // Narrow views grow in height to hold the width: at 1080 by 2400 the aspect is 0.45, the factor
  // 1.25 and the half height 11.25, which keeps the half width at 5.0625.
  return orthographicSize * std::max(1.0f, kReferenceAspect / aspect());
}

float Camera::viewHalfWidth() const {
  return viewHalfHeight() * aspect();
}

float Camera::PixelsPerUnit() const {
  return static_cast<float>(ViewportRect().height) / (2 * viewHalfHeight());
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const PixelRect v = ViewportRect();
  const float unitsPerPixel = 1.0f / PixelsPerUnit();
  // Pixels are measured from the view's centre, not the screen's corner, so that the centre maps
  // to the camera's own position before scaling and turning.
  const Vec2 offset{(screen.x - (v.x + v.width * 0.5f)) * unitsPerPixel,
                    (screen.y - (v.y + v.height * 0.5f)) * unitsPerPixel};
  const Vec2 turned = HasOwner() ? Rotate(offset, transform().rotation()) : offset;
  const Vec3 eye = HasOwner() ? transform().position() : Vec3{};
  return {eye.x + turned.x, eye.y + turned.y, eye.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const PixelRect v = ViewportRect();
  const Vec3 eye = HasOwner() ? transform().position() : Vec3{};
  const Vec2 offset{world.x - eye.x, world.y - eye.y};
  // Undoes ScreenToWorldPoint, turning by the opposite angle before scaling. The result is not
  // clamped, so points out of view give pixels outside the viewport.
  const Vec2 turned = HasOwner() ? Rotate(offset, -transform().rotation()) : offset;
  const float ppu = PixelsPerUnit();
  return {v.x + v.width * 0.5f + turned.x * ppu, v.y + v.height * 0.5f + turned.y * ppu,
          world.z - eye.z};
}

}  // namespace ht
