#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectPath.h"
#include "engine/scene/SceneLoader.h"

namespace ht {
namespace {

// Scenes and templates of these tests live in their own small asset folder.
const std::string kTestAssets = std::string(HT_SOURCE_DIR) + "/tests/data/scenes";

struct Awoken {
  std::string id;
  bool treeComplete;  // the scene's last root existed when this Awake ran
};
std::vector<Awoken> g_awoken;

class Probe : public BehaviourOf<Probe> {
 public:
  std::string id, label;
  float speed = 0;
  void Configure(const Properties& p) override {
    id = p.GetString("id");
    label = p.GetString("label");
    speed = p.GetFloat("speed", speed);
  }
  void Awake() override {
    const Runtime& rt = Runtime::Current();
    g_awoken.push_back({id, FindObjectPath(rt, "After") || FindObjectPath(rt, "Last") ||
                                FindObjectPath(rt, "Menu")});
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    g_awoken.clear();
    Assets::SetRoot(kTestAssets);
    RegisterEngineComponents();
    ComponentRegistry::Get().Register<Probe>("Probe");
    rt.SetSceneBuilder([](Runtime& r, const std::string& name) { return LoadScene(r, name); });
  }
  void TearDown() override { Assets::SetRoot(HT_ASSET_DIR); }

  std::vector<std::string> AwokenIds() const {
    std::vector<std::string> ids;
    for (const Awoken& a : g_awoken) ids.push_back(a.id);
    return ids;
  }
  int RootsNamed(const std::string& name) const {
    int n = 0;
    for (const auto& r : rt.roots()) n += r->name == name;
    return n;
  }

  Runtime rt;
};

TEST_F(SceneTest, BuildsTheTreeWithFieldsComponentsAndSettings) {
  ASSERT_TRUE(rt.LoadSceneNow("Basic"));
  GameObject* field = FindObjectPath(rt, "Field");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->layer, 8);
  EXPECT_EQ(field->transform().localPosition(), (Vec3{1, 2, 3}));
  EXPECT_FLOAT_EQ(field->transform().localRotation(), 90);
  EXPECT_EQ(field->transform().localScale(), (Vec3{2, 2, 1})) << "a missing scale z stays 1";
  const std::vector<Probe*> probes = field->GetComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u) << "the unknown component is left out, the rest stays";
  EXPECT_EQ(probes[0]->label, "hello");
  EXPECT_FLOAT_EQ(probes[0]->speed, 2.5f);

  GameObject* row = FindObjectPath(rt, "Field/Row");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->tag, "Obstacle");
  EXPECT_FALSE(row->activeSelf());
  EXPECT_EQ(row->transform().localPosition(), (Vec3{1, 0, 0}));
  EXPECT_FALSE(FindObjectPath(rt, "Field/Column")->GetComponent<Probe>()->enabled());
  EXPECT_EQ(FindObjectPath(rt, "Field/Oops"), nullptr);
  EXPECT_FLOAT_EQ(FindObjectPath(rt, "After")->GetComponent<Probe>()->speed, 0)
      << "a value that does not parse keeps the default";
  EXPECT_FLOAT_EQ(FindObjectPath(rt, "Main Camera")->GetComponent<Camera>()->orthographicSize, 6);

  // Awake in tree order, only once the whole scene exists; the inactive row not yet.
  EXPECT_EQ(AwokenIds(), (std::vector<std::string>{"field", "typo", "column", "after"}));
  for (const Awoken& a : g_awoken) EXPECT_TRUE(a.treeComplete) << a.id;
}

TEST_F(SceneTest, DataFaultsAreLoggedWithFileAndLine) {
  ASSERT_TRUE(rt.LoadSceneNow("Basic"));
  for (const char* expected : {
           "scenes/Basic.xml:8: unknown component type \"NoSuchThing\"",
           "scenes/Basic.xml:9: component \"Probe\" does not read attribute \"sped\"",
           "scenes/Basic.xml:13: <Object> does not read attribute \"colour\"",
           "scenes/Basic.xml:16: unknown element <Objekt>",
           "scenes/Basic.xml:19: speed=\"fast\" is not a number",
       })
    EXPECT_TRUE(Log::Contains(expected)) << expected;
  EXPECT_FALSE(Log::Contains("\"foo\"")) << "an unknown component's settings are not blamed";

  EXPECT_FALSE(LoadScene(rt, "NoSuchScene"));
  EXPECT_TRUE(Log::Contains("scene \"NoSuchScene\" not found"));
  EXPECT_FALSE(LoadScene(rt, "../scenes/Basic"));
  EXPECT_TRUE(Log::Contains("refused scene name \"../scenes/Basic\""));
}

