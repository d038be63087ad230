#include "platform/common/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Numbers.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectPath.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "platform/common/ButtonFinder.h"

namespace ht {
namespace {

// The game scene as a player finds it on the screen.
constexpr std::string_view kPopupPlay =
    "Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/ButtonPlay";
constexpr std::string_view kPopupButtons = "Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/";
constexpr std::string_view kPopupMoney =
    "Canvas/Popups/PowerUpsPopup/AnimationHolder/Body/MoneyHolder/CoinsHolderHolder/CoinsNumber";
constexpr std::string_view kPauseResume =
    "Canvas/Popups/PausePopup/AnimationHolder/Buttons/ButtonResume";
constexpr std::string_view kHeaderMoney = "Canvas/Header/CoinsHolderHolder/CoinsNumber";
constexpr std::string_view kPowers = "Canvas/SuperpowersHolder/";
constexpr std::string_view kPriceLabel = "/CoinsHolder/CoinsNumber";
// The blue trail a finger leaves while Mighty Finger guards it from the spikes.
constexpr std::string_view kMightyTrail = "Player/MightyFinger";

// The field a finger can reach: the camera shows y -9..9; the header covers the top.
constexpr float kFieldLeft = -4.8f, kFieldRight = 4.8f;
constexpr float kFieldBottom = -9.2f, kFieldTop = 8.6f;
// How far a touch reaches around the finger's point (the touch collider).
constexpr float kFingerRadius = 0.35f;
// A slide: world units per frame (a flick beats the gesture's 0.16 per frame with room),
// and how far it starts before its target and runs past it. A full slide first; then
// shorter ones; then ones that start on the zombie and run away from what lies on the
// other side (a child in the next column, spikes).
constexpr float kSlideStep = 0.3f;
struct SlideShape {
  float before, after;
};
constexpr SlideShape kSlideShapes[] = {
    {1.4f, 1.4f}, {0.9f, 0.9f}, {0.6f, 0.6f}, {0.3f, 1.2f}, {0.15f, 0.75f}};
// Where on a zombie a tap may go, in parts of its reach: the middle, then its sides.
constexpr Vec2 kTapOffsets[] = {{0, 0},         {0, -0.6f},       {0, 0.6f},       {-0.6f, 0},
                                {0.6f, 0},      {-0.45f, -0.45f}, {0.45f, -0.45f}, {-0.45f, 0.45f},
                                {0.45f, 0.45f}, {0, 0.9f},        {0, -0.9f}};
// Taps that changed nothing before the bot tries a slide on the same zombie instead.
constexpr int kTapsBeforeSliding = 2;
// Coins are picked up when nothing walks below this height.
constexpr float kCoinCalmHeight = 1.0f;
// A crowd this big low on the field calls for a superpower.
constexpr int kCrowdForBomb = 5;
constexpr int kCrowdForLaser = 4;
constexpr int kCrowdForSlow = 7;
constexpr float kLowOnField = -3.0f;
constexpr double kPowerPauseSeconds = 4.0;
// A lesson's hand: a person reads the panel before acting on it, and looks again a while
// after each touch before doing it once more (a lesson may switch its target on late).
constexpr double kLessonReadSeconds = 0.8;
constexpr double kLessonAgainSeconds = 0.9;
constexpr std::string_view kGestureSlide = "TutorialHandSlideRight";
constexpr std::string_view kGestureDontTouch = "TutorialHandDontClick";
constexpr std::string_view kTapToContinue = "Tap to continue";
// A lesson's slide runs this far on each side of the ring.
constexpr float kLessonSlideReach = 2.0f;

// Coins kept aside for superpowers when buying a power-up.
constexpr int kReserveCoins = 50;
// The popup takes this long to slide away after its play button.
constexpr double kPopupClosingSeconds = 2.0;

// How far to move a slide centred on `mid` along `along` (a unit axis) so that both ends
// stay on the field, as a person starts a slide at the edge and runs it inwards; 0 when
// the move would leave `mid` off the slide.
float InsideField(Vec2 mid, Vec2 along, float reach) {
  // The finger may go down on the zombie itself: moving off it still reads as a slide.
  constexpr float kKeepOnSlide = 0.1f;
  const bool sideways = along.x != 0;
  const float at = sideways ? mid.x : mid.y;
  const float low = sideways ? kFieldLeft : kFieldBottom;
  const float high = sideways ? kFieldRight : kFieldTop;
  constexpr float kMargin = 0.05f;
  float shift = 0;
  if (at - reach < low + kMargin) shift = low + kMargin - (at - reach);
  if (at + reach > high - kMargin) shift = high - kMargin - (at + reach);
  return std::fabs(shift) <= reach - kKeepOnSlide ? shift : 0.0f;
}

Vec2 ToScreen(Vec2 world) {
  const Camera* camera = Camera::main();
  return camera ? camera->WorldToScreenPoint(Vec3(world, 0)).xy() : world;
}

}  // namespace

const AutoplaySkill* FindAutoplaySkill(std::string_view name) {
  for (const AutoplaySkill& s : kAutoplaySkills)
    if (s.name == name) return &s;
  return nullptr;
}

std::string AutoplaySkillNames() {
  std::string out;
  for (const AutoplaySkill& s : kAutoplaySkills)
    out += (out.empty() ? "" : ", ") + std::string(s.name);
  return out;
}

uint64_t BotRandom::Next() {
  // splitmix64: small, and the same on every compiler.
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

double BotRandom::Unit() {
  return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

double BotRandom::Gaussian() {
  const double u = std::max(Unit(), 1e-12), v = Unit();
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.14159265358979 * v);
}

int BotRandom::Below(int n) {
  return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n));
}

