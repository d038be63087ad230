#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Renderer.h"

namespace ht {

// A particle effect simulated on the game clock (or the real one) with the game's random
// source, so a seed replays it exactly. Particles leave the emitter in a fan around
// `direction`, fall with `gravity`, and move from their start size and colour to their
// end ones over their life.
class ParticleSystem : public BehaviourOf<ParticleSystem, Renderer> {
 public:
  struct Burst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    int cycles = 1;  // repeats, `interval` apart
    float interval = 0.1f;
  };

  ParticleSystem();

  float duration = 1;  // seconds of one emission cycle
  bool looping = true;
  bool playOnAwake = true;  // starts whenever it is enabled
  float startDelay = 0;
  Vec2 lifetime = {1, 1};         // seconds, drawn in [x, y]
  Vec2 speed = {1, 2};            // world units per second
  Vec2 startSize = {0.3f, 0.3f};  // world units; one draw picks the start and end size
  Vec2 endSize = {0.3f, 0.3f};
  Color startColor = Color::White();
  Color endColor = Color::White();
  Vec2 startRotation = {0, 0};  // degrees
  Vec2 rotationSpeed = {0, 0};  // degrees per second
  float gravity = 0;            // world units per second², pulling down
  float drag = 0;               // share of the speed lost per second
  float direction = 90;         // degrees, 90 = up, turned with the object
  float spread = 360;           // degrees of the fan around `direction`
  float radius = 0;             // particles start anywhere in this circle
  float rate = 10;              // particles per second while emitting
  std::vector<Burst> bursts;
  int maxParticles = 500;
  bool worldSpace = true;        // false: particles move with the object
  bool useUnscaledTime = false;  // true: keeps going while the game is paused
  bool additive = false;
  std::string sprite;  // empty: plain squares

  // Settings: the fields above by name, ranges as "min max" (one number for both),
  // bursts as "time count [cycles interval]; ...", and the Renderer's.
  void Configure(const Properties& p) override;
  void OnEnable() override;
  // Every frame: advances by the frame time of its clock.
  void Update() override;
  void Draw(DrawContext& ctx) override;

  // Starts a new emission cycle unless one is running.
  void Play();
  // Ends emission; living particles run out their lives.
  void Stop();
  // Removes every particle.
  void Clear();
  // Emits `count` particles at once.
  void Emit(int count);
  // Advances the simulation by `dt` seconds (Update calls it).
  void Simulate(float dt);

  bool isEmitting() const { return emitting_; }
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0;
    float lifetime = 1;
    float startSize = 0, endSize = 0;
    float rotation = 0, rotationSpeed = 0;
  };
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  void EmitOne();

  std::vector<Particle> particles_;  // oldest first: newer ones are drawn on top
  std::vector<int> burstCycles_;     // cycles fired per burst in the current loop
  bool emitting_ = false;
  float cycleTime_ = 0;
  float delayLeft_ = 0;
  float emitDebt_ = 0;
};

}  // namespace ht
