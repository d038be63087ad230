#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"

namespace ht {

class Animator;

// The coin bag of the in-game interface: counts the coins picked up in this level and
// plays its arrival animation when one comes in.
class CoinsBag : public BehaviourOf<CoinsBag> {
 public:
  static constexpr std::string_view kIdleState = "CoinsBagHeaderIdle";
  static constexpr std::string_view kArrivingState = "CoinBagHeaderCoinsArriving";
  static constexpr std::string_view kNoInstanceError = "Ne postoji instanca ovog tipa";

  CoinsBag();
  ~CoinsBag() override;

  // The live bag; none while the app quits or when the scene has no bag (logged).
  static CoinsBag* Instance();

  // When the bag becomes active (each game scene): the count starts again at 0.
  void OnEnable() override;
  void OnApplicationQuit() override;

  void AddCoinsToBag();
  void PlayAnimation();

  static inline CoinsBag* instance = nullptr;
  static inline bool applicationIsQuitting = false;
  static inline int numberOfCollectedCoins = 0;
  Animator* animator = nullptr;
};

}  // namespace ht
