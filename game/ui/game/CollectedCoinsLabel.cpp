/*
 * Copies the shared coin count to the label on its own object, rewriting the text only when the
 * number changes.
 */
#include "game/ui/game/CollectedCoinsLabel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/enemies/CoinsBag.h"

namespace ht {

void CollectedCoinsLabel::Update() {
  const int coins = CoinsBag::numberOfCollectedCoins;
  if (coins == shown_) return;
  Text* text = gameObject().GetComponent<Text>();
  if (!text) return;
  text->text = std::to_string(coins);
  // Set only after a write, so a missing Text is looked for again next frame; starting at -1 gets
  // a count of 0 written.
  shown_ = coins;
}

}  // namespace ht
