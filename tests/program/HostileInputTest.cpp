// Outside input that is wrong on purpose or by accident: binary and huge scripts, folders
// and devices named as files, times past any run, clashing options, empty asset folders.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/scene/JsonWriter.h"
#include "platform/common/AppOptions.h"
#include "platform/common/Boot.h"
#include "platform/common/InputScript.h"
#include "platform/common/ScriptPlayer.h"
#include "tests/program/GameRun.h"
#include "tests/program/ParsedOptions.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// Valid UTF-8 with no byte a terminal would act on, line breaks and tabs aside.
bool IsSafeText(std::string_view text, bool allowLineBreaks) {
  // Walks characters, not bytes. The control character U+009B arrives as the two bytes c2 9b, and
  // a check byte by byte could not tell it from part of a letter.
  for (size_t at = 0; at < text.size();) {
    const Utf8Step step = DecodeUtf8(text, at);
    // Comes first, because the code point means something just for a valid step.
    if (!step.valid) return false;
    const bool allowed = allowLineBreaks && (step.codePoint == '\n' || step.codePoint == '\t');
    if (IsControlCharacter(step.codePoint) && !allowed) return false;
    at += step.length;
  }
  return true;
}

// Owns a folder for the length of a test and removes it with its contents, also when an ASSERT
// leaves the test early. The name depends on the process id alone, so keep one at a time: a second
// would share the folder and lose it when the first goes.
class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("ht_hostile_" + std::to_string(getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  // Writes exactly the bytes given, zero bytes included, and the stream is closed before the path
  // is returned. A folder within `name` has to exist already.
  std::string File(const std::string& name, std::string_view content) const {
    const fs::path p = path_ / name;
    std::ofstream(p, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    return p.string();
  }
  // Builds a path and creates nothing, so it also serves for files that must be absent.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

TEST(JsonWriterTest, AlwaysWritesValidUtf8WithoutRawControlCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"\x1b[2J", "\\u001b[2J"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"\x7f", "\\u007f"},
      {"\xc2\x9b", "\\u009b"},  // C1 CSI, well formed
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xff", "\xef\xbf\xbd"},                                  // never a UTF-8 byte
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong '/'
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xf4\x90\x80\x80x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx"},  // > U+10FFFF
      {"end\xe2\x82", "end\xef\xbf\xbd\xef\xbf\xbd"},                              // cut short
      {"\xe2\x82\"", "\xef\xbf\xbd\xef\xbf\xbd\\\""},  // cut short by a quote
  };
  for (const auto& [input, expected] : cases) {
    const std::string escaped = JsonWriter::Escape(input);
    EXPECT_EQ(escaped, expected) << PrintableText(input);
    // Checks the output by a rule of its own, apart from the expected strings.
    EXPECT_TRUE(IsSafeText(escaped, false)) << PrintableText(input);
  }
}

TEST(PrintableTextTest, EscapesControlsAndBrokenBytesAndCutsAtACharacter) {
  const std::vector<std::tuple<std::string, size_t, std::string>> cases = {
      {"tap 1 2", std::string_view::npos, "tap 1 2"},
      {"\x1b]0;owned\x07", std::string_view::npos, "\\x1b]0;owned\\x07"},
      {"a\nb\tc", std::string_view::npos, "a\\x0ab\\x09c"},
      {"\xc2\x9b"
       "31m",
       std::string_view::npos, "\\u009b31m"},
      {"\xff\xfe", std::string_view::npos, "\\xff\\xfe"},
      {"caf\xc3\xa9", std::string_view::npos, "caf\xc3\xa9"},
      {"abcdef", 3, "abc..."},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 3, "\xc3\xa9..."},  // never half a character
      {"abc", 3, "abc"},
  };
  for (const auto& [input, maxBytes, expected] : cases)
    EXPECT_EQ(PrintableText(input, maxBytes), expected) << PrintableText(input);

  // The five extra bytes are two quotes and three dots.
  const std::string quoted = QuotedText(std::string(100000, 'x'));
  EXPECT_EQ(quoted.size(), kQuotedBytes + 5) << "quotes and dots around the cut text";
}

