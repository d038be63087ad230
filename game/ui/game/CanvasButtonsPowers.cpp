// The power-ups popup and the superpower buttons of CanvasButtons.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectPath.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"
#include "game/state/PrefKeys.h"
#include "game/tutorial/Tutorial.h"
#include "game/ui/game/CanvasButtons.h"

namespace ht {

using GV = GlobalVariables;

// One row of the power-ups popup. The pointers lead to GlobalVariables, so levels, prices and
// flags are read when a row is used, not when the table is built, and PreparePowerUp and
// BuyPowerUp write back through them.
struct CanvasButtons::PowerUp {
  const char* button;  // below "AnimationHolder/Buttons/" of each popup
  int* unlockLevel;
  int* price;
  // The value tutorialPresent holds while this power-up is being taught: 5, 6 or 7, set by
  // CheckPowerUpTutorial.
  int tutorialCode;
  const char* lesson;
  // On for this level, whether granted by PreparePowerUp or paid for in BuyPowerUp; once true,
  // BuyPowerUp refuses to charge again.
  bool* active;
  // The saved unlock, 0 or 1. A nonzero value opens the power-up even below unlockLevel.
  int* unlocked;
  std::string_view key;
  // A member pointer because the icon name belongs to the CanvasButtons instance while the table
  // is static; BuyPowerUp resolves it with this->*.
  std::string CanvasButtons::*icon;
  // The player must be told of this one through MightyFingerBought as soon as it is switched on;
  // for the others setting the active flag is enough here.
  bool mightyFinger;
};

// One row of the superpower buttons. A row's position in the table is also its index in
// superpowerRunning_, so UseSuperpower must be given a reference into the table, never a copy.
struct CanvasButtons::Superpower {
  const char* button;  // below "SuperpowersHolder/"
  // The lock cover is a sibling of the button, not its child, so it is shown without touching the
  // button's own state.
  const char* cover;
  int* unlockLevel;
  int* price;
  int* unlocked;
  std::string_view key;
  const char* lesson;
  int tutorialCode;
  Animator* CanvasButtons::*animator;
  void (CanvasButtons::*effect)();
  // Chooses when the Activate animation plays: false plays it before the effect runs, true after
  // the effect and its sounds.
  bool activateAfterSounds;
};

namespace {

constexpr std::string_view kButtons = "AnimationHolder/Buttons/";
constexpr std::string_view kPopupCoins = "AnimationHolder/Body/MoneyHolder/CoinsHolderHolder";
constexpr std::string_view kPowerUpsPlace = "PowerUps";
constexpr std::string_view kActivate = "Activate";
// What the wave loader answers to run Slow Time.
constexpr std::string_view kSlowTimeOperation = "SlowAnimatorsRoutine";

// Null when the root, the object or its Text is absent, so callers can chain lookups without
// checking each step.
Text* LabelAt(GameObject* root, std::string_view path) {
  GameObject* o = root ? root->Find(path) : nullptr;
  return o ? o->GetComponent<Text>() : nullptr;
}

// A null root is passed over silently, since an optional popup may not exist; a root without the
// label is logged, as that points to a changed scene path.
void WriteLabel(GameObject* root, std::string_view path, const std::string& text) {
  if (Text* label = LabelAt(root, path))
    label->text = text;
  else if (root)
    Log::Warn("CanvasButtons: no label at " + root->name + "/" + std::string(path));
}

// Writes the preference just on the change from 0 to 1, so preparing a level whose powers are
// already unlocked causes no store write.
void SaveUnlock(int& field, std::string_view key) {
  if (field != 0) return;
  field = 1;
  PreferenceStore& prefs = Runtime::Current().prefs();
  prefs.SetInt(std::string(key), 1);
  prefs.Save();
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// Asks whether a live behaviour on the object has the operation without running it, which lets
// UseSuperpower decide before it takes coins. Destroyed behaviours still in the list do not count.
bool Answers(const GameObject* o, std::string_view operation) {
  if (!o) return false;
  for (const auto& b : o->behaviours())
    if (!b->IsDestroyed() && b->HasOperation(operation)) return true;
  return false;
}

SoundManager* Sound() {
  return SoundManager::Instance();
}

}  // namespace

// Fire Touch, Mighty Finger, Extra Lives: the order the popup prepares them in.
const CanvasButtons::PowerUp* CanvasButtons::PowerUpTable() {
  // BuyFireTouch, BuyMightyFinger and BuyExtraLives pick rows 0, 1 and 2 by number, so reordering
  // means changing them too. The empty last row has a null button, which ends the loop in
  // CheckLockedPowerUpsAndSuperPowers.
  static const PowerUp kTable[] = {
      {"ButtonFireTouch", &GV::levelToUnlockFireTouch, &GV::price_FireTouch, 6, "FireTouch",
       &GV::fireTouchBought, &GV::unlocked_FireTouch, PrefKeys::kUnlockedFireTouch,
       &CanvasButtons::fireTouchIcon, false},
      {"ButtonMightyFinger", &GV::levelToUnlockMightyFinger, &GV::price_MightyFinger, 5,
       "MightyFinger", &GV::mightyFingerBought, &GV::unlocked_MightyFinger,
       PrefKeys::kUnlockedMightyFinger, &CanvasButtons::mightyFingerIcon, true},
      {"ButtonExtraLives", &GV::levelToUnlockExtraLives, &GV::price_ExtraLives, 7, "ExtraLives",
       &GV::extraLivesBought, &GV::unlocked_ExtraLives, PrefKeys::kUnlockedExtraLives,
       &CanvasButtons::extraLivesIcon, false},
      {},
  };
  return kTable;
}

// Bomb, Laser, Slow Time: the order the buttons are prepared in.
const CanvasButtons::Superpower* CanvasButtons::SuperpowerTable() {
  // The click handlers, the ActivateButton methods and superpowerRunning_ share this order: 0
  // Bomb, 1 Laser, 2 Slow Time. A fourth row would also need a larger superpowerRunning_. The
  // empty last row ends the loops.
  static const Superpower kTable[] = {
      {"ButtonBomb", "ButtonBombLocked", &GV::levelToUnlockBomb, &GV::price_Bomb,
       &GV::unlocked_Bomb, PrefKeys::kUnlockedBomb, "Bomb", 2,
       &CanvasButtons::inGamePowerUpBombAnimator, &CanvasButtons::StartBombEffect, false},
      {"ButtonLaser", "ButtonLaserLocked", &GV::levelToUnlockLaser, &GV::price_Laser,
       &GV::unlocked_Laser, PrefKeys::kUnlockedLaser, "Laser", 3,
       &CanvasButtons::inGamePowerUpLaserAnimator, &CanvasButtons::StartLaserEffect, false},
      {"ButtonSlow", "ButtonSlowLocked", &GV::levelToUnlockSlowTime, &GV::price_SlowTime,
       &GV::unlocked_SlowTime, PrefKeys::kUnlockedSlowTime, "SlowTime", 4,
       &CanvasButtons::inGamePowerUpSlowAnimator, &CanvasButtons::StartSlowTimeEffect, true},
      {},
  };
  return kTable;
}

// Narrows the general value 1 to the code of the power-up being taught. It has to run before
// PreparePowerUp, which compares that code. With no match the value stays 1, which leaves
// PrepareSuperpower free to claim the lesson for a superpower.
void CanvasButtons::CheckPowerUpTutorial() {
  if (tutorialPresent != 1) return;
  const EnemyManager* manager = EnemyManager::Instance();
  if (!manager) return;
  const std::string& lessons = manager->tutorialUnlockable;
  // The first match wins: a lesson text naming both MightyFinger and FireTouch gives 5, not 6.
  if (Contains(lessons, "MightyFinger"))
    tutorialPresent = 5;
  else if (Contains(lessons, "FireTouch"))
    tutorialPresent = 6;
  else if (Contains(lessons, "ExtraLives"))
    tutorialPresent = 7;
}

// Power-ups come first, then superpowers, both measured against the same total level index.
void CanvasButtons::CheckLockedPowerUpsAndSuperPowers() {
  const int level = GV::TotalLevelIndex();
  for (const PowerUp* p = PowerUpTable(); p->button; ++p) PreparePowerUp(*p, level);
  for (const Superpower* s = SuperpowerTable(); s->button; ++s) PrepareSuperpower(*s, level);
}

// Sets up one power-up in both popups. Locked shows the lock and its level; unlocked is switched
// on for the level without payment; the one being taught is left for the player to buy.
void CanvasButtons::PreparePowerUp(const PowerUp& p, int level) {
  const std::string button = std::string(kButtons) + p.button;
  GameObject* popups[] = {currentPowerUpPopup, currentPowerUpPopupWatchVideo};
  // The two popups carry the same button paths, so each change is made in both. A popup that is
  // absent, or lacks the button, is skipped.
  auto eachButton = [&](auto&& f) {
    for (GameObject* popup : popups) {
      GameObject* o = popup ? popup->Find(button) : nullptr;
      if (o) f(*o);
    }
  };
  auto setInteractable = [](GameObject& o, bool on) {
    if (Button* b = o.GetComponent<Button>()) b->interactable = on;
  };
  // Either condition opens it. With an unlock level of 12, level 12 passes, level 11 passes just
  // when the unlock was saved earlier, and otherwise level 11 falls through to the lock below.
  if (level >= *p.unlockLevel || *p.unlocked != 0) {
    if (tutorialPresent != p.tutorialCode) {
      // Granted already, so there is nothing to buy: the button is disabled and its price tag
      // hidden.
      eachButton([&](GameObject& o) {
        setInteractable(o, false);
        if (GameObject* price = o.Find("CoinsHolder")) price->SetActive(false);
      });
      *p.active = true;
      if (p.mightyFinger)
        if (Player* player = Player::Instance()) player->MightyFingerBought();
    } else {
      // In its own lesson the power-up stays off and its button is not disabled, so BuyPowerUp can
      // still charge for it. The unlock is saved here, before any purchase.
      SaveUnlock(*p.unlocked, p.key);
    }
    eachButton([&](GameObject& o) {
      WriteLabel(&o, "CoinsHolder/CoinsNumber", std::to_string(*p.price));
    });
    return;
  }
  eachButton([&](GameObject& o) {
    if (GameObject* lock = o.Find("LockedHolder")) lock->SetActive(true);
    setInteractable(o, false);
    WriteLabel(&o, "LockedHolder/Text", std::to_string(*p.unlockLevel));
    // Nothing locked has a price to show; the tag would read "0".
    if (GameObject* price = o.Find("CoinsHolder")) price->SetActive(false);
  });
}

// Leaves one superpower in one of three states: covered because it is locked, covered because its
// lesson is in this level, or open with its price written.
void CanvasButtons::PrepareSuperpower(const Superpower& s, int level) {
  const std::string holder = std::string(kSuperpowersHolder) + "/";
  auto showCover = [&] {
    GameObject* cover = Child(holder + s.cover);
    if (!cover) {
      Log::Warn("CanvasButtons: no lock cover " + holder + s.cover);
      return;
    }
    cover->SetActive(true);
    WriteLabel(cover, "TextHolder/NumberText", std::to_string(*s.unlockLevel));
    // The cover lets the button show through; a locked power has no price to show.
    if (GameObject* price = Child(holder + s.button + "/CoinsHolder")) price->SetActive(false);
  };
  // The saved unlock counts here too, so replaying an earlier level keeps a superpower that was
  // opened later.
  if (level < *s.unlockLevel && *s.unlocked == 0) {
    showCover();
    return;
  }
  const EnemyManager* manager = EnemyManager::Instance();
  // Claiming the lesson replaces the 1 in tutorialPresent, so later rows in the same pass cannot
  // match. The cover goes up although the level is reached, and the return skips SaveUnlock, so
  // the power is not recorded as unlocked here.
  if (tutorialPresent == 1 && manager && Contains(manager->tutorialUnlockable, s.lesson)) {
    tutorialPresent = s.tutorialCode;
    showCover();
    return;
  }
  SaveUnlock(*s.unlocked, s.key);
  WriteLabel(Child(holder + s.button), "CoinsHolder/CoinsNumber", std::to_string(*s.price));
}

void CanvasButtons::ShowPowerUpsPopup() {
  // Play may already run (--quick-start): the popup would open over the level.
  if (const Player* player = Player::Instance(); player && player->playPressed_gameStarted) return;
  if (!currentPowerUpPopup) {
    Log::Error("CanvasButtons: no " + std::string(kPowerUpsPopup) + "; the level cannot start");
    return;
  }
  // GV::moneyText is the shared coin counter. It points at the popup's label while the popup is
  // open and Play moves it to the header; it becomes null if the label is missing, hence the
  // check.
  GV::moneyText = LabelAt(currentPowerUpPopup, std::string(kPopupCoins) + "/CoinsNumber");
  if (GV::moneyText) GV::moneyText->text = std::to_string(GV::money);
  currentPowerUpPopup->SetActive(true);
  const EnemyManager* manager = EnemyManager::Instance();
  // The lesson step is started from here just when this is the tutorial's level and its current
  // step is placed in this popup.
  if (manager && manager->totalLevel == manager->tutorialLevel && manager->tutorialScript) {
    Tutorial& tutorial = *manager->tutorialScript;
    const std::string& place = tutorial.currentTutorial.currentPlace;
    if (!place.empty() && place == kPowerUpsPlace)
      tutorial.ResolveTutorial(manager->tutorialLevel, "");
  }
}

// Closes the popup, shows the header and superpowers, passes the power-ups to the player and
// starts the waves. SetPowerUps comes before LoadWavesInLevel, so the player is set up before the
// waves are requested.
void CanvasButtons::Play() {
  Player* player = Player::Instance();
  // A second press while the popup closes would start the waves twice.
  if (leaving_ || (player && player->playPressed_gameStarted)) return;
  if (SoundManager* sound = Sound()) sound->Play_ButtonClick();
  PlayFromStart(currentPowerUpPopup, "PopupClose");
  SetActive(kHeader, true);
  SetActive(kSuperpowersHolder, true);
  if (player) player->SetPowerUps();
  if (EnemyManager* manager = EnemyManager::Instance())
    manager->LoadWavesInLevel();
  else
    Log::Error("CanvasButtons: no EnemyManager; no waves");
  Player::playingActive = true;
  if (player) player->playPressed_gameStarted = true;
  // The popup is closing, so the coin counter moves to the header, where superpower spending is
  // shown from now on.
  GV::moneyText = LabelAt(Child(kHeaderCoins), "CoinsNumber");
  if (GV::moneyText) GV::moneyText->text = std::to_string(GV::money);
}

// Buys one power-up for this level: its icon is shown, its button disabled in both popups, the
// flag set and the price taken. Having exactly the price is enough; with less, or with the power
// already on, nothing happens.
void CanvasButtons::BuyPowerUp(const PowerUp& p) {
  if (*p.active || GV::money < *p.price) return;
  SetPowerIcon(this->*p.icon);
  const std::string button = std::string(kButtons) + p.button;
  for (GameObject* popup : {currentPowerUpPopup, currentPowerUpPopupWatchVideo}) {
    GameObject* o = popup ? popup->Find(button) : nullptr;
    if (Button* b = o ? o->GetComponent<Button>() : nullptr) b->interactable = false;
  }
  *p.active = true;
  GV::UpdateMoney(-*p.price, true);
  ShowSpend(currentPowerUpPopup ? currentPowerUpPopup->Find(kPopupCoins) : nullptr, *p.price);
  if (p.mightyFinger)
    if (Player* player = Player::Instance()) player->MightyFingerBought();
  if (SoundManager* sound = Sound()) sound->Play_SpendMoney();
}

// Shows the amount spent beside a coin counter: a price of 75 writes "-75". A price of 0 still
// writes "-0" but starts no animation, so the player sees no deduction.
void CanvasButtons::ShowSpend(GameObject* coinsHolder, int price) {
  std::string spent = "-";
  spent += std::to_string(price);
  WriteLabel(coinsHolder, "-Coins/CoinsNumber", spent);
  if (price > 0) PlayFromStart(coinsHolder, "-Coins");
}

void CanvasButtons::BuyMightyFinger() {
  BuyPowerUp(PowerUpTable()[1]);
}

void CanvasButtons::BuyFireTouch() {
  BuyPowerUp(PowerUpTable()[0]);
}

void CanvasButtons::BuyExtraLives() {
  BuyPowerUp(PowerUpTable()[2]);
}

void CanvasButtons::SetPowerIcon(const std::string& icon) {
  // The count grows even when no slot can be filled, so it tells how many icons were requested,
  // not how many are visible.
  const int n = numberOfActivePowers++;
  GameObject* holders[] = {powerHolder1, powerHolder2, powerHolder3};
  // The range test must stay first: a fourth call has n = 3, and holders[3] would read past the
  // array.
  if (n >= 3 || !holders[n]) return;
  GameObject* holder = holders[n];
  holder->SetActive(true);
  const auto& frame = holder->children();
  // The icon is found by position, as the third child of the holder's first child, so the order of
  // children in the scene matters. The size test keeps the lookup below within bounds.
  if (frame.empty() || frame[0]->children().size() < 3) {
    Log::Warn("CanvasButtons: icon slot " + holder->name + " has no icon image");
    return;
  }
  if (Image* image = frame[0]->children()[2]->GetComponent<Image>()) image->sprite = icon;
}

Button* CanvasButtons::SuperpowerButton(std::string_view name) const {
  GameObject* o = Child(std::string(kSuperpowersHolder) + "/" + std::string(name));
  return o ? o->GetComponent<Button>() : nullptr;
}

// The common path of the three superpower clicks: refuse if in use, refuse if it cannot run, check
// the coins, lock the button, charge, then run the effect. Each refusal returns before any coins
// are taken or state is changed.
void CanvasButtons::UseSuperpower(const Superpower& s) {
  Button* button = SuperpowerButton(s.button);
  // In use: its end gives the button back; until then a second use would pay for nothing.
  if (button && !button->interactable) return;
  // Slow Time is run by the wave loader; without it the coins would buy nothing.
  if (s.effect == &CanvasButtons::StartSlowTimeEffect) {
    const EnemyManager* manager = EnemyManager::Instance();
    // The check has to come before payment, because StartSlowTimeEffect ignores whether its
    // message was answered.
    if (!manager || !Answers(&manager->gameObject(), kSlowTimeOperation)) {
      Log::Warn("CanvasButtons: nothing runs " + std::string(kSlowTimeOperation) +
                " yet; Slow Time is not sold");
      return;
    }
  }
  SoundManager* sound = Sound();
  GameObject* coins = Child(kHeaderCoins);
  // A balance equal to the price passes: 30 coins buy a price of 30, while 29 play the refusal
  // sound and animation.
  if (GV::money < *s.price) {
    if (sound) sound->Play_NoMoney();
    PlayFromStart(coins, "NoCoins");
    return;
  }
  if (!s.activateAfterSounds && this->*s.animator) (this->*s.animator)->Play(kActivate, 0, 0);
  // The button and the running flag must be set before the effect is called. An effect that finds
  // no object calls its ActivateButton method at once, and setting them afterwards would undo that
  // and leave the button disabled.
  if (button) button->interactable = false;
  // The row's offset from the start of the table is the slot: 0 for the bomb, 1 for the laser, 2
  // for Slow Time.
  superpowerRunning_[&s - SuperpowerTable()] = true;
  GV::UpdateMoney(-*s.price, true);
  ShowSpend(coins, *s.price);
  (this->*s.effect)();
  if (s.activateAfterSounds && this->*s.animator) (this->*s.animator)->Play(kActivate, 0, 0);
  // When the superpower just used is the one being taught, enemies are told to freeze and the
  // tutorial is set to wait for a collider click.
  if (tutorialPresent == s.tutorialCode) {
    EnemyManager* manager = EnemyManager::Instance();
    if (manager) manager->gameObject().SendMessage("FreezePresentEnemiesForTutorial", 1);
    if (manager && manager->tutorialScript) manager->tutorialScript->expectingColliderClick = true;
  }
}

void CanvasButtons::BombClick() {
  UseSuperpower(SuperpowerTable()[0]);
}

void CanvasButtons::LaserClick() {
  UseSuperpower(SuperpowerTable()[1]);
}

void CanvasButtons::SlowTimeClick() {
  UseSuperpower(SuperpowerTable()[2]);
}

// Ends the bomb's use. The flag is cleared even if the button cannot be found, so
// SuperpowerRunning does not stay true. The laser and Slow Time versions work the same way.
void CanvasButtons::ActivateButtonBomb() {
  superpowerRunning_[0] = false;
  if (Button* b = SuperpowerButton(SuperpowerTable()[0].button)) b->interactable = true;
}

void CanvasButtons::ActivateButtonLaser() {
  superpowerRunning_[1] = false;
  if (Button* b = SuperpowerButton(SuperpowerTable()[1].button)) b->interactable = true;
}

void CanvasButtons::ActivateButtonSlowTime() {
  superpowerRunning_[2] = false;
  if (Button* b = SuperpowerButton(SuperpowerTable()[2].button)) b->interactable = true;
}

// Compares full paths: "SuperpowersHolder/ButtonLaser" answers for slot 1, whereas "ButtonLaser"
// alone, like an unknown path, gives false.
bool CanvasButtons::SuperpowerRunning(std::string_view button) const {
  for (const Superpower* s = SuperpowerTable(); s->button; ++s)
    if (button == std::string(kSuperpowersHolder) + "/" + s->button)
      return superpowerRunning_[s - SuperpowerTable()];
  return false;
}

// The effects: one call each, then their sounds. The player's own ActivateBomb and
// ActivateLaser answer when it has them; until then the bomb and laser objects are
// switched here.
void CanvasButtons::StartBombEffect() {
  Player* player = Player::Instance();
  // SendMessage reports whether something on the player's object answered; the bomb object is
  // switched on here just when nothing did.
  if (!player || !player->gameObject().SendMessage("ActivateBomb")) {
    GameObject* bomb = FindObjectPath(Runtime::Current(), bombPath_);
    if (!bomb) {
      Log::Warn("CanvasButtons: no bomb at " + bombPath_ + "; the button comes back at once");
      ActivateButtonBomb();
    } else if (!bomb->activeSelf()) {
      bomb->SetActive(true);
      if (Camera* camera = Camera::main()) PlayFromStart(&camera->gameObject(), "MainCameraShake");
    }
  }
  if (SoundManager* sound = Sound()) {
    sound->Play_SpendMoney();
    sound->Play_BombLaunched();
  }
}

void CanvasButtons::StartLaserEffect() {
  Player* player = Player::Instance();
  if (!player || !player->gameObject().SendMessage("ActivateLaser")) {
    GameObject* laser = FindObjectPath(Runtime::Current(), laserPath_);
    if (!laser) {
      Log::Warn("CanvasButtons: no laser at " + laserPath_ + "; the button comes back at once");
      ActivateButtonLaser();
    } else {
      if (!laser->activeSelf()) {
        // DeactivateLaser leaves the collider disabled, so it must be enabled again before the
        // object is shown; otherwise a second laser would appear but hit nothing.
        if (Collider2D* c = laser->GetComponent<Collider2D>()) c->SetEnabled(true);
        laser->SetActive(true);
      }
      // The method is named by a string, so renaming DeactivateLaser means changing this text as
      // well. The timer is set just on this fallback path, not when the player's own laser
      // answers.
      Invoke("DeactivateLaser", GV::laserDuration);
    }
  }
  // The laser's own animation starts its sound.
  if (SoundManager* sound = Sound()) sound->Play_SpendMoney();
}

// Looks the laser up again because laserDuration has passed since it was started; by then it may
// be gone or already inactive, and then there is nothing to end.
void CanvasButtons::DeactivateLaser() {
  GameObject* laser = FindObjectPath(Runtime::Current(), laserPath_);
  if (!laser || !laser->activeSelf()) return;
  // It stops killing now; the departing animation only shows it going.
  if (Collider2D* c = laser->GetComponent<Collider2D>()) c->SetEnabled(false);
  // The object itself stays active here so that the animation can be seen.
  PlayFromStart(laser->Find("AnimationHolder"), "LaserDeparting");
}

// The wave loader's object does the slowing. UseSuperpower has already confirmed that something
// there has this operation, so the result of the message is not checked.
void CanvasButtons::StartSlowTimeEffect() {
  if (EnemyManager* manager = EnemyManager::Instance())
    manager->gameObject().SendMessage(kSlowTimeOperation);
  if (SoundManager* sound = Sound()) {
    sound->Play_SpendMoney();
    sound->Play_SlowTimeActivated();
  }
}

}  // namespace ht