std::optional<int> LabelNumber(const Runtime& runtime, std::string_view path) {
  const GameObject* o = FindObjectPath(runtime, path);
  const Text* text = o ? o->GetComponent<Text>() : nullptr;
  if (!text) return std::nullopt;
  std::string digits;
  for (char c : text->text)
    if ((c >= '0' && c <= '9') || (c == '-' && digits.empty())) digits += c;
  int value = 0;
  if (digits.empty() || !ParseNumber(digits, value)) return std::nullopt;
  return value;
}

// --- Finger ---

void Finger::Plan(int64_t frame, int type, Vec2 at) {
  auto it = std::upper_bound(events_.begin(), events_.end(), frame,
                             [](int64_t f, const Planned& p) { return f < p.frame; });
  events_.insert(it, {frame, type, at});
  freeAt_ = std::max(freeAt_, frame + 1);
}

void Finger::BeforeFrame(Runtime& runtime) {
  const int64_t frame = runtime.clock().frameCount();
  size_t due = 0;
  while (due < events_.size() && events_[due].frame <= frame) {
    InputEvent e;
    e.type = static_cast<InputEvent::Type>(events_[due].type);
    e.position = events_[due].at;
    runtime.input().Push(e);
    if (e.type == InputEvent::Type::PointerDown) down_ = true;
    if (e.type == InputEvent::Type::PointerUp) down_ = false;
    if (e.type != InputEvent::Type::BackKey) position_ = e.position;
    ++due;
  }
  events_.erase(events_.begin(), events_.begin() + static_cast<ptrdiff_t>(due));
}

int64_t Finger::TravelFrames(Vec2 screen, double pixelsPerSecond) const {
  const double seconds = (screen - position_).Length() / std::max(pixelsPerSecond, 1.0);
  return std::max<int64_t>(1, std::llround(seconds * 60));
}

void Finger::Tap(int64_t frame, int64_t travel, Vec2 screen) {
  Plan(frame + travel, static_cast<int>(InputEvent::Type::PointerDown), screen);
  Plan(frame + travel + 1, static_cast<int>(InputEvent::Type::PointerUp), screen);
}

void Finger::Slide(int64_t frame, int64_t travel, const std::vector<Vec2>& path) {
  if (path.empty()) return;
  int64_t f = frame + travel;
  Plan(f, static_cast<int>(InputEvent::Type::PointerDown), path.front());
  for (size_t i = 1; i < path.size(); ++i)
    Plan(++f, static_cast<int>(InputEvent::Type::PointerMove), path[i]);
  Plan(++f, static_cast<int>(InputEvent::Type::PointerUp), path.back());
}

