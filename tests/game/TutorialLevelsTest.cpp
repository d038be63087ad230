// Every lesson level of the game's own tutorial file, played as its texts ask: the lesson
// ends, the level is won, the lesson is saved as done and the next play has none.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "game/tutorial/TutorialProgress.h"
#include "tests/game/TutorialScenario.h"

namespace ht::test {
namespace {

// ValuesIn calls this before any test runs, so it cannot assert. A missing file gives an empty
// list, and the size check in TutorialFileContentTest then reports it.
std::vector<TutorialNode> GameLessonLevels() {
  const std::optional<std::string> xml = Assets::LoadText(Tutorial::kFileName);
  return xml ? ParseTutorialFile(*xml, "Tutorial.xml").nodes : std::vector<TutorialNode>{};
}

// The level as the game ships it: its level file, its tutorial file, a first start.
class LessonLevel {
 public:
  // These flags are static and would carry over from the level played before, so they are reset
  // before the scene loads. The result of the load is kept in loaded for the test to assert.
  explicit LessonLevel(int id) : game(Options(id)) {
    Enemy::coinsCounter = 0;
    Enemy::preventFromKillingOnTrigger = false;
    CoinsBag::applicationIsQuitting = false;
    Spikes::loseLifeCooldown = false;
    loaded = game.Load("GameScene");
  }

  Tutorial& tutorial() { return *game.manager().tutorialScript; }
  GameObject* Overlay(std::string_view path) {
    return game.Find("TutorialHolder/" + std::string(path));
  }
  std::string Gesture() {
    Animator* a = game.Get<Animator>("TutorialHolder/HandHolder/Hand");
    return a ? a->currentStateName() : "";
  }

  // One step of a child doing what the overlay says: a tap where the hand taps, a slide
  // the way it slides, a tap away from what it says not to touch.
  void FollowTheOverlay() {
    // Does nothing between texts, so it can be called on every poll.
    const std::string text = tutorial().ShownText();
    if (text.empty()) return;
    const Vec2 at = Overlay("Highlight")->transform().position().xy();
    const std::string gesture = Gesture();
    // Checked first, so a text that asks for a tap to continue never leads to a tap on the
    // highlight, whatever the hand shows.
    if (gesture == "TutorialHandDontClick" || text.find("Tap to continue") != std::string::npos) {
      Tap(TutorialScenario::kElsewhere);
    } else if (gesture == "TutorialHandSlideRight") {
      // Both slide directions share one animation, and only the holder's rotation tells them
      // apart: at 90 or -90 degrees the slide goes up, at 0 it goes right.
      const bool upwards = std::fabs(Overlay("HandHolder")->transform().localRotation()) > 45;
      const Vec2 way = upwards ? Vec2{0, 1.6f} : Vec2{1.6f, 0};
      // The first lesson's slide crosses both zombies beside the highlight.
      const Vec2 reach = text == Tutorial::TutorialTexts[1] ? Vec2{2.6f, 0} : way;
      Slide(at - reach, at + reach);
    } else {
      Tap(at);
    }
  }

  void Tap(Vec2 at) {
    Push(InputEvent::Type::PointerDown, at);
    Push(InputEvent::Type::PointerUp, at);
  }
  void Slide(Vec2 from, Vec2 to) {
    Push(InputEvent::Type::PointerDown, from);
    // Six equal moves, the last landing exactly on the end point. A slide 3.2 units long advances
    // about 0.53 per frame.
    for (int i = 1; i <= 6; ++i)
      Push(InputEvent::Type::PointerMove, from + (to - from) * (static_cast<float>(i) / 6));
    Push(InputEvent::Type::PointerUp, to);
  }
  bool PopupOpen() {
    GameObject* popup = game.Find(TutorialScenario::kPopup);
    return popup && popup->activeInHierarchy();
  }
  // A button that cannot be found is skipped silently, since callers poll and will try again. The
  // point is already in screen coordinates, so it bypasses Push, which converts from world units.
  void PressPlay() {
    const ButtonPoint at = FindButtonPoint(game.runtime(), TutorialScenario::kPlay);
    if (!at.ok) return;
    game.runtime().input().Push({InputEvent::Type::PointerDown, at.screen});
    game.Frames(1);
    game.runtime().input().Push({InputEvent::Type::PointerUp, at.screen});
    game.Frames(2);
  }

  Scenario game;
  bool loaded = false;

