/*
 * Ties the game's behaviour classes to string names in the one shared component registry, then has
 * the game report add its part to the run report. Everything happens in a single call that keeps
 * no state of its own: the results live in the registry and in the report list. The includes are
 * there to bring in the registered types, so the two lists grow and shrink together.
 */
#include "engine/core/ComponentRegistry.h"
#include "game/GameReport.h"
#include "game/audio/SoundManager.h"
#include "game/effects/OffsetTexture.h"
#include "game/effects/SortingLayerSetter.h"
#include "game/effects/WorldBackground.h"
#include "game/enemies/AnimEvents.h"
#include "game/enemies/Bound.h"
#include "game/enemies/Coin.h"
#include "game/enemies/CoinsBag.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/Portal.h"
#include "game/enemies/SpeedBoostDetect.h"
#include "game/enemies/Spikes.h"
#include "game/enemies/ZPosition.h"
#include "game/levels/EnemyManager.h"
#include "game/levels/LevelMechanics.h"
#include "game/player/Bomb.h"
#include "game/player/FireTouch.h"
#include "game/player/FireTouchPool.h"
#include "game/player/Player.h"
#include "game/player/Superpowers.h"
#include "game/services/AdsManager.h"
#include "game/services/AttributionStarter.h"
#include "game/services/RewardVideoClip.h"
#include "game/state/GlobalVariables.h"
#include "game/tutorial/Tutorial.h"
#include "game/ui/game/CanvasButtons.h"
#include "game/ui/game/CoinsBagWinScreen.h"
#include "game/ui/game/CollectedCoinsLabel.h"
#include "game/ui/game/FieldFrame.h"
#include "game/ui/game/LockedMessage.h"
#include "game/ui/game/MultiKillBurst.h"
#include "game/ui/menu/LastScene.h"
#include "game/ui/menu/LoadingScene.h"
#include "game/ui/menu/MainMenu.h"
#include "game/ui/menu/MainSceneCoins.h"
#include "game/ui/menu/NotifficationsManager.h"
#include "game/ui/menu/Rate.h"
#include "game/ui/menu/SaveNotice.h"
#include "game/ui/menu/ScrollRectSnapController.h"
#include "game/ui/menu/Splash.h"
#include "game/ui/menu/TimeRewardAnimatorHandler.h"
#include "game/ui/menu/TimerTickMainScene.h"

namespace ht {

// A new behaviour needs its header among the includes and its own line here. The string is a
// separate literal, so renaming a class in the code leaves the registered name as it was. Code
// that finds the class by name goes on working only while that literal stays the same.
void RegisterGameComponents() {
  // Taken by reference, so the lines below fill the shared registry and not a copy. The attribute
  // keeps the compiler quiet should the list ever be empty.
  [[maybe_unused]] ComponentRegistry& r = ComponentRegistry::Get();
  // One line per game behaviour, e.g. r.Register<EnemyManager>("EnemyManager");
  r.Register<GlobalVariables>("GlobalVariables");
  r.Register<NotifficationsManager>("NotifficationsManager");
  r.Register<SoundManager>("SoundManager");
  r.Register<EnemyManager>("EnemyManager");
  r.Register<FieldFrame>("FieldFrame");
  r.Register<LockedMessage>("LockedMessage");
  r.Register<MultiKillBurst>("MultiKillBurst");
  r.Register<CollectedCoinsLabel>("CollectedCoinsLabel");
  r.Register<LevelMechanics>("LevelMechanics");
  r.Register<Tutorial>("Tutorial");
  r.Register<Enemy>("Enemy");
  r.Register<Portal>("Portal");
  r.Register<AnimEvents>("AnimEvents");
  r.Register<Player>("Player");
  r.Register<FireTouch>("FireTouch");
  r.Register<FireTouchPool>("FireTouchPool");
  r.Register<Superpowers>("Superpowers");
  r.Register<Bomb>("Bomb");
  r.Register<Bound>("Bound");
  r.Register<Spikes>("Spikes");
  r.Register<SpeedBoostDetect>("SpeedBoostDetect");
  r.Register<ZPosition>("ZPosition");
  r.Register<Coin>("Coin");
  r.Register<CoinsBag>("CoinsBag");
  r.Register<WorldBackground>("WorldBackground");
  r.Register<CanvasButtons>("CanvasButtons");
  r.Register<CoinsBagWinScreen>("CoinsBagWinScreen");
  r.Register<LoadingScene>("LoadingScene");
  r.Register<OffsetTexture>("OffsetTexture");
  r.Register<SortingLayerSetter>("SortingLayerSetter");
  r.Register<AdsManager>("AdsManager");
  r.Register<AttributionStarter>("AttributionStarter");
  r.Register<RewardVideoClip>("RewardVideoClip");
  r.Register<MainMenu>("MainMenu");
  r.Register<Rate>("Rate");
  r.Register<MainSceneCoins>("MainSceneCoins");
  r.Register<TimerTickMainScene>("TimerTickMainScene");
  r.Register<TimeRewardAnimatorHandler>("TimeRewardAnimatorHandler");
  r.Register<ScrollRectSnapController>("ScrollRectSnapController");
  r.Register<Splash>("Splash");
  r.Register<SaveNotice>("SaveNotice");
  r.Register<LastScene>("LastScene");
  // No include above carries this name. The type comes in through one of the other headers, so
  // dropping a header that seems unused can break this line.
  r.Register<IntroLoading>("IntroLoading");
  // Not a component: this adds the "game" writer to the run report, which has its own list, so no
  // name is registered here.
  RegisterGameReport();
}

}  // namespace ht