TEST(InputScriptTest, LoadRefusesWhatIsNotAShortRegularFile) {
  Log::SetEcho(false);
  TempDir dir;
  fs::create_directories(dir.Path("folder"));
  // "1 quit\n" is 7 bytes, so the file is exactly kMaxScriptBytes long. The next one is a single
  // byte longer.
  const std::string atCap = dir.File("cap.txt", std::string(kMaxScriptBytes - 7, ' ') + "1 quit\n");
  const std::string overCap = dir.File("big.txt", std::string(kMaxScriptBytes + 1, ' '));
  // /dev/zero has no end, so what kind of file it is must be settled before its content is read.
  // /dev/null would read as an empty script, yet it is refused by the same rule.
  const std::vector<std::pair<std::string, const char*>> refused = {
      {dir.Path("folder"), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"/dev/null", "not a regular file"},
      {overCap, "larger than 4 MiB"},
      {dir.Path("absent.txt"), "cannot read the file"},
  };
  for (const auto& [path, message] : refused) {
    // Cleared for each path, or the message of an earlier refusal would satisfy the check for a
    // later one.
    Log::Clear();
    EXPECT_FALSE(InputScript::Load(path)) << path;
    EXPECT_TRUE(Log::Contains(message)) << path;
  }
  const std::optional<InputScript> script = InputScript::Load(atCap);
  ASSERT_TRUE(script) << "a script of exactly the cap is fine";
  ASSERT_EQ(script->events.size(), 1u);
  EXPECT_EQ(script->events[0].verb, ScriptEvent::Verb::Quit);
}

TEST(InputScriptTest, RefusesTimesAndPointsPastTheirBounds) {
  Log::SetEcho(false);
  Log::Clear();
  const InputScript s = InputScript::Parse(R"(1000000 quit
1000000.5 quit
1e300 quit
1e20 tap 0 0
1 swipe 0 0 1 1 1e300
1 swipe 0 0 1 1 1000000
1 tap 1e300 0
1 tap 0 -1e7px
1 tap 1000000 -1000000
nan quit
1 tap inf 0
)",
                                           "bounds.txt");
  using V = ScriptEvent::Verb;
  // The three good lines, by time: the swipe and the tap at 1 s come before the quit, although the
  // quit is written first.
  ASSERT_EQ(s.events.size(), 3u);
  EXPECT_EQ(s.events[0].verb, V::Swipe);
  EXPECT_EQ(s.events[1].verb, V::Tap);
  EXPECT_EQ(s.events[2].verb, V::Quit);
  EXPECT_EQ(s.events[2].time, kMaxRunSeconds);
  EXPECT_EQ(s.badLines, 8);
  for (int line : {2, 3, 4, 5, 7, 8, 10, 11})
    EXPECT_TRUE(Log::Contains("bounds.txt:" + std::to_string(line) + ": ")) << line;
}

TEST(InputScriptTest, BinaryAndEndlessBadLinesStayReadableAndBounded) {
  Log::SetEcho(false);
  Log::Clear();
  // Three special lines and 500 short ones make the 503 bad lines expected below.
  std::string text = "1 \x1b[2J\x1b]0;owned\x07 \xff\xfe\n";  // a binary verb
  text += "\x1b[31m tap 1 2\n";                               // a binary time
  text += "1 " + std::string(100000, 'v') + "\n";             // one huge word
  for (int i = 0; i < 500; ++i) text += "x\n";
  const InputScript s = InputScript::Parse(text, "junk.bin");
  EXPECT_TRUE(s.events.empty());
  EXPECT_EQ(s.badLines, 503) << "every bad line is counted";
  size_t longest = 0;
  // What is logged about a bad line quotes it, so the log must hold none of the raw control bytes
  // from the script.
  for (const std::string& line : Log::Lines()) {
    EXPECT_TRUE(IsSafeText(line, false)) << PrintableText(line);
    longest = std::max(longest, line.size());
  }
  // The word of 100000 letters would break this if it were logged whole.
  EXPECT_LT(longest, 300u) << "outside text is quoted at a bounded length";
  // After the limit one more line sums up the rest. With 453 of 503 left over, 50 are logged one
  // by one.
  EXPECT_EQ(Log::Lines().size(), static_cast<size_t>(InputScript::kMaxLoggedBadLines) + 1);
  EXPECT_TRUE(Log::Contains("453 more bad lines"));
}

