/*
 * Checks the headless way of running the game from the outside in. The first tests work
 * in-process: command lines and input scripts are parsed from literals, a script is played frame
 * by frame into a runtime, and JSON and run reports are written to string streams and compared as
 * text. The later tests start the built binary through the shell and judge it by exit code,
 * standard output and, where asked, its log. Log settings and report registrations are static, so
 * the tests that depend on them clear or remove them themselves.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/scene/JsonWriter.h"
#include "engine/scene/RunReport.h"
#include "engine/store/PreferenceStore.h"
#include "platform/common/AppOptions.h"
#include "platform/common/InputScript.h"
#include "platform/common/RunReportWriter.h"
#include "platform/common/ScriptPlayer.h"
#include "tests/program/GameRun.h"
#include "tests/program/ParsedOptions.h"

namespace ht {
namespace {

// One long command line mixes both ways of giving a value, `--frames=90` and `--seed 42`, and
// repeats `--query` to show that repeated options add up in the order given.
TEST(AppOptionsTest, ReadsEveryOption) {
  const Parsed p = Parse(
      {"--headless", "--scene",  "MainMenu",   "--frames=90",  "--seed", "42",       "--script",
       "in.txt",     "--report", "json",       "--query",      "A/B",    "--query",  "C",
       "--pref",     "money",    "--windowed", "--scale",      "1.5",    "--mute",   "--profile",
       "/tmp/p",     "--assets", "/tmp/a",     "--screenshot", "2.5",    "shot.png", "--verbose"});
  ASSERT_TRUE(p.ok) << p.error;
  const AppOptions& o = p.options;
  EXPECT_TRUE(o.headless && o.reportJson && o.windowed && o.mute && o.verbose);
  // The same flag read from a line without `--verbose`, so the true value above must have come
  // from the option and not from a default.
  EXPECT_FALSE(Parse({"--headless"}).options.verbose);
  EXPECT_EQ(o.scene, "MainMenu");
  const Parsed level = Parse({"--level", "2-15"});
  ASSERT_TRUE(level.ok) << level.error;
  EXPECT_EQ(level.options.world, 2);
  EXPECT_EQ(level.options.level, 15);
  EXPECT_EQ(o.frames, 90);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.queries, (std::vector<std::string>{"A/B", "C"}));
  EXPECT_EQ(o.prefs, (std::vector<std::string>{"money"}));
  EXPECT_DOUBLE_EQ(o.scale, 1.5);
  EXPECT_EQ(o.profileDir, "/tmp/p");
  ASSERT_EQ(o.screenshots.size(), 1u);
  EXPECT_DOUBLE_EQ(o.screenshots[0].seconds, 2.5);

  // The file after `--check-levels` is optional: with nothing after it the name stays empty, and a
  // following word that is itself an option, such as `--headless`, is not taken as the file.
  EXPECT_EQ(Parse({"--check-levels"}).options.checkLevelsFile, "");
  EXPECT_EQ(Parse({"--check-levels", "x.xml"}).options.checkLevelsFile, "x.xml");
  EXPECT_EQ(Parse({"--check-levels", "--headless"}).options.checkLevelsFile, "");
}

// Each row pairs a bad command line with a fragment of the error it must give. The level rows
// probe the edges: `4-1` has the world too high, `1-21` the level too high, and `15` lacks the
// world part.
TEST(AppOptionsTest, RefusesBadCommandLines) {
  const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"stray"}, "unexpected argument"},
      {{"--scene"}, "--scene needs"},
      {{"--level", "4-1"}, "--level wants"},
      {{"--level", "1-21"}, "--level wants"},
      {{"--level", "15"}, "--level wants"},
      {{"--seconds", "-1"}, "--seconds wants"},
      {{"--seconds", "2x"}, "--seconds wants"},
      {{"--frames", "1.5"}, "--frames wants"},
      {{"--seed", "-3"}, "--seed wants"},
      {{"--report", "xml"}, "--report knows only"},
      {{"--scale", "0"}, "--scale wants"},
      {{"--screenshot", "1"}, "--screenshot needs"},
      {{"--headless=yes"}, "takes no value"},
      {{"--seconds", "1", "--frames", "2"}, "not both"},
      {{"--windowed", "--fullscreen"}, "not both"},
      {{"--verbose=2"}, "takes no value"},
  };
  // The message is searched for as a part of the error, so the wording around it is free to
  // change. `args[0]` labels a failure, so a row needs at least one argument.
  for (const auto& [args, message] : cases) {
    const Parsed p = Parse(args);
    EXPECT_FALSE(p.ok) << args[0];
    EXPECT_NE(p.error.find(message), std::string::npos) << args[0] << ": " << p.error;
  }
}

TEST(InputScriptTest, ParsesGoodLinesAndSkipsBadOnes) {
  Log::SetEcho(false);
  // The log is shared by the whole process; emptied here, it can only match the line checks at the
  // end through this parse.
  Log::Clear();
  const InputScript s = InputScript::Parse(R"(# a comment
0.5 tap 1 2          # trailing comment
0.25 down 540px 960px
1 swipe -2 0 2 0 0.3
pixels
2 move 10 20
world
3 back
3 scene MainMenu
4 quit
x tap 1 2
1 fly 1 2
1 tap 1
1 tap 1 2 3
1 swipe 0 0 1 1
1 tap 5px 2
1 scene ../Secret
-1 back
)",
                                           "demo.txt");
  // Seven of the lines are events. The comment, `pixels` and `world` make none, and the last eight
  // are refused one by one without stopping the parse.
  ASSERT_EQ(s.events.size(), 7u);
  using V = ScriptEvent::Verb;
  EXPECT_EQ(s.events[0].verb, V::Down) << "sorted by time";
  EXPECT_TRUE(s.events[0].from.pixels);
  EXPECT_EQ(s.events[1].verb, V::Tap);
  EXPECT_FALSE(s.events[1].from.pixels);
  EXPECT_EQ(s.events[1].from.value, (Vec2{1, 2}));
  EXPECT_EQ(s.events[2].to.value, (Vec2{2, 0}));
  EXPECT_DOUBLE_EQ(s.events[2].duration, 0.3);
  EXPECT_TRUE(s.events[3].from.pixels) << "the pixels directive";
  EXPECT_FALSE(s.events[4].from.pixels);
  // `back` and `scene` both come at 3 s and keep the order they have in the script, so the scene
  // is sixth.
  EXPECT_EQ(s.events[5].scene, "MainMenu");
  EXPECT_EQ(s.events[6].verb, V::Quit);
  EXPECT_EQ(s.badLines, 8);
  // Script lines count from 1 with comments and directives included, which puts the eight bad
  // ones, from `x tap 1 2` to `-1 back`, at 11 to 18.
  for (int line = 11; line <= 18; ++line)
    EXPECT_TRUE(Log::Contains("demo.txt:" + std::to_string(line) + ": ")) << line;
}

// What the pointer looked like in each frame.
struct Seen {
  // Read after the frame has run, so the first frame is 1.
  int64_t frame;
  bool down, held, up;
  // In screen coordinates, not the world units the script uses.
  Vec2 at;
};

// The player is given only the runtime, so the camera that turns the script's world points into
// screen points has to be found there.
TEST(ScriptPlayerTest, FeedsEventsOnTheirFramesThroughTheCamera) {
  Log::SetEcho(false);
  Runtime rt;
  GameObject& camObject = rt.CreateObject("Main Camera");
  camObject.tag = "MainCamera";
  Camera& cam = camObject.AddComponent<Camera>();
  ScriptPlayer player(InputScript::Parse("0.5 tap 1 2\n1 swipe 0 0 3 0 0.05\n1.5 quit\n", "t"));
  std::vector<Seen> seen;
  while (!player.quitRequested()) {
    player.BeforeFrame(rt);
    // The quit is noticed before the frame is run. At 1.5 s that would be frame 91, so the clock
    // stays at 90.
    if (player.quitRequested()) break;
    rt.Frame();
    const InputState& in = rt.input();
    // Frames with an idle pointer are left out, so `seen` holds two entries for the tap and four
    // for the swipe.
    if (in.pointerDown() || in.pointerUp() || in.pointerHeld())
      seen.push_back({rt.clock().frameCount(), in.pointerDown(), in.pointerHeld(), in.pointerUp(),
                      in.pointerPosition()});
  }
  EXPECT_EQ(rt.clock().frameCount(), 90) << "stopped before the frame at 1.5 s";
  const Vec2 tapAt = cam.WorldToScreenPoint({1, 2, 0}).xy();
  ASSERT_EQ(seen.size(), 6u);
  // Frame n (1-based) starts at (n - 1) / 60 s: the tap at 0.5 s is seen in frame 31.
  EXPECT_EQ(seen[0].frame, 31);
  EXPECT_TRUE(seen[0].down);
  EXPECT_EQ(seen[0].at, tapAt);
  EXPECT_EQ(seen[1].frame, 32);
  EXPECT_TRUE(seen[1].up);
  // A 0.05 s swipe: down in frame 61, two moves, up at the end point in frame 64.
  EXPECT_EQ(seen[2].frame, 61);
  EXPECT_TRUE(seen[2].down);
  // 0.05 s is three frames at 60 a second: down in 61, up in 61 + 3 = 64, with entries 3 and 4
  // being the moves in 62 and 63.
  EXPECT_EQ(seen[5].frame, 64);
  EXPECT_TRUE(seen[5].up);
  EXPECT_NEAR(seen[5].at.x, cam.WorldToScreenPoint({3, 0, 0}).x, 1e-3);
  EXPECT_GT(seen[4].at.x, seen[3].at.x);
}

TEST(JsonWriterTest, EscapesAndNests) {
  std::ostringstream out;
  JsonWriter json(out);
  json.BeginObject();
  json.Field("text", "say \"hi\"\n\\ \x01");
  json.Key("list");
  // With true the array stays on one line, while the object around it puts each field on its own.
  json.BeginArray(true);
  json.Int(1);
  // As a double this sum is slightly more than 0.3; the writer must round it to the short form.
  json.Number(0.1 + 0.2);
  json.Null();
  json.EndArray();
  json.Key("empty");
  json.BeginObject();
  json.EndObject();
  json.EndObject();
  EXPECT_EQ(out.str(),
            "{\n  \"text\": \"say \\\"hi\\\"\\n\\\\ \\u0001\",\n  \"list\": [1, 0.3, null],\n"
            "  \"empty\": {}\n}\n");
}

TEST(RunReportTest, GameCodeAddsValuesAndObjectFields) {
  Log::SetEcho(false);
  Log::Clear();
  Runtime rt;
  rt.CreateObject("Hud").AddChild(std::make_unique<GameObject>("Coins"));
  rt.prefs().SetInt("money", 250);
  rt.prefs().SetString("progress", "3#-1");
  RunReport::Add("kills", [](JsonWriter& j) { j.Int(7); });
  // Takes a name the report already uses, to provoke the clash checked below.
  RunReport::Add("frames", [](JsonWriter& j) { j.Int(-1); });
  // The callback is filtered by object name, so only the queried `Coins` gains the field.
  RunReport::AddObjectFields("text", [](const GameObject& o, JsonWriter& j) {
    if (o.name == "Coins") j.Field("text", "250");
  });
  AppOptions options;
  // The same path twice on purpose: the report must hold it once.
  options.queries = {"Hud/Coins", "Hud/Coins"};
  options.prefs = {"money", "progress"};
  std::ostringstream out;
  WriteRunReport(rt, options, {}, out);
  // The registrations outlive the report, so they are taken back before another test can write
  // one.
  RunReport::Remove("kills");
  RunReport::Remove("frames");
  RunReport::Remove("text");

  const std::string report = out.str();
  EXPECT_NE(report.find("\"kills\": 7,"), std::string::npos) << report;
  EXPECT_NE(report.find("\"text\": \"250\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"money\": 250,"), std::string::npos) << report;
  EXPECT_NE(report.find("\"progress\": \"3#-1\""), std::string::npos) << report;
  EXPECT_EQ(report.find("\"frames\": -1"), std::string::npos) << "the runner's own fields win";
  EXPECT_NE(report.find("clashes with a field of the runner"), std::string::npos);
  EXPECT_EQ(report.find("Hud/Coins"), report.rfind("Hud/Coins")) << "a path asked twice";
}

// The built program, run as a player or a tool would.

TEST(HeadlessProgramTest, RunsAFixedNumberOfFramesAndReports) {
  // Headless time advances by a fixed step: 2 s at 60 frames a second is exactly 120 frames, and
  // both clocks read 2 however long the run really took.
  const ProgramRun r = RunProgram("--headless --scene Empty --seconds 2 --seed 1 --report json");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* field : {"\"frames\": 120,", "\"gameTime\": 2,", "\"realTime\": 2,",
                            "\"scene\": \"Empty\",", "\"seed\": 1,", "\"log\": []"})
    EXPECT_NE(r.out.find(field), std::string::npos) << field << "\n" << r.out;
}

TEST(HeadlessProgramTest, ScriptsQueriesAndExitCodes) {
  // The process id in the name keeps test processes running side by side out of each other's
  // files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ht_headless_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string script = (dir / "quit.txt").string();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the program reads it. Its second line is bad on purpose.
  std::ofstream(script) << "0.5 tap 0 0\n0.7 wiggle\n1 quit\n";
  const ProgramRun r =
      RunProgram("--headless --scene Empty --script " + script +
                 " --report json --query \"Main Camera\" --query Nope --pref missing");
  // A bad script line, an unknown object and a missing preference are all reported without failing
  // the run. The quit at 1 s leaves 60 frames.
  EXPECT_EQ(r.exitCode, 0);
  for (const char* field :
       {"\"frames\": 60,", "\"scriptErrors\": 1,", "\"position\": [0, 0, -10]",
        "\"Nope\": {\n      \"found\": false", "\"missing\": null", "quit.txt:2: unknown verb"})
    EXPECT_NE(r.out.find(field), std::string::npos) << field << "\n" << r.out;

  const ProgramRun label =
      RunProgram("--headless --scene Showcase --frames 2 --report json --query Canvas/Title/Text");
  EXPECT_NE(label.out.find("\"text\": \"SHOWCASE\""), std::string::npos) << label.out;

  // A command line that cannot be parsed gives 2; an unknown scene, an absent script or a levels
  // file that does not pass gives 1.
  EXPECT_EQ(RunProgram("--headless --bogus").exitCode, 2);
  EXPECT_EQ(RunProgram("--headless --scene NoSuchScene --frames 1").exitCode, 1);
  EXPECT_EQ(RunProgram("--headless --script " + (dir / "absent.txt").string()).exitCode, 1);
  EXPECT_EQ(RunProgram("--check-levels").exitCode, 0);
  // The input script serves here as a file that holds no levels.
  EXPECT_EQ(RunProgram("--check-levels " + script).exitCode, 1);
  EXPECT_EQ(RunProgram("--version").out, std::string("hordetap ") + kHordeTapVersion + "\n");
  // The checks above are EXPECTs, which do not leave the test, so the folder is removed even after
  // one fails.
  std::filesystem::remove_all(dir);
}

// The game's own chatter stays in the log and the report; a player's terminal shows only
// what went wrong, unless asked for everything.
TEST(HeadlessProgramTest, TheTerminalShowsWarningsAndErrorsOnlyUnlessVerbose) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ht_verbose_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string script = (dir / "odd.txt").string();
  std::ofstream(script) << "0.5 wiggle\n";
  const std::string args = "--headless --seconds 10 --report json --script " + script;
  // A line the game logs by itself during these ten seconds, at info level.
  const char* const kChatter = "TREBA DA CANCELUJE NOTIFIKACIJE";

  // The second argument keeps standard error apart in `err`, so the terminal's view and the JSON
  // report can be checked separately.
  const ProgramRun quiet = RunProgram(args, true);
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_NE(quiet.out.find(kChatter), std::string::npos) << "the report keeps every line";
  EXPECT_EQ(quiet.err.find("[info]"), std::string::npos) << quiet.err;
  EXPECT_NE(quiet.err.find("[error] " + script + ":1: unknown verb"), std::string::npos)
      << quiet.err;

  const ProgramRun verbose = RunProgram(args + " --verbose", true);
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_NE(verbose.err.find(std::string("[info] ") + kChatter), std::string::npos) << verbose.err;
  EXPECT_NE(verbose.err.find("unknown verb"), std::string::npos) << verbose.err;
  // Cuts the report from its `log` field to the end, so the two runs are compared line for line
  // there and not in the fields before it.
  const auto logOf = [](const std::string& report) {
    return report.substr(report.find("\"log\""));
  };
  EXPECT_EQ(logOf(verbose.out), logOf(quiet.out)) << "the report does not depend on the terminal";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ht
