/*
 * Loads scene and template XML into a fresh Runtime and checks both the object tree it builds and
 * the messages it logs. A load goes from the Runtime through the scene builder installed by the
 * fixture to LoadScene, which reads files below the current asset root; tests then look objects up
 * by path. Probe components report each Awake to a shared list, so order and number of awakenings
 * can be checked. The log, the asset root, the component registry and that list outlive a test, so
 * the fixture resets or sets them before each one. Tests that write their own files move the asset
 * root again, after the fixture has set it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/assets/XmlFile.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectPath.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace ht {
namespace {

// Scenes and templates of these tests live in their own small asset folder.
const std::string kTestAssets = std::string(HT_SOURCE_DIR) + "/tests/data/scenes";

// One entry per Probe that ran Awake, in the order the calls came.
struct Awoken {
  std::string id;
  bool treeComplete;  // the scene's last root existed when this Awake ran
};
// Global because the loader creates the Probes: an Awake that runs inside a load has no other way
// to reach the test.
std::vector<Awoken> g_awoken;

// A component that scene files can name. The attributes Configure asks for are the ones it
// accepts: one it does not ask for, such as "sped", is logged as not read.
class Probe : public BehaviourOf<Probe> {
 public:
  std::string id, label;
  float speed = 0;
  void Configure(const Properties& p) override {
    id = p.GetString("id");
    label = p.GetString("label");
    // The present value is passed as the fallback, so a missing or unparsable speed leaves 0.
    speed = p.GetFloat("speed", speed);
  }
  void Awake() override {
    const Runtime& rt = Runtime::Current();
    // Each name belongs to a root of a different test scene, so one expression serves them all. An
    // Awake run while the tree was still being built would find none of them and record false.
    g_awoken.push_back({id, FindObjectPath(rt, "After") || FindObjectPath(rt, "Last") ||
                                FindObjectPath(rt, "Menu")});
  }
};

class SceneTest : public ::testing::Test {
 protected:
  // Runs before each test body. Component types and the builder must be in place before the first
  // load, since the loader creates components by their registered names.
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    g_awoken.clear();
    Assets::SetRoot(kTestAssets);
    RegisterEngineComponents();
    // The registry is shared by the whole process, so this repeats for each test and relies on
    // registering the same name again being accepted.
    ComponentRegistry::Get().Register<Probe>("Probe");
    // Makes LoadSceneNow and LoadScene on the Runtime end in the XML loader. Its result is passed
    // on, so a refused scene shows up as a failed load.
    rt.SetSceneBuilder([](Runtime& r, const std::string& name) { return LoadScene(r, name); });
  }
  // Puts the shipped assets back for tests that run later in the same process. The Runtime is a
  // member, so it is destroyed only after this.
  void TearDown() override { Assets::SetRoot(HT_ASSET_DIR); }

  std::vector<std::string> AwokenIds() const {
    std::vector<std::string> ids;
    for (const Awoken& a : g_awoken) ids.push_back(a.id);
    return ids;
  }
  // Counts instead of finding, because a lookup by path could not tell one root from two with the
  // same name.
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
  // Read in file order: the component of unknown type between or beside them must not disturb the
  // two Probes.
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
  // Only the unknown type is reported; its attributes cannot be judged without knowing the
  // component.
  EXPECT_FALSE(Log::Contains("\"foo\"")) << "an unknown component's settings are not blamed";

  EXPECT_FALSE(LoadScene(rt, "NoSuchScene"));
  EXPECT_TRUE(Log::Contains("scene \"NoSuchScene\" not found"));
  // Joined naively, this name would lead back to the Basic file that has just loaded, so the
  // refusal must come from the name itself and not from a missing file.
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
  // The instance overrides x and y only; the 5 comes from the template.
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
  // Only the inner reference is dropped: the outer Loop object is still built.
  EXPECT_NE(FindObjectPath(rt, "Loop"), nullptr);
  EXPECT_NE(FindObjectPath(rt, "Last"), nullptr) << "the rest of the scene still loads";

  // The template itself is read once and never comes alive.
  const GameObject* tmpl = Assets::Template("Walker");
  ASSERT_NE(tmpl, nullptr);
  // The same pointer twice shows that the second request is answered from the cache.
  EXPECT_EQ(tmpl, Assets::Template("Walker"));
  EXPECT_FALSE(tmpl->IsLive());
  // The plain Walker gives one "walker"; Nested gives its copied "walker" and its own "added". W1
  // is inactive, so its Probe has not awoken, and neither has the template's.
  EXPECT_EQ(AwokenIds(), (std::vector<std::string>{"walker", "walker", "added"}));
}

TEST_F(SceneTest, PersistentObjectsSurviveAndAreNotDuplicated) {
  ASSERT_TRUE(rt.LoadSceneNow("Persist"));
  EXPECT_TRUE(Log::Contains("scenes/Persist.xml:9: persistent=\"true\" only works on a scene's"));
  // Later loads come from inside frames, as the game makes them.
  rt.LoadScene("Basic");
  // LoadScene only asks for the change; the frame carries it out.
  rt.Frame();
  EXPECT_EQ(rt.sceneName(), "Basic");
  EXPECT_EQ(RootsNamed("GameState"), 1);
  EXPECT_EQ(RootsNamed("Sound"), 1);
  EXPECT_EQ(RootsNamed("Menu"), 0);
  // The first round returns from Basic, the second loads Persist over itself. Both times the file
  // describes GameState and Sound again while the kept ones are alive.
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
  // One Awake from the first load and one from each of the two rounds, as Menu is not persistent
  // and is built anew.
  EXPECT_EQ(menuAwakes, 3);
}

TEST_F(SceneTest, TextResourceNamesMapToFilesAndEscapesAreRefused) {
  // The folder need not exist, because these checks only look at the path that is computed.
  Assets::SetRoot("/data");
  EXPECT_EQ(Assets::TextPath("XML/Levels"), "/data/xml/Levels.xml");
  // Folder names are lowered while the file name keeps its case, and ".xml" is added only where
  // there is no extension. A leading dot, as in ".hidden" below, does not count as one.
  EXPECT_EQ(Assets::TextPath("XML/Sub/Tips.txt"), "/data/xml/sub/Tips.txt");
  EXPECT_EQ(Assets::TextPath("Notes"), "/data/Notes.xml");
  EXPECT_EQ(Assets::TextPath("XML/.hidden"), "/data/xml/.hidden.xml");
  for (const char* bad : {"../etc/passwd", "XML/../../secret", "/etc/passwd", "XML\\Levels", "",
                          "XML//Levels", "./XML/Levels", "XML/.."}) {
    // Without this, the message for an earlier name would satisfy the check for the next.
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

// `depth` elements of `open`/`close`, each inside the one before.
std::string Nested(int depth, const std::string& open, const std::string& close) {
  std::string text;
  // At depth 100000 with "<Object>" and "</Object>" this is 17 bytes a level, 1.7 MB, reserved
  // once. No line breaks are added, so all the elements share one line number.
  text.reserve(static_cast<size_t>(depth) * (open.size() + close.size()));
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Scene and template files written for one test, in an asset folder of its own.
class ScratchAssets {
 public:
  // Must be created inside a running test, as it takes the test's name. Process id and name keep
  // parallel runs apart, and removing the folder first clears leftovers of an earlier run with the
  // same id.
  ScratchAssets()
      : root_(std::filesystem::temp_directory_path() /
              ("ht_scene_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "templates");
    Assets::SetRoot(root_.string());
  }
  // Goes back to the fixture's folder, not the shipped one, before deleting. remove_all does not
  // follow symbolic links, so a shipped folder linked in here loses only its link.
  ~ScratchAssets() {
    Assets::SetRoot(kTestAssets);
    std::filesystem::remove_all(root_);
  }
  // `file` is relative to the scratch root and its folder must already exist; the constructor
  // makes scenes and templates. Writing the same name again replaces the content.
  void Write(const std::string& file, const std::string& text) const {
    std::ofstream(root_ / file, std::ios::binary) << text;
  }
  // The shipped folder of that name, e.g. "anims".
  void UseShipped(const std::string& folder) const {
    // A relative target would be resolved from the link's own folder, so HT_ASSET_DIR has to be
    // absolute.
    std::filesystem::create_directory_symlink(std::filesystem::path(HT_ASSET_DIR) / folder,
                                              root_ / folder);
  }

 private:
  std::filesystem::path root_;
};

// Checks the depth limit from both sides, for scenes, templates and animator files. With a limit
// of 64, <Scene> plus 63 nested objects just fits.
TEST_F(SceneTest, NestingTooDeepToWalkIsRefusedWithItsLine) {
  constexpr int kHostile = 100000;  // enough to overflow a reader that recurses per level
  constexpr int kLimit = XmlFile::kMaxDepth;
  ScratchAssets files;
  files.Write("scenes/Deep.xml",
              "<Scene>\n" + Nested(kHostile, "<Object>", "</Object>") + "\n</Scene>");
  files.Write("scenes/AtLimit.xml",
              "<Scene>" + Nested(kLimit - 1, "<Object name=\"O\">", "</Object>") + "</Scene>");
  files.Write("templates/Deep.xml", Nested(kHostile, "<Object>", "</Object>"));
  files.Write("scenes/UsesDeep.xml",
              "<Scene><Instance template=\"Deep\"/><Object name=\"Last\"/></Scene>");

  EXPECT_FALSE(LoadScene(rt, "Deep"));
  EXPECT_TRUE(Log::Contains("scenes/Deep.xml:2: not readable XML (elements nested more than 64"))
      << Log::Lines().back();

  Log::Clear();
  ASSERT_TRUE(rt.LoadSceneNow("AtLimit"));
  std::string deepest = "O";
  // Adds 62 more names to the first "O", giving a path of 63 objects; <Scene> is the 64th level.
  for (int i = 1; i < kLimit - 1; ++i) deepest += "/O";
  EXPECT_NE(FindObjectPath(rt, deepest), nullptr);
  EXPECT_EQ(FindObjectPath(rt, deepest + "/O"), nullptr);
  // The part after << runs only when the check fails, that is when the log has a line, so front()
  // is not called on an empty log.
  EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front();

  ASSERT_TRUE(rt.LoadSceneNow("UsesDeep"));
  EXPECT_TRUE(Log::Contains("templates/Deep.xml:1: not readable XML (elements nested more than"));
  EXPECT_NE(FindObjectPath(rt, "Last"), nullptr) << "the rest of the scene loads";

  // Animator files go through the same check.
  Log::Clear();
  // The text is passed in directly; the file name serves the messages and no such file is written.
  const AnimatorController deep = AnimatorController::FromXml(
      "<animator><state name=\"A\">" + Nested(kHostile, "<x>", "</x>") + "</state></animator>",
      "anims/Deep.xml");
  EXPECT_TRUE(deep.empty());
  EXPECT_TRUE(Log::Contains("anims/Deep.xml:1: not readable XML (elements nested more than"));
}

// T0 holds T1, T1 holds T2 and so on to T40. No template contains itself, so the check for loops
// cannot stop the chain and the limit on depth has to.
TEST_F(SceneTest, TemplatesNestedInTooManyTemplatesAreRefused) {
  constexpr int kChain = 40;
  ScratchAssets files;
  for (int i = 0; i < kChain; ++i)
    files.Write("templates/T" + std::to_string(i) + ".xml",
                "<Object name=\"T" + std::to_string(i) + "\"><Instance template=\"T" +
                    std::to_string(i + 1) + "\"/></Object>");
  files.Write("templates/T" + std::to_string(kChain) + ".xml", "<Object name=\"End\"/>");
  const GameObject* top = Assets::Template("T0");
  ASSERT_NE(top, nullptr) << "the top template still builds, without the refused depths";
  EXPECT_TRUE(Log::Contains("is nested in more than 16 templates (T0 -> ...); refused"));
  int depth = 0;
  // Each object here has at most one child, so following the first child measures the whole depth.
  for (const GameObject* o = top; !o->children().empty(); o = o->children().front().get()) ++depth;
  EXPECT_LE(depth, 16);
}

// Covers values spelled as nan or inf and numbers such as 1e39, which fit a double but exceed the
// largest float, about 3.4e38.
TEST_F(SceneTest, TransformsAndSizesThatAreNotFiniteKeepTheirDefaults) {
  struct Case {
    const char* attribute;  // on an <Object> or, with "size"/"radius", a collider
    const char* value;
  };
  const Case cases[] = {
      {"position", "nan 0"},  {"position", "1 inf"}, {"position", "0 0 -inf"},
      {"position", "1e39 0"}, {"rotation", "nan"},   {"rotation", "1e40"},
      {"scale", "inf 1"},     {"scale", "1 -1e39"},  {"size", "nan 1"},
      {"size", "1 1e39"},     {"radius", "inf"},     {"radius", "-nan"},
  };
  ScratchAssets files;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
    const std::string attribute = std::string(c.attribute) + "=\"" + c.value + "\"";
    std::string object = "<Object name=\"O\" " + attribute + "/>";
    if (std::string_view(c.attribute) == "size")
      object = "<Object name=\"O\"><Component type=\"BoxCollider2D\" " + attribute + "/></Object>";
    if (std::string_view(c.attribute) == "radius")
      object =
          "<Object name=\"O\"><Component type=\"CircleCollider2D\" " + attribute + "/></Object>";
    // The same scene name is rewritten for each case, which works because a load reads the file
    // anew. All of it stands on one line, hence the "S.xml:1" below.
    files.Write("scenes/S.xml", "<Scene>" + object + "</Scene>");
    Log::Clear();
    ASSERT_TRUE(rt.LoadSceneNow("S"));
    GameObject* o = FindObjectPath(rt, "O");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(Log::Contains("S.xml:1: " + attribute + " is not")) << Log::Lines().size();
    const Transform& t = o->transform();
    // Checked for every case, so "1 inf" must not leave x at 1: one bad number refuses the whole
    // vector.
    EXPECT_EQ(t.localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(t.localRotation(), 0);
    EXPECT_EQ(t.localScale(), (Vec3{1, 1, 1}));
    if (const BoxCollider2D* box = o->GetComponent<BoxCollider2D>()) {
      // Compared with a newly made collider, so the test still holds if the default size changes.
      EXPECT_EQ(box->size, BoxCollider2D().size);
    }
    if (const CircleCollider2D* circle = o->GetComponent<CircleCollider2D>()) {
      EXPECT_EQ(circle->radius, CircleCollider2D().radius);
    }
  }
}

// Takes the first README line that mentions an Animator and loads it as it stands, so the example
// must fit on one line. An empty log shows that the loader had nothing to object to.
TEST_F(SceneTest, TheAnimatorReadmeExampleLoads) {
  std::ifstream readme(std::string(HT_ASSET_DIR) + "/anims/README.md");
  std::string example;
  for (std::string line; std::getline(readme, line);)
    if (line.find("type=\"Animator\"") != std::string::npos) {
      example = line;
      break;
    }
  ASSERT_FALSE(example.empty());
  ScratchAssets files;
  // The example refers to shipped animator files, which the scratch folder lacks.
  files.UseShipped("anims");
  files.Write("scenes/Example.xml", "<Scene><Object name=\"Holder\">" + example +
                                        "<Object name=\"AnimationHolder\"/></Object></Scene>");
  ASSERT_TRUE(rt.LoadSceneNow("Example"));
  EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front();
  EXPECT_NE(FindObjectPath(rt, "Holder")->GetComponent<Animator>(), nullptr);
}

TEST_F(SceneTest, TheEmptySceneHasAMainCamera) {
  Assets::SetRoot(HT_ASSET_DIR);
  ASSERT_TRUE(rt.LoadSceneNow("Empty"));
  EXPECT_NE(Camera::main(), nullptr);
  EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front();
}

// A canvas repeated on one object once made every copy lay out and walk the whole
// interface: 1000 of them turned a 5 s run into 79 s. The loader keeps the first.
TEST_F(SceneTest, ARepeatedOnePerObjectComponentIsRefusedWithItsLine) {
  constexpr int kRepeats = 1000;
  ScratchAssets files;
  std::string canvases;
  for (int i = 0; i < kRepeats; ++i) canvases += "<Component type=\"Canvas\"/>\n";
  files.Write("scenes/Many.xml",
              "<Scene>\n<Object name=\"Canvas\">\n" + canvases +
                  "<Component type=\"Probe\" id=\"a\"/>\n<Component type=\"Probe\" id=\"b\"/>\n"
                  "<Object name=\"Box\"><Component type=\"UiRect\"/><Component type=\"Image\"/>"
                  "<Component type=\"Text\"/></Object>\n"
                  "</Object>\n</Scene>\n");
  ASSERT_TRUE(rt.LoadSceneNow("Many"));
  const GameObject* canvas = FindObjectPath(rt, "Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetComponents<Canvas>().size(), 1u);
  EXPECT_EQ(canvas->GetComponents<Probe>().size(), 2u) << "components that may repeat do";
  EXPECT_EQ(FindObjectPath(rt, "Canvas/Box")->behaviours().size(), 3u)
      << "an image and a text share an object";
  EXPECT_TRUE(Log::Contains(
      "scenes/Many.xml:4: a second component \"Canvas\" on object \"Canvas\", which takes one"))
      << Log::Lines().front();
  // The exact count also shows that the two Probes and the image beside the text were accepted
  // without a message.
  EXPECT_EQ(Log::Lines().size(), static_cast<size_t>(kRepeats - 1)) << "one line per repeat";
  // Lets the interface run for a few frames before counting the canvases it knows.
  rt.RunFrames(3);
  EXPECT_EQ(rt.ui().canvasCount(), 1u);
}

}  // namespace
}  // namespace ht