void Finger::Back(int64_t frame) {
  Plan(frame, static_cast<int>(InputEvent::Type::BackKey), position_);
}

void Finger::Cancel(Runtime& runtime) {
  events_.clear();
  if (down_) {
    InputEvent up;
    up.type = InputEvent::Type::PointerUp;
    up.position = position_;
    runtime.input().Push(up);
    down_ = false;
  }
  freeAt_ = runtime.clock().frameCount() + 1;
}

// --- AutoPlayer ---

AutoPlayer::AutoPlayer(const AutoplaySkill& skill, uint64_t seed) : skill_(skill), random_(seed) {}

double AutoPlayer::Now(const Runtime& runtime) const {
  return static_cast<double>(runtime.clock().frameCount()) / 60.0;
}

bool AutoPlayer::PressButton(Runtime& runtime, std::string_view path) {
  const int64_t frame = runtime.clock().frameCount();
  if (!finger_.Free(frame)) return false;
  const ButtonPoint at = FindButtonPoint(runtime, path);
  if (!at.ok) return false;
  const double speed = skill_.fingerSpeed * runtime.screenHeight;
  finger_.Tap(frame, finger_.TravelFrames(at.screen, speed), at.screen);
  return true;
}

void AutoPlayer::BeforeFrame(Runtime& runtime) {
  const double now = Now(runtime);
  view_.Look(runtime, now);
  const int64_t frame = runtime.clock().frameCount();
  Recheck(runtime, now);
  if (finger_.Free(frame)) {
    // Only a new touch needs to know; the trail shows from the play button on.
    const GameObject* mighty = FindObjectPath(runtime, kMightyTrail);
    mighty_ = mighty && mighty->activeSelf();
    if (!PlayLesson(runtime, now) && !PlayPopup(runtime) && !UsePowers(runtime, now))
      PlayField(runtime, now);
  }
  finger_.BeforeFrame(runtime);
}

void AutoPlayer::Remember(int64_t frame, int64_t travel, const std::vector<Vec2>& world) {
  planned_.clear();
  for (size_t i = 0; i < world.size(); ++i)
    planned_.push_back({frame + travel + static_cast<int64_t>(i), world[i]});
}

void AutoPlayer::Recheck(Runtime& runtime, double now) {
  const int64_t frame = runtime.clock().frameCount();
  std::erase_if(planned_, [&](const PlannedPoint& p) { return p.frame < frame; });
  if (planned_.empty()) return;
  for (const SeenThing& z : view_.zombies()) {
    if (z.look != Look::Avoid || view_.SeenFor(z.id, now) < skill_.reactionSeconds) continue;
    for (const PlannedPoint& p : planned_) {
      const Vec2 there = z.at + z.velocity * (static_cast<float>(p.frame - frame) / 60.0f);
      if ((p.world - there).Length() < z.radius + kFingerRadius) {
        finger_.Cancel(runtime);
        planned_.clear();
        return;
      }
    }
  }
}

bool AutoPlayer::PlayLesson(Runtime& runtime, double now) {
  const SeenLesson& lesson = view_.lesson();
  if (!(lesson == lastLesson_)) {
    lastLesson_ = lesson;
    lessonSince_ = now;
    lessonNotBefore_ = 0;
  }
  if (!lesson.shown) return false;
  // While the overlay shows, the lesson has the finger: nothing else is played.
  if (now < lessonSince_ + kLessonReadSeconds + skill_.reactionSeconds || now < lessonNotBefore_)
    return true;
  const int64_t frame = runtime.clock().frameCount();
  const bool anywhere =
      lesson.gesture == kGestureDontTouch || lesson.text.find(kTapToContinue) != std::string::npos;
  if (anywhere) {
    // "Tap to continue", or the hand warns off what the cross marks: a tap on the empty field.
    if (const std::optional<Vec2> spot = FreeSpot(runtime)) {
      finger_.Tap(frame, TravelTo(runtime, *spot), ToScreen(*spot));
      ++taps_;
    }
  } else if (lesson.ring && lesson.gesture == kGestureSlide) {
    const Vec2 along = lesson.handTurned ? Vec2(0, 1) : Vec2(1, 0);
    const Vec2 mid = Aim(lesson.ringAt);
    const Vec2 from = mid - along * kLessonSlideReach;
    std::vector<Vec2> screen;
    const int steps = static_cast<int>(std::ceil(2 * kLessonSlideReach / kSlideStep));
    for (int i = 0; i <= steps; ++i)
      screen.push_back(ToScreen(from + along * (kSlideStep * static_cast<float>(i))));
    finger_.Slide(frame, TravelTo(runtime, from), screen);
    ++slides_;
  } else if (lesson.ring) {
    // The ring shows what to tap: a zombie, a coin, or a button of the interface.
    const Vec2 p = Aim(lesson.ringAt);
    finger_.Tap(frame, TravelTo(runtime, p), ToScreen(p));
    ++taps_;
  } else {
    return true;  // a panel alone: it goes away by itself
  }
  lessonNotBefore_ = now + kLessonAgainSeconds + skill_.reactionSeconds;
  return true;
}

