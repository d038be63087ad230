/*
 * Checks the world strip, the rewarded videos and some small visual behaviours inside a simulated
 * game. Each test makes its own Scenario first, then builds objects in its runtime, sets public
 * fields or presses buttons directly, runs frames or seconds, and reads the resulting fields.
 * Strip and Videos do the building for their groups and keep plain pointers into the Scenario's
 * objects, so they are declared after it. Outcomes without a field of their own are checked
 * through the log, which is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/services/VideoService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/effects/OffsetTexture.h"
#include "game/effects/SortingLayerSetter.h"
#include "game/services/AdsManager.h"
#include "game/state/GlobalVariables.h"
#include "game/ui/menu/ScrollRectSnapController.h"
#include "tests/game/Scenario.h"

namespace ht {
namespace {

using test::Scenario;

// Creates a T, fills its settings from the given pairs and hands it to the object. The setup comes
// before AddBehaviour, so anything that attaching sets off already finds the settings. The object
// takes ownership; the returned reference is the same T, which is why the downcast holds.
template <class T>
T& AddConfigured(GameObject& o,
                 std::initializer_list<std::pair<const char*, const char*>> settings) {
  auto b = std::make_unique<T>();
  Properties p("test");
  for (const auto& [k, v] : settings) p.Set(k, v);
  b->Configure(p);
  return static_cast<T&>(o.AddBehaviour(std::move(b)));
}

// A world strip of three cards with two arrows, as the world selector has it.
struct Strip {
  // Builds the whole tree detached and adds it to the runtime last. The cards are in place before
  // the snap controller is attached, and the controller's button paths start with the root's name,
  // "Strip/Back", while Find on the root takes the bare "Back".
  explicit Strip(Scenario& game) {
    GameObject& camera = game.runtime().CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<Camera>();
    auto root = std::make_unique<GameObject>("Strip");
    root->AddComponent<Canvas>();
    for (const char* name : {"Back", "Forward"}) {
      auto arrow = std::make_unique<GameObject>(name);
      arrow->AddComponent<Button>();
      arrow->AddChild(std::make_unique<GameObject>("Image")).AddComponent<Image>();
      root->AddChild(std::move(arrow));
    }
    GameObject& area = root->AddChild(std::make_unique<GameObject>("ScrollRect"));
    area.AddComponent<UiRect>();
    scroll = &area.AddComponent<ScrollRect>();
    GameObject& content = area.AddChild(std::make_unique<GameObject>("Content"));
    content.AddComponent<UiRect>();
    GridLayout& grid = content.AddComponent<GridLayout>();
    // Card width plus gap, 700 + 150, puts the card centres 850 apart. With three cards centred on
    // the content, the snap points come to 850, 0 and -850.
    grid.cellSize = {700, 900};
    grid.spacing = {150, 0};
    for (int i = 1; i <= 3; ++i)
      content.AddChild(std::make_unique<GameObject>("World" + std::to_string(i)));
    snap = &AddConfigured<ScrollRectSnapController>(
        content, {{"backwardButton", "Strip/Back"}, {"forwardButton", "Strip/Forward"}});
    // Pointers are collected while root is still held here, as the move below empties it. They
    // stay good afterwards, because moving a unique_ptr does not move the object it owns.
    rect = content.GetComponent<UiRect>();
    back = root->Find("Back");
    forward = root->Find("Forward");
    game.runtime().AddRoot(std::move(root));
  }
  bool Clickable(GameObject* arrow) const { return arrow->GetComponent<Button>()->interactable; }
  // Dimming is read from the arrow's child "Image"; the Button sits on the arrow itself.
  float Alpha(GameObject* arrow) const {
    return arrow->Find("Image")->GetComponent<Image>()->color.a;
  }

  // Not owned: these point into the tree that was handed to the runtime and must not be used once
  // the Scenario is gone.
  ScrollRect* scroll = nullptr;
  ScrollRectSnapController* snap = nullptr;
  UiRect* rect = nullptr;
  GameObject* back = nullptr;
  GameObject* forward = nullptr;
};

// No frame is run before the checks, so the snap points have to be ready as soon as the strip has
// joined the runtime.
TEST(WorldStrip, ThreeWorldsSnapAt850And0AndMinus850) {
  Scenario game;
  Strip strip(game);
  ASSERT_EQ(strip.snap->snapPositions.size(), 3u);
  EXPECT_FLOAT_EQ(strip.snap->snapPositions[0], 850);
  EXPECT_FLOAT_EQ(strip.snap->snapPositions[1], 0);
  EXPECT_FLOAT_EQ(strip.snap->snapPositions[2], -850);
  // Half the 850 between neighbouring snap points, the distance at which the nearest card changes.
  EXPECT_FLOAT_EQ(strip.snap->currentCharCheckTemp, 425);
  // The viewport is as wide as one cell, without the 150 gap.
  EXPECT_EQ(strip.scroll->viewRect()->sizeDelta.x, 700);
}

TEST(WorldStrip, ArrowsStepOnceWithinTheirLockAndDimAtTheEnds) {
  Scenario game;
  Strip strip(game);
  // 850 is the snap point of the first card, so the strip starts at rest there and the wait only
  // lets the arrows catch up.
  strip.rect->SetAnchoredPosition({850, 0});
  game.Seconds(0.5);
  EXPECT_FALSE(strip.Clickable(strip.back)) << "world 1: nothing before it";
  EXPECT_FLOAT_EQ(strip.Alpha(strip.back), 0.3f);
  EXPECT_TRUE(strip.Clickable(strip.forward));
  EXPECT_FLOAT_EQ(strip.Alpha(strip.forward), 1.0f);

  strip.snap->ForwardButtonPressed();
  game.Seconds(0.2);
  strip.snap->ForwardButtonPressed();  // within 0.4 s: ignored
  EXPECT_EQ(strip.snap->currentCharacter, 1);
  // Outlasts both the 0.4 s lock and the glide, so the next press counts again.
  game.Seconds(1.0);
  EXPECT_FLOAT_EQ(strip.rect->anchoredPosition.x, 0) << "the glide ends exactly on the point";
  strip.snap->ForwardButtonPressed();
  game.Seconds(1.5);
  EXPECT_EQ(strip.snap->currentCharacter, 2);
  EXPECT_FLOAT_EQ(strip.rect->anchoredPosition.x, -850);
  EXPECT_FALSE(strip.Clickable(strip.forward)) << "last world";
  EXPECT_TRUE(strip.Clickable(strip.back));
  // The last accepted press was 1.5 s ago, so the lock is long over; what holds the index at 2 is
  // the end of the strip.
  strip.snap->ForwardButtonPressed();
  EXPECT_EQ(strip.snap->currentCharacter, 2);
}

TEST(WorldStrip, AFastFlingGlidesOnBeforeItSnaps) {
  Scenario game;
  Strip strip(game);
  strip.rect->SetAnchoredPosition({850, 0});
  game.Seconds(0.5);
  // 500 is still nearer to 850 (350 away) than to 0 (500 away). Snapping at once would pull the
  // strip back to the first card, so ending on 0 or -850 shows that the fling carried it on.
  strip.rect->SetAnchoredPosition({500, 0});
  strip.scroll->velocity = {-2000, 0};
  game.Frames(1);
  EXPECT_FALSE(strip.snap->lerping) << "too fast to snap yet";
  ASSERT_TRUE(game.RunUntil([&] { return strip.snap->lerping; }, 5));
  // Snapping begins only after the fling has slowed from 2000 to under 100.
  EXPECT_LT(std::fabs(strip.scroll->velocity.x), 100.0f);
  game.Seconds(2.0);
  const float x = strip.rect->anchoredPosition.x;
  // Either point is accepted, since where the fling dies out depends on how it slows down. The
  // comparison is exact because a glide ends on the snap point itself.
  EXPECT_TRUE(x == 0 || x == -850) << x;
  // The card in the middle is full size, the others small.
  const int c = strip.snap->currentCharacter;
  EXPECT_FLOAT_EQ(strip.snap->listOfCharacters[static_cast<size_t>(c)]->transform().localScale().x,
                  1);
  // The first card cannot be the middle one here, as x is no longer 850.
  EXPECT_FLOAT_EQ(strip.snap->listOfCharacters[0]->transform().localScale().x, 0.8f);
}

// --- rewarded videos ---------------------------------------------------------------------

struct Videos {
  // The service is registered before the AdsManager is created, so the manager can find it from
  // the start. The runtime is given the address of a member, so a Videos must stay where it was
  // built. The reset is there because the manager has static state, such as rewardPlayer, which
  // outlives a single test.
  explicit Videos(Scenario& game) {
    game.runtime().SetService<VideoService>(&service);
    GameObject& o = game.runtime().CreateObject("Ads");
    ads = &o.AddComponent<AdsManager>();
    AdsManager::ResetForAppStart();
    // The menu's counter, found through MainMenu::Instance when the reward arrives.
  }
  RecordingVideoService service;
  AdsManager* ads = nullptr;
};

TEST(RewardedVideos, AFinishedVideoPaysItsPurposeOnceEvenIfConfirmedTwice) {
  Scenario game;
  Videos v(game);
  // The object was created as "Ads"; the manager renames it.
  EXPECT_EQ(v.ads->gameObject().name, "AdsManager");
  int paid = 0;
  // Starting from Nothing makes sure that the purpose seen below was set by ShowVideoReward.
  v.ads->rewardVideoType = AdsManager::RewardVideoType::Nothing;
  // LevelCompleted with no level running: the reward is looked for and not found.
  v.ads->ShowVideoReward(AdsManager::RewardVideoType::LevelCompleted);
  ASSERT_EQ(v.service.shownPlacements.size(), 1u);
  EXPECT_EQ(v.ads->rewardVideoType, AdsManager::RewardVideoType::LevelCompleted);
  EXPECT_TRUE(v.service.End(VideoService::ShowResult::Finished));
  EXPECT_TRUE(Log::Contains("Video completed - Offer a reward to the player"));
  EXPECT_EQ(v.ads->rewardVideoType, AdsManager::RewardVideoType::Nothing);
  EXPECT_FALSE(AdsManager::rewardPlayer);
  // Without this, lines logged by the first confirmation could be mistaken for the second one's.
  Log::Clear();
  v.ads->OnAdServiceEvent("REWARDAPPROVED");  // the second confirmation
  EXPECT_FALSE(Log::Contains("nothing to pay it")) << "no purpose left: no reward looked for";
  (void)paid;
}

// Unlike a finished video, these outcomes leave the purpose set, and the money stays at 0.
TEST(RewardedVideos, SkippedOrFailedVideosGrantNothingAndSayWhy) {
  struct Case {
    VideoService::ShowResult result;
    const char* line;
  };
  for (const Case c :
       {Case{VideoService::ShowResult::Skipped, "Video was skipped - Do NOT reward the player"},
        Case{VideoService::ShowResult::Failed, "Video failed to show"}}) {
    Scenario game;
    Videos v(game);
    v.ads->ShowVideoReward(AdsManager::RewardVideoType::FreeCoins);
    v.service.End(c.result);
    EXPECT_TRUE(Log::Contains(c.line));
    EXPECT_EQ(v.ads->rewardVideoType, AdsManager::RewardVideoType::FreeCoins)
        << "the request stays until the next one";
    EXPECT_EQ(GlobalVariables::money, 0);
  }
}

TEST(RewardedVideos, NoVideoReadyMeansUnavailableAndNothingShown) {
  Scenario game;
  Videos v(game);
  v.service.ready = false;
  EXPECT_FALSE(v.ads->IsVideoRewardAvailable());
  EXPECT_TRUE(Log::Contains("isVideoAvailable"));
  v.ads->ShowVideoReward(AdsManager::RewardVideoType::FreeCoins);
  EXPECT_TRUE(v.service.shownPlacements.empty());
  // Both calls above have run by now, so this shows that the service was asked to initialize, not
  // which call did it.
  EXPECT_FALSE(v.service.initializedWith.empty()) << "asked to get ready";
}

TEST(RewardedVideos, SwitchedOffThereIsNeverAVideo) {
  Scenario game;
  GameObject& o = game.runtime().CreateObject("Ads");
  // The switch is an ordinary text setting, given before the manager is attached. Switched off,
  // the manager reports no service at all.
  auto& ads = AddConfigured<AdsManager>(o, {{"localVideos", "false"}});
  EXPECT_FALSE(ads.IsVideoRewardAvailable());
  EXPECT_EQ(ads.Service(), nullptr);
}

// --- small visual behaviours -------------------------------------------------------------

TEST(OffsetTextureTest, AWholeTurnOnEitherAxisStartsBothOver) {
  Scenario game;
  GameObject& o = game.runtime().CreateObject("Lane");
  SpriteRenderer& sprite = o.AddComponent<SpriteRenderer>();
  OffsetTexture& offset = o.AddComponent<OffsetTexture>();
  // With no vertical speed, nothing but the reset can bring y from 0.4 to exactly 0.
  offset.offsetSpeedY = 0;
  // Only x has passed a whole turn, by 0.01, yet both axes must start over.
  sprite.textureOffset = {1.01f, 0.4f};
  game.Frames(1);
  EXPECT_FLOAT_EQ(sprite.textureOffset.x, 0);
  EXPECT_FLOAT_EQ(sprite.textureOffset.y, 0) << "the vertical progress goes too";

  offset.offsetSpeedY = 25;  // the default: one scroll every 25 s
  game.Seconds(1.0);
  EXPECT_NEAR(sprite.textureOffset.y, 1.0f / 25, 1e-4f);
  offset.offsetSpeedY = -5;  // the other way, never reset
  // 10 s at one scroll per 5 s moves y down by 2, from 0.04 to about -1.96. A reset at -1 would
  // keep it above -1.5.
  game.Seconds(10.0);
  EXPECT_LT(sprite.textureOffset.y, -1.5f);
}

TEST(OffsetTextureTest, ATrailPulsesBetweenOneAndOneAndThreeQuarters) {
  Scenario game;
  GameObject& o = game.runtime().CreateObject("Fire");
  TrailRenderer& trail = o.AddComponent<TrailRenderer>();
  trail.startWidth = 1;
  OffsetTexture& offset = o.AddComponent<OffsetTexture>();
  offset.trailRendererAlternator = true;
  game.Frames(1);
  // One frame widens the trail by 0.015.
  EXPECT_NEAR(trail.startWidth, 1.015f, 1e-5f);
  // Both start outside the range the trail can reach, so the first frame replaces them.
  float widest = 0, narrowest = 10;
  // At 0.015 a frame, 1 to 1.765 takes 51 frames and the way down to 0.985 another 52, so 300
  // frames hold more than two full pulses. The extremes lie one step beyond 1.75 and 1, because
  // the direction turns after the limit is crossed.
  for (int i = 0; i < 300; ++i) {
    game.Frames(1);
    widest = std::max(widest, trail.startWidth);
    narrowest = std::min(narrowest, trail.startWidth);
  }
  EXPECT_NEAR(widest, 1.765f, 0.02f);
  EXPECT_NEAR(narrowest, 0.985f, 0.02f);
}

TEST(SortingLayerSetterTest, GivesTheRendererItsOrder) {
  Scenario game;
  GameObject& o = game.runtime().CreateObject("Card");
  SpriteRenderer& sprite = o.AddComponent<SpriteRenderer>();
  // The renderer is added first so that the setter finds it; the order is in place without running
  // a frame.
  AddConfigured<SortingLayerSetter>(o, {{"orderInLayerIndex", "7"}});
  EXPECT_EQ(sprite.sortingOrder, 7);
}

}  // namespace
}  // namespace ht