 private:
  static Scenario::Options Options(int id) {
    Scenario::Options o;
    // Ids count from 1 with 20 levels to a world: id 20 is world 1 level 20, and id 22 is world 2
    // level 2.
    o.world = (id - 1) / 20 + 1;
    o.level = (id - 1) % 20 + 1;
    return o;
  }
  // Runs a frame after each event, so press, moves and release reach the game in separate frames.
  void Push(InputEvent::Type type, Vec2 at) {
    const Camera* camera = Camera::main();
    const Vec3 screen = camera ? camera->WorldToScreenPoint(Vec3(at, 0)) : Vec3(at, 0);
    game.runtime().input().Push({type, screen.xy()});
    game.Frames(1);
  }
};

class TutorialLevelsTest : public ::testing::TestWithParam<TutorialNode> {};

TEST(TutorialFileContentTest, EveryLessonHasItsLevelAndWhatItTakes) {
  const std::vector<TutorialNode> nodes = GameLessonLevels();
  const std::vector<int> ids = {1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};
  // Stops here on a mismatch, because the loop indexes both lists together.
  ASSERT_EQ(nodes.size(), ids.size());
  std::vector<std::string> lessons;
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].level, ids[i]);
    EXPECT_TRUE(IsLessonName(nodes[i].unlockable)) << nodes[i].level;
    EXPECT_TRUE(IsLessonPlace(nodes[i].place)) << nodes[i].level;
    lessons.push_back(nodes[i].unlockable);
  }
  // std::unique drops only neighbouring duplicates, so the names must be sorted for it to find a
  // repeated lesson.
  std::sort(lessons.begin(), lessons.end());
  EXPECT_EQ(std::unique(lessons.begin(), lessons.end()), lessons.end()) << "each lesson once";
  const std::optional<std::string> xml = Assets::LoadText(Tutorial::kFileName);
  ASSERT_TRUE(xml);
  EXPECT_TRUE(ParseTutorialFile(*xml, "Tutorial.xml").issues.empty());
}

TEST_P(TutorialLevelsTest, FollowingTheTextsEndsTheLessonAndWinsAndTheNextPlayHasNone) {
  const TutorialNode& node = GetParam();
  const int id = node.level;
  LessonLevel level(id);
  ASSERT_TRUE(level.loaded);
  ASSERT_EQ(level.game.manager().tutorialLevel, id);
  ASSERT_TRUE(level.game.RunUntil([&] { return level.PopupOpen(); }, 5));

  bool sawText = false;
  // The condition also does the playing: each poll checks for the end, then takes one step and
  // runs 20 frames. Play is pressed only while no lesson runs, because a lesson may be teaching
  // inside the open popup.
  const bool ended = level.game.RunUntil(
      [&] {
        if (!level.tutorial().ShownText().empty()) sawText = true;
        if (level.tutorial().tutorialDone && level.tutorial().RunningLesson().empty()) return true;
        if (level.PopupOpen() && level.tutorial().RunningLesson().empty()) level.PressPlay();
        level.FollowTheOverlay();
        level.game.Frames(20);
        return false;
      },
      90);
  ASSERT_TRUE(ended) << node.unlockable << ": " << level.tutorial().ShownText();
  EXPECT_TRUE(sawText);
  EXPECT_FALSE(level.game.runtime().FindObjectOfType<Player>()->gameOverCalled);

  // The rest of the level: every zombie in play goes, until the level is won.
  ASSERT_TRUE(level.game.RunUntil(
      [&] {
        // A lesson that ends inside the popup stops the loop above before Play is pressed, so the
        // popup may still be open here.
        if (level.PopupOpen()) level.PressPlay();
        level.game.RemoveAllInPlay();
        return level.game.manager().levelCompletedCalled;
      },
      240))
      << node.unlockable;
  ASSERT_TRUE(level.game.RunUntil(
      [&] {
        // Waits only for the save to appear, for example "30#True" for level 30. The parsed
        // entries are then checked one by one, and no other level may be marked done.
        return level.game.store().GetString("Tutorial").find(std::to_string(id) + "#True") !=
               std::string::npos;
      },
      10));
  const ParsedProgress saved = ParseProgress(level.game.store().GetString("Tutorial"));
  for (const auto& [level_, done] : saved.dictionary.items()) EXPECT_EQ(done, level_ == id);

  // Reloads within the same scenario, so the progress just saved is still in the store and decides
  // that no lesson runs.
  ASSERT_TRUE(level.game.Load("GameScene"));
  EXPECT_EQ(level.game.manager().tutorialLevel, -1) << "played from the level file now";
}

INSTANTIATE_TEST_SUITE_P(GameFile, TutorialLevelsTest, ::testing::ValuesIn(GameLessonLevels()),
                         [](const ::testing::TestParamInfo<TutorialNode>& info) {
                           // The level number keeps test names distinct even if two entries name
                           // the same lesson.
                           return info.param.unlockable + "Level" +
                                  std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace ht::test