std::optional<Vec2> AutoPlayer::FreeSpot(Runtime& runtime) const {
  // The spot on the field farthest from everything shown on it.
  std::optional<Vec2> best;
  float bestRoom = 0;
  const SeenLesson& lesson = view_.lesson();
  for (float y = -6; y <= 4; y += 2)
    for (float x = -3.5f; x <= 3.5f; x += 1.75f) {
      const Vec2 p(x, y);
      if (runtime.ui().IsPointerOverInterface(ToScreen(p))) continue;
      float room = 100;
      auto keep = [&](Vec2 q, float r) { room = std::min(room, (p - q).Length() - r); };
      if (lesson.cross) keep(lesson.crossAt, 0);
      if (lesson.ring) keep(lesson.ringAt, 0);
      for (const SeenThing& z : view_.zombies()) keep(z.at, z.radius);
      for (const SeenThing& c : view_.coins()) keep(c.at, c.radius);
      for (const SeenBox& b : view_.spikes())
        keep((b.min + b.max) * 0.5f, (b.max - b.min).Length() / 2);
      if (!best || room > bestRoom) {
        best = p;
        bestRoom = room;
      }
    }
  return best;
}

bool AutoPlayer::PlayPopup(Runtime& runtime) {
  const double now = Now(runtime);
  // The popup is open while its play button can be pressed; it may stay in the scene,
  // slid away, once play has started.
  if (!FindButtonPoint(runtime, kPopupPlay).ok) {
    boughtThisPopup_.clear();
    popupSeenAt_ = -1;
    return PressButton(runtime, kPauseResume);
  }
  // The popup slides in: a person reads it before pressing.
  if (popupSeenAt_ < 0) popupSeenAt_ = now;
  if (now < popupSeenAt_ + skill_.reactionSeconds * 2 || now < popupNotBefore_) return true;
  const int money = LabelNumber(runtime, kPopupMoney).value_or(0);
  auto tryBuy = [&](std::string_view name, bool wanted, int reserve) {
    if (!wanted) return false;
    if (std::find(boughtThisPopup_.begin(), boughtThisPopup_.end(), name) != boughtThisPopup_.end())
      return false;
    const std::string path = std::string(kPopupButtons) + std::string(name);
    const std::optional<int> price = LabelNumber(runtime, path + std::string(kPriceLabel));
    if (!price || money < *price + reserve) return false;
    boughtThisPopup_.emplace_back(name);
    if (!PressButton(runtime, path)) return false;
    ++purchases_;
    popupNotBefore_ = now + skill_.reactionSeconds;
    return true;
  };
  // Extra lives after a lost try; the mighty finger when spikes lie on the field.
  if (tryBuy("ButtonExtraLives", lostLastTry_, 0)) return true;
  if (tryBuy("ButtonMightyFinger", !view_.spikes().empty(), kReserveCoins)) return true;
  if (PressButton(runtime, kPopupPlay)) popupNotBefore_ = now + kPopupClosingSeconds;
  return true;
}