TEST(ScriptPlayerTest, DueFrameHoldsOutOfRangeTimes) {
  // Times below zero and nan give frame 0, and times past the bound give the last frame, 1000000 *
  // 60 = 60000000. The clamp is needed before the conversion: 1e20 s would be 6e21 frames, more
  // than an int64_t can hold, and converting such a double is undefined.
  const std::vector<std::pair<double, int64_t>> cases = {
      {0, 0},
      {0.5, 30},
      {-1, 0},
      {std::nan(""), 0},
      {kMaxRunSeconds, static_cast<int64_t>(kMaxRunSeconds * 60)},
      {1e20, static_cast<int64_t>(kMaxRunSeconds * 60)},
      {INFINITY, static_cast<int64_t>(kMaxRunSeconds * 60)},
  };
  for (const auto& [seconds, frame] : cases)
    EXPECT_EQ(ScriptPlayer::DueFrame(seconds), frame) << seconds;
}

TEST(ScriptPlayerTest, ALongSwipeIsPlayedStepByStep) {
  // Its moves were once all made up front: 60 million of them for this script.
  Log::SetEcho(false);
  Runtime rt;
  // 600 pixels in 60 million frames is 0.00001 pixel a frame. Near 0 a float can still tell such
  // steps apart, so the position can be required to grow in each frame. The points are in pixels,
  // so no camera is set up.
  ScriptPlayer player(InputScript::Parse("pixels\n0 swipe 0 0 600 0 1000000\n1 quit\n", "t"));
  float lastX = -1;
  int moves = 0;
  while (!player.quitRequested()) {
    player.BeforeFrame(rt);
    if (player.quitRequested()) break;
    rt.Frame();
    EXPECT_TRUE(rt.input().pointerHeld() || rt.input().pointerDown());
    // The first frame is the press and has no earlier position to compare with.
    if (rt.clock().frameCount() > 1) {
      EXPECT_GT(rt.input().pointerPosition().x, lastX);
      ++moves;
    }
    lastX = rt.input().pointerPosition().x;
  }
  // The quit at 1 s stops the loop after 60 frames, and the frames after the press are the 59
  // moves.
  EXPECT_EQ(rt.clock().frameCount(), 60);
  EXPECT_EQ(moves, 59);
  EXPECT_FALSE(player.finished()) << "the swipe goes on past the quit";
}

