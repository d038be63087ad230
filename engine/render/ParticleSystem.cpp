/*
 * Emits, moves and draws short-lived quads. Update picks a clock and hands its frame time to
 * Simulate, which ages and moves the living particles, drops the expired ones, and then runs the
 * emission cycle: start delay, bursts, steady rate, wrap or end. Emission goes through EmitOne,
 * which enforces maxParticles and fixes a particle's random values at birth. Draw only reads the
 * particles and turns them into one mesh. Stopping ends the emission cycle but leaves the movement
 * part of Simulate running.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/render/ColorOps.h"
#include "engine/render/DrawContext.h"
#include "engine/render/SpriteCatalog.h"

namespace ht {
namespace {

// One number gives a fixed value, so "2" becomes {2, 2}, and two give the ends of a range. Any
// other count warns and keeps the value passed in.
Vec2 GetRange(const Properties& p, const std::string& key, Vec2 def) {
  if (!p.Has(key)) return def;
  const std::vector<float> f = p.GetFloats(key);
  if (f.size() == 1) return {f[0], f[0]};
  if (f.size() == 2) return {f[0], f[1]};
  Log::Warn(p.Where() + ": " + key + " needs one or two numbers; using the default");
  return def;
}

// Equal ends take nothing from the random source, so turning a fixed setting into a range shifts
// the random values that later draws receive.
float DrawIn(Vec2 range) {
  return range.x == range.y ? range.x : Random::Range(range.x, range.y);
}

}  // namespace

ParticleSystem::ParticleSystem() {
  Expose("Play", &ParticleSystem::Play);
  Expose("Stop", &ParticleSystem::Stop);
  Expose("Clear", &ParticleSystem::Clear);
  Expose("Emit", &ParticleSystem::Emit);
}

void ParticleSystem::Configure(const Properties& p) {
  Renderer::Configure(p);
  duration = std::max(0.0f, p.GetFloat("duration", duration));
  looping = p.GetBool("looping", looping);
  playOnAwake = p.GetBool("playOnAwake", playOnAwake);
  startDelay = p.GetFloat("startDelay", startDelay);
  lifetime = GetRange(p, "lifetime", lifetime);
  speed = GetRange(p, "speed", speed);
  startSize = GetRange(p, "startSize", startSize);
  endSize = GetRange(p, "endSize", endSize);
  startColor = p.GetColor("startColor", startColor);
  endColor = p.GetColor("endColor", endColor);
  startRotation = GetRange(p, "startRotation", startRotation);
  rotationSpeed = GetRange(p, "rotationSpeed", rotationSpeed);
  gravity = p.GetFloat("gravity", gravity);
  drag = p.GetFloat("drag", drag);
  direction = p.GetFloat("direction", direction);
  spread = p.GetFloat("spread", spread);
  radius = p.GetFloat("radius", radius);
  rate = std::max(0.0f, p.GetFloat("rate", rate));
  maxParticles = std::max(0, p.GetInt("maxParticles", maxParticles));
  worldSpace = p.GetBool("worldSpace", worldSpace);
  useUnscaledTime = p.GetBool("useUnscaledTime", useUnscaledTime);
  additive = p.GetBool("additive", additive);
  sprite = p.GetString("sprite", sprite);
  // A given list replaces the old one entirely. "0 10 3 0.5" fires 10 particles at 0, 0.5 and 1
  // second; left-out words keep the Burst defaults, and blank entries, as after a trailing
  // semicolon, are passed over silently.
  if (p.Has("bursts")) {
    bursts.clear();
    std::string text = p.GetString("bursts");
    std::istringstream list(text);
    std::string entry;
    while (std::getline(list, entry, ';')) {
      std::istringstream in(entry);
      std::vector<std::string> words;
      for (std::string w; in >> w;) words.push_back(w);
      if (words.empty()) continue;
      Burst b;
      bool ok = words.size() >= 2 && words.size() <= 4 && ParseFloat(words[0], b.time) &&
                ParseInt(words[1], b.count);
      if (ok && words.size() >= 3) ok = ParseInt(words[2], b.cycles);
      if (ok && words.size() == 4) ok = ParseFloat(words[3], b.interval);
      if (!ok || b.count < 0 || b.cycles < 1) {
        Log::Warn(p.Where() + ": burst \"" + entry +
                  "\" is not \"time count [cycles interval]\"; skipped");
        continue;
      }
      bursts.push_back(b);
    }
  }
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) {
    // Play returns early while emitting, so the flag is dropped first to make enabling restart the
    // cycle from its delay. Particles still alive are kept.
    emitting_ = false;
    Play();
  }
}

void ParticleSystem::Play() {
  if (emitting_) return;
  emitting_ = true;
  cycleTime_ = 0;
  delayLeft_ = startDelay;
  emitDebt_ = 0;
  // One counter per burst, matched by index.
  burstCycles_.assign(bursts.size(), 0);
}

void ParticleSystem::Stop() {
  emitting_ = false;
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  // At the limit the request is dropped, not queued, so old particles are never displaced and a
  // full system builds up no backlog.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  // In local space the object's own turn is applied when drawing.
  const float turn = worldSpace && HasOwner() ? transform().rotation() : 0;
  // The fan is centred on the direction: 90 with a spread of 60 gives angles from 60 to 120
  // degrees.
  const float angle =
      turn + direction + (spread > 0 ? Random::Range(-spread * 0.5f, spread * 0.5f) : 0);
  const float v = DrawIn(speed);
  p.velocity = Rotate({v, 0}, angle);
  Vec2 at;
  // The square root offsets the growth of area with radius: a random value of 0.25 lands at half
  // the radius, the circle holding a quarter of the disc. Without it particles would crowd the
  // centre.
  if (radius > 0) {
    // Uniform over the disc.
    const float r = radius * std::sqrt(Random::Value());
    at = Rotate({r, 0}, Random::Range(0.0f, 360.0f));
  }
  if (worldSpace && HasOwner()) at = at + transform().position().xy();
  p.position = at;
  // The floor keeps Draw's age / lifetime from dividing by zero.
  p.lifetime = std::max(0.001f, DrawIn(lifetime));
  // Sharing one value keeps sizes in step: with startSize 1..3 and endSize 0..2, a value of 0.5
  // gives 2 shrinking to 1.
  const float sizeT = Random::Value();
  p.startSize = Lerp(startSize.x, startSize.y, sizeT);
  p.endSize = Lerp(endSize.x, endSize.y, sizeT);
  p.rotation = DrawIn(startRotation);
  p.rotationSpeed = DrawIn(rotationSpeed);
  particles_.push_back(p);
}

void ParticleSystem::Update() {
  Runtime* rt = gameObject().runtime();
  if (!rt) return;
  Simulate(useUnscaledTime ? rt->clock().unscaledDeltaTime() : rt->clock().deltaTime());
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Drag 2 over 0.1 s keeps 0.8 of the velocity. The clamp stops a long frame from turning the
  // factor negative and reversing the motion.
  const float keep = std::max(0.0f, 1 - drag * dt);
  // Velocity is updated before position, so gravity and drag already count in this step's
  // movement. Particles emitted further down miss this loop and are first drawn where they were
  // born.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.velocity = p.velocity * keep;
    p.position = p.position + p.velocity * dt;
    p.rotation += p.rotationSpeed * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!emitting_) return;
  if (delayLeft_ > 0) {
    // Only the part of the step beyond the delay counts for emission: with 0.05 s left and a step
    // of 0.1 s, the cycle advances by 0.05 s.
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return;
    dt = -delayLeft_;
    delayLeft_ = 0;
  }
  const float end = cycleTime_ + dt;
  // Bursts may be changed by code while playing.
  if (burstCycles_.size() != bursts.size()) burstCycles_.resize(bursts.size(), 0);
  // Each burst catches up on every repeat due by the end of the step. With time 0, 3 cycles and
  // interval 0.1, an end of 0.15 fires the repeats at 0 and 0.1 and leaves 0.2 for later. Repeats
  // due after `duration` do not fire in the cycle.
  for (size_t i = 0; i < bursts.size(); ++i) {
    const Burst& b = bursts[i];
    while (burstCycles_[i] < b.cycles && b.time + burstCycles_[i] * b.interval <= end &&
           b.time + burstCycles_[i] * b.interval <= duration) {
      Emit(b.count);
      ++burstCycles_[i];
    }
  }
  // Fractions carry over between steps, which keeps the average rate independent of frame length:
  // rate 10 over 0.25 s owes 2.5, so two are emitted and 0.5 remains.
  emitDebt_ += rate * dt;
  while (emitDebt_ >= 1) {
    EmitOne();
    emitDebt_ -= 1;
  }
  cycleTime_ = end;
  if (cycleTime_ >= duration) {
    if (looping && duration > 0) {
      // The overshoot is kept so loops do not drift: 1.05 s in a 1 s cycle restarts at 0.05.
      // Clearing the counters lets the bursts fire again from the next step.
      cycleTime_ = std::fmod(cycleTime_, duration);
      std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
    } else {
      emitting_ = false;
    }
  }
}

void ParticleSystem::Draw(DrawContext& ctx) {
  // With a fully transparent tint the whole mesh is skipped.
  if (particles_.empty() || color.a <= 0) return;
  const SpriteInfo* info = sprite.empty() ? nullptr : SpriteCatalog::Get().Find(sprite);
  const bool missing = !sprite.empty() && !info;
  // World-space particles already hold world positions; local ones take the object's current
  // transform here, so they follow it as it moves.
  const Affine2 toWorld = worldSpace ? Affine2{} : DrawContext::LocalToWorld(transform());
  const Affine2 m = ctx.view().WorldToScreenMatrix() * toWorld;
  ApplySortKey(ctx);
  ctx.BeginMesh(info ? info->id : -1, additive ? BlendMode::Additive : BlendMode::Alpha);
  for (const Particle& p : particles_) {
    const float t = Clamp01(p.age / p.lifetime);
    const float half = Lerp(p.startSize, p.endSize, t) * 0.5f;
    Color c = ColorOps::Multiply(ColorOps::Lerp(startColor, endColor, t), color);
    // The placeholder keeps the computed alpha, so particles with a missing sprite still fade.
    if (missing) c = {1, 0, 1, c.a};
    // Half-edge vectors of the turned square. Unrotated with half 2, they are (2, 0) and (0, 2),
    // which gives corners from (-2, -2) round to (-2, 2), in the counter-clockwise order AddQuad
    // expects.
    const Vec2 ex = Rotate({half, 0}, p.rotation), ey = Rotate({0, half}, p.rotation);
    const Vec2 corners[4] = {m.Apply(p.position - ex - ey), m.Apply(p.position + ex - ey),
                             m.Apply(p.position + ex + ey), m.Apply(p.position - ex + ey)};
    ctx.AddQuad(corners, c, {0, 0}, {1, 1});
  }
  ctx.EndMesh();
}

}  // namespace ht