bool AutoPlayer::UsePowers(Runtime& runtime, double now) {
  if (now < powersNotBefore_) return false;
  int low = 0, onField = 0;
  for (const SeenThing& z : view_.zombies()) {
    if (z.look == Look::Gone || z.look == Look::Avoid || z.at.y > kFieldTop) continue;
    if (view_.SeenFor(z.id, now) < skill_.reactionSeconds) continue;
    ++onField;
    if (z.at.y < kLowOnField) ++low;
  }
  const int money = LabelNumber(runtime, kHeaderMoney).value_or(0);
  auto use = [&](std::string_view name, bool wanted) {
    if (!wanted) return false;
    const std::string path = std::string(kPowers) + std::string(name);
    const std::optional<int> price = LabelNumber(runtime, path + std::string(kPriceLabel));
    if (!price || money < *price || !PressButton(runtime, path)) return false;
    ++powersUsed_;
    powersNotBefore_ = now + kPowerPauseSeconds;
    return true;
  };
  return use("ButtonBomb", low >= kCrowdForBomb) || use("ButtonLaser", low >= kCrowdForLaser) ||
         use("ButtonSlow", onField >= kCrowdForSlow);
}

AutoPlayer::Tried& AutoPlayer::TriedFor(uint64_t id) {
  for (Tried& t : tried_)
    if (t.id == id) return t;
  if (tried_.size() > 256) tried_.erase(tried_.begin());
  tried_.push_back({id, "", 0, 0});
  return tried_.back();
}

int64_t AutoPlayer::TravelTo(const Runtime& runtime, Vec2 world) const {
  return finger_.TravelFrames(ToScreen(world), skill_.fingerSpeed * runtime.screenHeight);
}

Vec2 AutoPlayer::Aim(Vec2 world) {
  const float n = static_cast<float>(skill_.aimNoise);
  return world + Vec2(static_cast<float>(random_.Gaussian()) * n,
                      static_cast<float>(random_.Gaussian()) * n);
}

bool AutoPlayer::Safe(Runtime& runtime, Vec2 p, double atTime, double now, bool sliding) const {
  const float keepClear = static_cast<float>(skill_.keepClear);
  if (p.x < kFieldLeft || p.x > kFieldRight || p.y < kFieldBottom || p.y > kFieldTop) return false;
  const float ahead = static_cast<float>(atTime - now);
  for (const SeenThing& z : view_.zombies()) {
    if (z.look != Look::Avoid) continue;
    const Vec2 there = z.at + z.velocity * ahead;
    if ((p - there).Length() < z.radius + kFingerRadius + keepClear) return false;
  }
  if (!mighty_)
    for (const SeenBox& s : view_.spikes())
      if (s.Contains(p, sliding ? kFingerRadius + keepClear : keepClear)) return false;
  // A press on the interface goes to the interface, not the field.
  return !runtime.ui().IsPointerOverInterface(ToScreen(p));
}

int64_t AutoPlayer::PickFrames() const {
  return std::llround(skill_.pickSeconds * 60);
}

std::optional<AutoPlayer::Plan> AutoPlayer::PlanFor(Runtime& runtime, const SeenThing& z,
                                                    double now, int touches) {
  Plan plan;
  plan.travel = PickFrames() + TravelTo(runtime, z.at);
  const double arrive = now + static_cast<double>(plan.travel) / 60.0;
  const float lead = static_cast<float>(skill_.lead);
  const Vec2 there = z.at + z.velocity * static_cast<float>((arrive - now) * lead);
  Look look = z.look;
  // A walker that shrugs off taps wants a slide (a lesson's walker, say).
  const bool sideways = look == Look::SlideSideways ||
                        (look == Look::Tap && touches >= kTapsBeforeSliding && touches % 2 == 0);
  if (look == Look::Tap && !sideways) {
    // The middle first; beside a child, the side of the zombie away from it. The person
    // judges where they mean to press; where the finger lands is up to their aim.
    for (Vec2 offset : kTapOffsets) {
      const Vec2 meant = there + offset * z.radius;
      if (!Safe(runtime, meant, arrive, now, false)) continue;
      plan.world = {Aim(meant)};
      return plan;
    }
    return std::nullopt;
  }
  const Vec2 along = sideways ? Vec2(1, 0) : Vec2(0, 1);
  // Sideways either way round; upwards only up. The first direction is chosen at random.
  const int ways = sideways ? 2 : 1;
  const int first = sideways ? random_.Below(2) : 0;
  const Vec2 aimed = Aim(Vec2(0, 0));
  for (const SlideShape& shape : kSlideShapes) {
    const float length = shape.before + shape.after;
    const int steps = static_cast<int>(std::ceil(length / kSlideStep));
    const double slideSeconds = steps / 60.0;
    for (int w = 0; w < ways; ++w) {
      const float sign = ((first + w) % 2 == 0) ? 1.0f : -1.0f;
      // The slide's middle, moved along with the walker while the finger runs.
      const Vec2 mid = there + along * ((shape.after - shape.before) / 2 * sign) +
                       z.velocity * static_cast<float>(slideSeconds / 2 * lead);
      const float half = length / 2;
      const Vec2 from = mid - along * (half * sign) + along * InsideField(mid, along, half);
      std::vector<Vec2> path;
      bool ok = true;
      for (int i = 0; i <= steps && ok; ++i) {
        const Vec2 p = from + along * (kSlideStep * static_cast<float>(i) * sign);
        ok = Safe(runtime, p, arrive + i / 60.0, now, true);
        path.push_back(p + aimed);
      }
      if (!ok) continue;
      plan.slide = true;
      plan.travel = PickFrames() + TravelTo(runtime, from + aimed);
      plan.world = std::move(path);
      return plan;
    }
  }
  return std::nullopt;
}