TEST(AppOptionsTest, RefusesClashesRepeatsAndTimesPastTheBound) {
  // A repeat is refused even when both values agree, as with 1-1 twice, and --scene=Empty counts
  // as the same option as --scene. 1000000.5 is just past the bound.
  const std::vector<std::pair<std::vector<const char*>, const char*>> refused = {
      {{"--headless", "--seconds", "1e20"},
       "--seconds wants a number of seconds from 0 to 1000000"},
      {{"--headless", "--seconds", "1000000.5"}, "--seconds wants"},
      {{"--screenshot", "1e300", "a.png"}, "--screenshot wants a time in seconds from 0"},
      {{"--level", "1-1", "--level", "1-2"}, "--level given twice"},
      {{"--level", "1-1", "--level", "1-1"}, "--level given twice"},
      {{"--scene=Empty", "--scene", "Showcase"}, "--scene given twice"},
      {{"--headless", "--seed", "1", "--seed", "2"}, "--seed given twice"},
      {{"--headless", "--script", "a", "--script", "b"}, "--script given twice"},
      {{"--level", "1-1", "--scene", "Empty"}, "give --level or --scene, not both"},
      {{"--report", "json"}, "--report works only with --headless"},
      {{"--query", "Canvas"}, "--query works only with --headless"},
      {{"--windowed", "--pref", "money"}, "--pref works only with --headless"},
  };
  for (const auto& [args, message] : refused) {
    const Parsed p = Parse(args);
    // Needs at least two words in each case, which the list above keeps to.
    EXPECT_FALSE(p.ok) << args[0] << " " << args[1];
    EXPECT_NE(p.error.find(message), std::string::npos) << p.error;
  }
  // The other side of those rules: the bound itself is allowed, --query and --pref collect values
  // and may repeat, even with the same key, and a switch without a value may be given twice. 3-20
  // is accepted, where world 4 and level 21 are not.
  const std::vector<std::vector<const char*>> accepted = {
      {"--headless", "--seconds", "1000000"},
      {"--headless", "--report", "json", "--query", "A", "--query", "B", "--pref", "k", "--pref",
       "k"},
      {"--mute", "--mute"},
      {"--level", "3-20", "--windowed"},
  };
  for (const auto& args : accepted) {
    const Parsed p = Parse(args);
    EXPECT_TRUE(p.ok) << args[0] << ": " << p.error;
  }
}

TEST(AppOptionsTest, QuotesBadValuesPrintablyAndBriefly) {
  // A named string, so that the pointer from c_str() stays good while Parse reads it.
  const std::string longValue(5000, '9');
  // Outside text can enter a message as a value, as a stray word or as the name of an option. The
  // long number checks the length, the other three the control characters.
  for (const Parsed& p : {Parse({"--level", "\x1b[2J\xff"}), Parse({"stray\x07"}),
                          Parse({"--bogus\x1b"}), Parse({"--seconds", longValue.c_str()})}) {
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(IsSafeText(p.error, false)) << PrintableText(p.error);
    EXPECT_LT(p.error.size(), 200u) << p.error;
  }
}

TEST(SceneListTest, ListsTheSceneFilesOfTheAssetFolder) {
  std::vector<std::string> expected;
  // Reads the folder directly instead of naming scenes, so a new scene file needs no change here.
  for (const auto& entry : fs::directory_iterator(fs::path(Assets::Root()) / "scenes"))
    if (entry.path().extension() == ".xml") expected.push_back(entry.path().stem().string());
  // A directory is listed in no particular order, while ListScenes has to return its names sorted.
  std::sort(expected.begin(), expected.end());
  // With no scenes at all the comparison below could pass as two empty lists.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ListScenes(), expected);

  const std::string usage = UsageText(ListScenes());
  EXPECT_NE(usage.find("the scenes: " + SceneListText(expected) + "\n"), std::string::npos)
      << usage;
  EXPECT_EQ(SceneListText({}), "none found");
}

TEST(HeadlessProgramTest, ABinaryScriptLeavesTheTerminalAndTheReportClean) {
  TempDir dir;
  std::string junk = "0.1 \x1b[2J\x1b]0;owned\x07\n0.2 tap \xff\xfe 1\n";
  junk += "0.3 ";
  // Counts in an int because a char cannot reach 0x100 and the loop would not end.
  for (int c = 0x80; c < 0x100; ++c) junk += static_cast<char>(c);  // a verb of broken UTF-8
  junk += "\n";
  // These 128 bytes include a line break at 0x0a, which splits them into two bad lines. With the
  // three above that makes the 5 script errors expected below.
  for (int c = 0; c < 0x80; ++c) junk += static_cast<char>(c);
  junk += "\n0.5 quit\n";
  const std::string script = dir.File("junk.bin", junk);
  const ProgramRun r =
      RunProgram("--headless --scene Empty --script " + script + " --report json", true);
  EXPECT_EQ(r.exitCode, 0);
  // Line breaks are allowed here because the report and the log run over several lines.
  EXPECT_TRUE(IsSafeText(r.out, true)) << PrintableText(r.out);
  EXPECT_TRUE(IsSafeText(r.err, true)) << PrintableText(r.err);
  EXPECT_NE(r.out.find("\"scriptErrors\": 5,"), std::string::npos) << r.out;
  // The quit at 0.5 s still works after the bad lines: 0.5 * 60 is 30 frames.
  EXPECT_NE(r.out.find("\"frames\": 30,"), std::string::npos) << r.out;
  // The escape sequence has to show up as plain text, so the bad line was reported and not just
  // swallowed.
  EXPECT_NE(r.err.find("\\x1b[2J"), std::string::npos) << r.err;
}