TEST_F(SceneTest, InstancesCopyTemplatesWithOverrides) {
  ASSERT_TRUE(rt.LoadSceneNow("Instances"));
  GameObject* w1 = FindObjectPath(rt, "W1");
  ASSERT_NE(w1, nullptr);
  EXPECT_EQ(w1->tag, "Enemy");
  EXPECT_EQ(w1->layer, 2);
  EXPECT_FALSE(w1->activeSelf());
  EXPECT_EQ(w1->transform().localPosition(), (Vec3{-4.5f, 8, 5})) << "z kept from the template";
  ASSERT_NE(w1->Find("Body"), nullptr);
  EXPECT_FLOAT_EQ(w1->GetComponent<Probe>()->speed, 1);

  GameObject* plain = FindObjectPath(rt, "Walker");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->transform().localPosition(), (Vec3{0, 10, 5}));
  EXPECT_TRUE(plain->activeInHierarchy());

  GameObject* nested = FindObjectPath(rt, "Holder/Nested");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->tag, "Friend");
  EXPECT_EQ(nested->GetComponents<Probe>().size(), 2u);
  EXPECT_NE(nested->Find("Body"), nullptr);
  EXPECT_NE(nested->Find("Extra"), nullptr);

  EXPECT_TRUE(Log::Contains("scenes/Instances.xml:11: template \"Missing\" is missing"));
  EXPECT_TRUE(Log::Contains("template \"Loop\" contains itself (Loop -> Loop)"));
  EXPECT_NE(FindObjectPath(rt, "Loop"), nullptr);
  EXPECT_NE(FindObjectPath(rt, "Last"), nullptr) << "the rest of the scene still loads";

  // The template itself is read once and never comes alive.
  const GameObject* tmpl = Assets::Template("Walker");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl, Assets::Template("Walker"));
  EXPECT_FALSE(tmpl->IsLive());
  EXPECT_EQ(AwokenIds(), (std::vector<std::string>{"walker", "walker", "added"}));
}

TEST_F(SceneTest, PersistentObjectsSurviveAndAreNotDuplicated) {
  ASSERT_TRUE(rt.LoadSceneNow("Persist"));
  EXPECT_TRUE(Log::Contains("scenes/Persist.xml:9: persistent=\"true\" only works on a scene's"));
  // Later loads come from inside frames, as the game makes them.
  rt.LoadScene("Basic");
  rt.Frame();
  EXPECT_EQ(rt.sceneName(), "Basic");
  EXPECT_EQ(RootsNamed("GameState"), 1);
  EXPECT_EQ(RootsNamed("Sound"), 1);
  EXPECT_EQ(RootsNamed("Menu"), 0);
  for (int i = 0; i < 2; ++i) {
    rt.LoadScene("Persist");
    rt.Frame();
  }
  EXPECT_EQ(RootsNamed("GameState"), 1);
  EXPECT_EQ(RootsNamed("Sound"), 1);
  EXPECT_EQ(RootsNamed("Menu"), 1);
  int stateAwakes = 0, menuAwakes = 0;
  for (const Awoken& a : g_awoken) {
    stateAwakes += a.id == "state";
    menuAwakes += a.id == "menu";
  }
  EXPECT_EQ(stateAwakes, 1) << "the kept object is the first one, awoken once";
  EXPECT_EQ(menuAwakes, 3);
}

TEST_F(SceneTest, TextResourceNamesMapToFilesAndEscapesAreRefused) {
  Assets::SetRoot("/data");
  EXPECT_EQ(Assets::TextPath("XML/Levels"), "/data/xml/Levels.xml");
  EXPECT_EQ(Assets::TextPath("XML/Sub/Tips.txt"), "/data/xml/sub/Tips.txt");
  EXPECT_EQ(Assets::TextPath("Notes"), "/data/Notes.xml");
  EXPECT_EQ(Assets::TextPath("XML/.hidden"), "/data/xml/.hidden.xml");
  for (const char* bad : {"../etc/passwd", "XML/../../secret", "/etc/passwd", "XML\\Levels", "",
                          "XML//Levels", "./XML/Levels", "XML/.."}) {
    Log::Clear();
    EXPECT_EQ(Assets::TextPath(bad), "") << bad;
    EXPECT_TRUE(Log::Contains("refused resource name")) << bad;
  }
  EXPECT_EQ(Assets::TemplatePath("../Walker"), "");

  Assets::SetRoot(HT_ASSET_DIR);
  const std::optional<std::string> levels = Assets::LoadText("XML/Levels");
  ASSERT_TRUE(levels.has_value());
  EXPECT_NE(levels->find("<Level id=\"60\""), std::string::npos);
  EXPECT_FALSE(Assets::LoadText("XML/NoSuchFile").has_value());
  EXPECT_TRUE(Log::Contains("text resource \"XML/NoSuchFile\" not found"));
}

TEST_F(SceneTest, TheEmptySceneHasAMainCamera) {
  Assets::SetRoot(HT_ASSET_DIR);
  ASSERT_TRUE(rt.LoadSceneNow("Empty"));
  EXPECT_NE(Camera::main(), nullptr);
  EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front();
}

}  // namespace
}  // namespace ht
