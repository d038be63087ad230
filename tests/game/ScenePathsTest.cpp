/*
 * Four tests load real scenes in a headless Scenario and compare them with names held in the code
 * or in the scene data. Table() lists the lookups as plain data; the first test walks that list
 * scene by scene, and HasKind judges each object found. The second test covers objects found by
 * name or position. The last two take their expectations from the scenes themselves: the
 * operations that buttons and animation events call, and the component settings in the XML. Most
 * mismatches are reported without stopping, so one run can list many, but a scene that fails to
 * load ends its test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiCall.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
#include "game/ui/game/CanvasButtons.h"
#include "game/ui/menu/LastScene.h"
#include "game/ui/menu/LoadingScene.h"
#include "game/ui/menu/MainMenu.h"
#include "game/ui/menu/Rate.h"
#include "game/ui/menu/Splash.h"
#include "tests/game/Scenario.h"

// The scene files and the code must agree on object names: the code finds screens, labels
// and buttons by path, and a renamed object in a scene fails silently at run time (a
// button that does nothing, a label that never changes). Each scene is loaded and every
// path the code looks up in it is checked, with the component the code expects there.

namespace ht {
namespace {

using test::Scenario;
namespace fs = std::filesystem;

// Gives names in the form Scenario::Load takes: "MainMenu.xml" becomes "MainMenu". A new scene
// file is picked up by the tests that use this without any edit here.
std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(Assets::Root()) / "scenes"))
    if (e.path().extension() == ".xml") names.push_back(e.path().stem().string());
  // Directory iteration has no defined order; sorting keeps the order of the failure messages the
  // same on each machine.
  std::sort(names.begin(), names.end());
  return names;
}

// Recurses up to the root and adds names on the way back, so c under b under a gives "a/b/c". A
// root gives just its own name.
std::string PathOf(const GameObject& o) {
  return o.parent() ? PathOf(*o.parent()) + "/" + o.name : o.name;
}

// Depth first, with the parent handled before its children.
void Visit(GameObject& o, const std::function<void(GameObject&)>& f) {
  f(o);
  for (const auto& c : o.children()) Visit(*c, f);
}
void VisitAll(Runtime& rt, const std::function<void(GameObject&)>& f) {
  for (const auto& r : rt.roots()) Visit(*r, f);
}

// Turns a component type into a function that fits Lookups::base. A scene without a T gives null,
// which the first test reports as a failure.
template <class T>
GameObject* OwnerOf(Runtime& rt) {
  T* t = rt.FindObjectOfType<T>(true);
  return t ? &t->gameObject() : nullptr;
}

// What the code expects at a path: just the object, or a component, or animator states.
struct Want {
  // Inside Want these names hide the component classes with the same names. HasKind stands
  // outside, so there Want::Text is the kind and plain Text is the class.
  enum Kind { Object, Text, Image, Button, Animator };
  // Not explicit, and with defaults, so that a table row can be as short as {"LeftBound"}, which
  // asks only that the object exists.
  Want(std::string p, Kind k = Object, std::vector<std::string> s = {})
      : path(std::move(p)), kind(k), states(std::move(s)) {}
  std::string path;
  Kind kind;
  // Each listed state must exist. An empty list asks for the animator alone.
  std::vector<std::string> states;  // for Animator
};

// The paths one class looks up, below the object it looks them up from.
struct Lookups {
  // Passed to Scenario::Load, and also the key by which the first test groups entries.
  std::string scene;
  // Used only in failure messages, so it may be free text and may repeat.
  std::string who;
  // An empty function and one that returns null mean different things: the first searches from the
  // roots, the second is a failure and the entry's wants are skipped.
  std::function<GameObject*(Runtime&)> base;  // null: from the scene's roots
  std::vector<Want> wants;
};

// A string_view does not convert to std::string by itself, so the name constants need this to go
// into a Want or a concatenation.
std::string Str(std::string_view s) {
  return std::string(s);
}
// Adds one slash and trims none: "A" and "B/" give "A/B/", a form used below to append a button
// name.
std::string Join(std::string_view a, std::string_view b) {
  return Str(a) + "/" + Str(b);
}

// Shared by the entries for MainMenu, LoadingScene, LastScene and CanvasButtons, so a change here
// changes what all four must contain. The paths start below the object that owns each of those
// components.
std::vector<Want> CurtainWants() {
  const std::string c(LoadingScene::kCurtainPath);
  return {{"LoadingHolder"},
          {c,
           Want::Animator,
           {Str(LoadingScene::kArriving), Str(LoadingScene::kTextArriving),
            Str(LoadingScene::kTextDeparting), Str(LoadingScene::kDeparting)}},
          {c + "/Text", Want::Text},
          {c + "/Image", Want::Image}};
}

// Touches no scene: the base functions are only stored here and run once a scene is loaded, so the
// table can be built before any Scenario exists. Paths made from a class's constants follow a
// change in that class; those written out as text must be kept in step by hand.
std::vector<Lookups> Table() {
  std::vector<Lookups> t;

  // The main menu's controller.
  Lookups menu{"MainMenu", "MainMenu", OwnerOf<MainMenu>, {}};
  const std::vector<std::string> openClose = {"MenuOpen", "MenuClose"};
  menu.wants = {
      {Str(MainMenu::kHome), Want::Animator, openClose},
      {Str(MainMenu::kWorlds), Want::Animator, openClose},
      {Str(MainMenu::kLevels), Want::Animator, openClose},
      {Str(MainMenu::kSettings), Want::Animator, {"MenuClose"}},
      {Join(MainMenu::kPopups, MainMenu::kRatePopup), Want::Animator, {"PopupOpen", "PopupClose"}},
      {"LevelSelectorHolder/AnimationHolder", Want::Animator, {"LevelSelectArriving"}},
      {"HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonMusic/MusicIconOff"},
      {"HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonSound/SoundIconOff"},
      {"SettingsHolder/AnimationHolder/ButtonMusic/MusicIconOff"},
      {"SettingsHolder/AnimationHolder/ButtonSound/SoundIconOff"},
      {"WorldSelectorHolder/AnimationHolder/Header"},
      {"LevelSelectorHolder/AnimationHolder/Header"},
      {"WorldSelectorHolder/AnimationHolder/WorldsHolder"},
      {"WorldSelectorHolder/AnimationHolder/Header/CoinsHolderHolder/CoinsNumber", Want::Text},
      {"LevelSelectorHolder/AnimationHolder/Header/CoinsHolderHolder/CoinsNumber", Want::Text},
      {"LevelSelectorHolder/AnimationHolder/WorldText", Want::Text},
      {Str(MainMenu::kWorldStrip)},
      {Str(MainMenu::kLevelsHolder)},
  };
  // For w = 1 the strip must hold "World1Holder/World1" and "World1Holder/World1Locked". The
  // locked button is a sibling of the open one, not its child.
  for (int w = 1; w <= 3; ++w) {
    const std::string n = std::to_string(w);
    const std::string holder = Str(MainMenu::kWorldStrip) + "/World" + n + "Holder/World" + n;
    menu.wants.push_back({holder, Want::Button});
    menu.wants.push_back({holder + "Locked", Want::Button});
  }
  // The child names begin with a slash because they are appended to the button's path, as in
  // "/Level7/StarsHolder/Star2". Each level adds five wants, 100 in all.
  for (int l = 1; l <= 20; ++l) {
    const std::string b = Str(MainMenu::kLevelsHolder) + "/Level" + std::to_string(l);
    menu.wants.push_back({b, Want::Button});
    for (const char* child :
         {"/Locked", "/StarsHolder", "/StarsHolder/Star2", "/StarsHolder/Star3"})
      menu.wants.push_back({b + child});
  }
  // Has to come after the assignment to menu.wants above, which replaces the whole list.
  for (const Want& w : CurtainWants()) menu.wants.push_back(w);
  // The table gets a copy, so a want added to menu after this would not be checked.
  t.push_back(menu);

  Lookups rate{"MainMenu", "Rate", OwnerOf<Rate>, {}};
  // These paths start at the object that owns Rate, not at the menu. For i = 3 the end is
  // "StarBG3/Star3".
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    rate.wants.push_back(
        {"AnimationHolder/Body/ContentHolder/StarsHolder/StarBG" + n + "/Star" + n, Want::Image});
  }
  t.push_back(rate);

  t.push_back({"LoadingScene", "LoadingScene", OwnerOf<LoadingScene>, CurtainWants()});
  t.push_back({"LastScene", "LastScene", OwnerOf<LastScene>, CurtainWants()});

  // The in-game interface.
  Lookups canvas{"GameScene", "CanvasButtons", OwnerOf<CanvasButtons>, CurtainWants()};
  for (std::string_view popup :
       {CanvasButtons::kPausePopup, CanvasButtons::kGameOverPopup,
        CanvasButtons::kLevelCompletedPopup, CanvasButtons::kUnlockPopup,
        CanvasButtons::kPowerUpsPopup, CanvasButtons::kPowerUpsPopupWatchVideo})
    canvas.wants.push_back({Str(popup)});
  // Only these three popups are also required to have a header text; the others in the list above
  // need just to exist.
  for (std::string_view popup : {CanvasButtons::kGameOverPopup, CanvasButtons::kLevelCompletedPopup,
                                 CanvasButtons::kPowerUpsPopup})
    canvas.wants.push_back({Join(popup, "AnimationHolder/Header/Text"), Want::Text});
  for (std::string_view popup :
       {CanvasButtons::kGameOverPopup, CanvasButtons::kLevelCompletedPopup})
    canvas.wants.push_back({Join(popup, "AnimationHolder/Buttons/ButtonWatchVideo"), Want::Button});
  canvas.wants.push_back({Str(CanvasButtons::kHeader)});
  canvas.wants.push_back({Join(CanvasButtons::kHeaderCoins, "CoinsNumber"), Want::Text});
  for (int s = 1; s <= 3; ++s)
    canvas.wants.push_back({"Popups/LevelCompletedPopup/AnimationHolder/StarsHolder/Star" +
                            std::to_string(s) + "Holder"});
  for (const char* b : {"ButtonFireTouch", "ButtonMightyFinger", "ButtonExtraLives"})
    canvas.wants.push_back(
        {Join(CanvasButtons::kPowerUpsPopup, "AnimationHolder/Buttons/") + b, Want::Button});
  canvas.wants.push_back({Join(CanvasButtons::kPowerUpsPopup,
                               "AnimationHolder/Body/MoneyHolder/CoinsHolderHolder/"
                               "CoinsNumber"),
                          Want::Text});
  // "Locked" is added without a slash, so it names a sibling such as "ButtonBombLocked", while the
  // price label is a descendant of the button itself.
  for (const char* b : {"ButtonBomb", "ButtonLaser", "ButtonSlow"}) {
    const std::string at = Join(CanvasButtons::kSuperpowersHolder, b);
    canvas.wants.push_back({at, Want::Button});
    canvas.wants.push_back({at + "Locked"});
    canvas.wants.push_back({at + "/CoinsHolder/CoinsNumber", Want::Text});
  }
  t.push_back(canvas);

  // These paths are looked up below the object named kCanvasName, not below the one that owns
  // EnemyManager.
  t.push_back({"GameScene",
               "EnemyManager",
               [](Runtime& rt) { return rt.Find(EnemyManager::kCanvasName); },
               {{Str(EnemyManager::kWaveTitleHolderPath)},
                {Str(EnemyManager::kWaveTitleAnimatorPath),
                 Want::Animator,
                 {Str(EnemyManager::kWaveTitleEnterState)}},
                {Str(EnemyManager::kWaveTextPath), Want::Text}}});
  // Without a main camera this gives null, so the test reports a missing base object instead of
  // dereferencing a null pointer.
  t.push_back({"GameScene",
               "EnemyManager (the field's sides)",
               [](Runtime&) { return Camera::main() ? &Camera::main()->gameObject() : nullptr; },
               {{"LeftBound"}, {"RightBound"}}});
  // Player has two entries because an entry has a single base: these paths start at the scene's
  // roots, the next one at Player's own object.
  t.push_back({"GameScene",
               "Player",
               nullptr,
               {{Str(Player::kLivesHolderPath)},
                {Join(Player::kLivesHolderPath, Player::kLivesNumberName), Want::Text},
                {Str(Player::kHitPath)},
                {Str(Player::kPowerUpsPopupPath)},
                {Str(Player::kUnlockPicturePath), Want::Image},
                {Str(Player::kUnlockTextPath), Want::Text}}});
  t.push_back({"GameScene", "Player (own)", OwnerOf<Player>, {{Str(Player::kMightyFingerChild)}}});
  return t;
}

// The reason is written before the component is tested, so `why` means something only when the
// result is false.
bool HasKind(GameObject& o, const Want& w, std::string& why) {
  switch (w.kind) {
    case Want::Object:
      return true;
    case Want::Text:
      why = "no text";
      return o.GetComponent<Text>() != nullptr;
    case Want::Image:
      why = "no image";
      return o.GetComponent<Image>() != nullptr;
    case Want::Button:
      why = "no button";
      return o.GetComponent<Button>() != nullptr;
    case Want::Animator: {
      Animator* a = o.GetComponent<Animator>();
      if (!a) {
        why = "no animator";
        return false;
      }
      // Stops at the first missing state, so an animator lacking two names only one per run.
      for (const std::string& s : w.states)
        if (!a->HasState(s)) {
          why = "its animator has no state \"" + s + "\"";
          return false;
        }
      return true;
    }
  }
  return false;
}

TEST(ScenePaths, EveryPathTheCodeLooksUpIsInItsSceneWithWhatItNeeds) {
  const std::vector<Lookups> table = Table();
  std::set<std::string> scenes;
  // The set removes repeats: GameScene has five entries in the table but is loaded once.
  for (const Lookups& l : table) scenes.insert(l.scene);
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    // A new Scenario for each scene resets the game's static state, so one scene's load cannot
    // affect the next. No frame is run, so the objects are checked as loading left them.
    Scenario game;
    ASSERT_TRUE(game.Load(scene));
    for (const Lookups& l : table) {
      if (l.scene != scene) continue;
      GameObject* base = l.base ? l.base(game.runtime()) : nullptr;
      // Skipping matters here: with a null base the loop below would search from the roots and
      // report misleading results.
      if (l.base && !base) {
        ADD_FAILURE() << scene << ": no object for " << l.who;
        continue;
      }
      for (const Want& w : l.wants) {
        GameObject* o = base ? base->Find(w.path) : game.Find(w.path);
        std::string why;
        if (!o)
          ADD_FAILURE() << scene << ": " << l.who << " looks up \"" << w.path << "\""
                        << (base ? " below " + PathOf(*base) : std::string()) << "; not there";
        else if (!HasKind(*o, w, why))
          ADD_FAILURE() << scene << ": " << PathOf(*o) << " (for " << l.who << "): " << why;
      }
    }
  }
}

// Each block destroys its Scenario before the next is made, since the constructor resets static
// state that they share.
TEST(ScenePaths, ObjectsFoundByNameOrPositionExist) {
  {
    Scenario game;
    ASSERT_TRUE(game.Load("_Splash"));
    GameObject* bar = game.runtime().Find(Splash::kProgressBarName);
    ASSERT_NE(bar, nullptr);
    Image* fill = bar->GetComponent<Image>();
    ASSERT_NE(fill, nullptr);
  }
  {
    Scenario game;
    ASSERT_TRUE(game.Load("MainMenu"));
    MainMenu* menu = MainMenu::Instance();
    ASSERT_NE(menu, nullptr);
    // Found by position (child 3 of child 0 of child 0): a reordered screen moves it.
    GameObject* video = menu->WatchVideoButton();
    ASSERT_NE(video, nullptr);
    EXPECT_NE(video->GetComponent<Button>(), nullptr);
    EXPECT_NE(menu->mainSceneCoins, nullptr) << "the menu's coin counter setting";
  }
  {
    Scenario game;
    ASSERT_TRUE(game.Load("LoadingScene"));
    LoadingScene* loading = game.runtime().FindObjectOfType<LoadingScene>(true);
    ASSERT_NE(loading, nullptr);
    // Extra pictures are allowed; fewer than the tips are not.
    ASSERT_GE(loading->sprites.size(), LoadingScene::kTipCount) << "a picture for every tip";
    // The setting holds a bare name: "x" stands for sprites/x.png under the asset root. Only the
    // file's existence is checked, not its content.
    for (const std::string& sprite : loading->sprites)
      EXPECT_TRUE(fs::exists(fs::path(Assets::Root()) / "sprites" / (sprite + ".png"))) << sprite;
  }
}

// Buttons and animation events call operations by name; nothing checks the name until it
// is pressed or played.
TEST(ScenePaths, EveryButtonAndAnimationEventReachesAnOperation) {
  for (const std::string& scene : SceneNames()) {
    SCOPED_TRACE(scene);
    Scenario game;
    ASSERT_TRUE(game.Load(scene));
    // Lets the scene run its first frame, so the objects are examined in a started game and not
    // just after loading.
    game.Frames(1);
    Runtime& rt = game.runtime();
    // One behaviour on the object itself is enough; parents and children are not asked.
    auto answers = [](GameObject& o, const std::string& op) {
      for (const auto& b : o.behaviours())
        if (b->HasOperation(op)) return true;
      return false;
    };
    int buttons = 0;
    VisitAll(rt, [&](GameObject& o) {
      if (Button* button = o.GetComponent<Button>()) {
        ++buttons;
        for (const UiCall& call : button->onClick) {
          // A button's call goes to the object its path names, whereas an animation event below
          // must be answered on the animator's own object.
          GameObject* target = UiCall::FindTarget(rt, call.path);
          if (!target)
            ADD_FAILURE() << PathOf(o) << " calls " << call.ToString() << ": no such object";
          else if (!answers(*target, call.operation))
            ADD_FAILURE() << PathOf(o) << " calls " << call.ToString() << ": " << PathOf(*target)
                          << " has no such operation";
        }
      }
      // An animator without a controller has no states to read and is passed over.
      if (Animator* a = o.GetComponent<Animator>(); a && a->controller())
        for (const AnimState& state : a->controller()->states())
          for (const AnimEvent& e : state.clip.events)
            if (!answers(o, e.operation))
              ADD_FAILURE() << PathOf(o) << ": state \"" << state.name << "\" raises \""
                            << e.operation << "\", which nothing on it answers";
    });
    // A walk that met no buttons would pass without checking anything, so these two scenes must
    // show at least 11.
    if (scene == "MainMenu" || scene == "GameScene") {
      EXPECT_GT(buttons, 10);
    }
  }
}

// Settings that name another object of the scene by its path from a root.
TEST(ScenePaths, SettingsThatNameAnObjectFindIt) {
  for (const std::string& scene : SceneNames()) {
    SCOPED_TRACE(scene);
    pugi::xml_document doc;
    // The file is parsed a second time here, apart from the scene loader, to get at the attributes
    // as they were written.
    ASSERT_TRUE(doc.load_file((fs::path(Assets::Root()) / "scenes" / (scene + ".xml")).c_str()));
    std::set<std::string> roots;
    for (pugi::xml_node o : doc.child("Scene").children())
      if (const char* name = o.attribute("name").value(); *name) roots.insert(name);
    Scenario game;
    ASSERT_TRUE(game.Load(scene));
    int checked = 0;
    // A std::function, because a lambda held in an auto variable could not call itself by name.
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node node) {
      for (pugi::xml_node c : node.children()) {
        if (std::string(c.name()) == "Component")
          for (pugi::xml_attribute a : c.attributes()) {
            const std::string v = a.value();
            const size_t slash = v.find('/');
            // With a root named "Popups", "Popups/A" is checked. A value without a slash, or whose
            // first part is no root's name, is not taken for an object path.
            if (slash == std::string::npos || !roots.count(v.substr(0, slash))) continue;
            ++checked;
            // The number after the file name in the message is a byte offset into the XML, not a
            // line.
            EXPECT_NE(game.Find(v), nullptr)
                << scene << ".xml:" << c.offset_debug() << ": " << c.attribute("type").value()
                << " " << a.name() << "=\"" << v << "\" names no object";
          }
        walk(c);
      }
    };
    walk(doc.child("Scene"));
    // Guards against a filter that matches nothing: the menu must yield at least four such
    // settings.
    if (scene == "MainMenu") {
      EXPECT_GT(checked, 3);
    }
  }
}

}  // namespace
}  // namespace ht