bool AutoPlayer::PlayField(Runtime& runtime, double now) {
  const int64_t frame = runtime.clock().frameCount();
  const double react = skill_.reactionSeconds;
  // Lowest first: the nearer the bottom line, the sooner it costs a life. The protector
  // first of all, while its shields cover the others.
  std::vector<const SeenThing*> order;
  for (const SeenThing& z : view_.zombies()) {
    if (z.look == Look::Gone || z.look == Look::Avoid || z.look == Look::Wait || z.shielded)
      continue;
    if (z.at.y > kFieldTop || z.at.y < kFieldBottom) continue;
    if (view_.SeenFor(z.id, now) < react || view_.LookHeldFor(z.id, now) < react) continue;
    order.push_back(&z);
  }
  auto urgency = [](const SeenThing* z) { return z->at.y - (z->protector ? 8.0f : 0.0f); };
  std::stable_sort(order.begin(), order.end(),
                   [&](const SeenThing* a, const SeenThing* b) { return urgency(a) < urgency(b); });

  const bool calm = order.empty() || order.front()->at.y > kCoinCalmHeight;
  if (calm) {
    for (const SeenThing& c : view_.coins()) {
      if (view_.SeenFor(c.id, now) < react) continue;
      Tried& t = TriedFor(c.id);
      if (now < t.notBefore) continue;
      const int64_t travel = PickFrames() + TravelTo(runtime, c.at);
      if (!Safe(runtime, c.at, now + travel / 60.0, now, false)) continue;
      const Vec2 p = Aim(c.at);
      finger_.Tap(frame, travel, ToScreen(p));
      t.notBefore = now + travel / 60.0 + react + 0.2;
      ++taps_;
      return true;
    }
  }

  for (const SeenThing* z : order) {
    Tried& t = TriedFor(z->id);
    if (now < t.notBefore) continue;
    if (t.sprite.empty() || LookOfSprite(t.sprite) != z->look ||
        t.sprite.substr(0, t.sprite.size() - 1) != z->sprite.substr(0, z->sprite.size() - 1))
      t.touches = 0;  // its look changed: the last touch did something
    std::optional<Plan> plan = PlanFor(runtime, *z, now, t.touches);
    if (!plan) continue;
    std::vector<Vec2> screen;
    for (const Vec2& p : plan->world) screen.push_back(ToScreen(p));
    Remember(frame, plan->travel, plan->world);
    if (plan->slide) {
      finger_.Slide(frame, plan->travel, screen);
      ++slides_;
    } else {
      finger_.Tap(frame, plan->travel, screen.front());
      ++taps_;
    }
    t.sprite = z->sprite;
    ++t.touches;
    // It takes a look to see what the touch did.
    t.notBefore = now +
                  static_cast<double>(plan->travel + static_cast<int64_t>(screen.size())) / 60.0 +
                  react;
    return true;
  }
  return false;
}

}  // namespace ht