TEST(HeadlessProgramTest, RefusesBadRunsWithAClearWord) {
  TempDir dir;
  fs::create_directories(dir.Path("folder"));
  fs::create_directories(dir.Path("empty"));
  // 1e300 is past the bound for times, so this is a bad line and not a quit.
  const std::string lateQuit = dir.File("late.txt", "1e300 quit\n");
  struct Case {
    std::string args;
    int exitCode;
    std::vector<std::string> said;  // on stderr
  };
  // A refused command line ends with 2, a file, folder or scene that cannot be used with 1. The
  // script with the late quit ends with 0: its bad line is logged and --frames ends the run.
  const std::vector<Case> cases = {
      {"--headless --script /dev/zero", 1, {"not a regular file"}},
      {"--headless --script " + dir.Path("folder"), 1, {"not a regular file"}},
      {"--headless --seconds 1e20", 2, {"--seconds wants"}},
      {"--headless --scene Empty --frames 3 --script " + lateQuit + " --report json",
       0,
       {"late.txt:1: a line starts with a time in seconds from 0 to 1000000"}},
      {"--level 1-1 --scene Empty", 2, {"not both"}},
      {"--level 1-1 --level 1-2", 2, {"given twice"}},
      {"--report json", 2, {"only with --headless"}},
      {"--query Canvas --frames 1", 2, {"only with --headless"}},
      {"--pref money", 2, {"only with --headless"}},
      {"--headless --assets " + dir.Path("empty"),
       1,
       {"--assets " + dir.Path("empty") + ": the folder holds no game data"}},
      {"--headless --scene NoSuchScene --frames 1",
       1,
       {"the scenes: " + SceneListText(ListScenes())}},
  };
  for (const Case& c : cases) {
    // The messages go to standard error, which RunProgram drops unless it is asked to keep the
    // log.
    const ProgramRun r = RunProgram(c.args, true);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
    for (const std::string& text : c.said)
      EXPECT_NE(r.err.find(text), std::string::npos) << c.args << "\n" << r.err;
  }
  // Runs the late quit once more for its report. Had 1e300 s turned into a frame at or below 0,
  // the quit would have come first and the count would not be 3.
  const ProgramRun late =
      RunProgram("--headless --scene Empty --frames 3 --script " + lateQuit + " --report json");
  EXPECT_NE(late.out.find("\"frames\": 3,"), std::string::npos) << "no quit before the first frame";
}

TEST(HeadlessProgramTest, HelpNamesTheScenesThatExist) {
  const ProgramRun r = RunProgram("--help");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("the scenes: " + SceneListText(ListScenes()) + "\n"), std::string::npos)
      << r.out;
  TempDir dir;
  // The folder has to exist before File writes into it.
  fs::create_directories(dir.Path("own/scenes"));
  dir.File("own/scenes/Arena.xml", "<Scene/>");
  dir.File("own/scenes/notes.txt", "");
  // --assets counts even after --help, so the list comes from this folder. The line break right
  // after Arena in the check shows that notes.txt is not listed behind it.
  const ProgramRun own = RunProgram("--help --assets " + dir.Path("own"));
  EXPECT_NE(own.out.find("the scenes: Arena\n"), std::string::npos) << own.out;
}

}  // namespace
}  // namespace ht
