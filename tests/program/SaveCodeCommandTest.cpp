#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/state/SaveCode.h"
#include "tests/program/GameRun.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// The desktop carries progress by the same code as a page: printed from one save, used on
// another only after a yes.
TEST(SaveCodeCommandTest, ACodeMovesTheProgressBetweenTwoSavesOnlyAfterAYes) {
  const fs::path base = fs::temp_directory_path() / ("ht_savecode_" + std::to_string(getpid()));
  fs::remove_all(base);
  const std::string from = (base / "from").string(), to = (base / "to").string();
  fs::create_directories(base);
  ProgramRun made = RunProgram("--profile " + from + " --save-code");
  ASSERT_EQ(made.exitCode, 0);
  EXPECT_EQ(made.out.rfind("HT1-0.0.00..3-", 0), 0u) << made.out;

  const auto answer = [&base](const std::string& text) {
    const fs::path file = base / "answer";
    std::ofstream(file) << text;
    return " < " + file.string();
  };
  // A code with a broken check is refused before anything is asked.
  ProgramRun refused =
      RunProgram("--profile " + to + " --use-save-code HT1-3.0.00..3-000000" + answer("y\n"), true);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("damaged"), std::string::npos) << refused.err;

  // Two levels done, 106 coins, Mighty Finger, the second lesson, sound on and music off.
  const std::string played = SaveCode::Seal("HT1-32.106.01.2.2");
  ProgramRun yes = RunProgram("--profile " + to + " --use-save-code " + played + answer("y\n"));
  EXPECT_EQ(yes.exitCode, 0);
  EXPECT_NE(yes.out.find("The code's: 5 stars in 2 levels, 106 coins."), std::string::npos)
      << yes.out;
  EXPECT_NE(yes.out.find("Replace your progress with the code's? [y/N]"), std::string::npos);
  EXPECT_EQ(RunProgram("--profile " + to + " --save-code").out, played + "\n");

  // The fresh profile's code, answered "n" (or nothing at all): the progress stays.
  const std::string fresh = made.out.substr(0, made.out.find('\n'));
  for (const char* reply : {"n\n", ""}) {
    ProgramRun no = RunProgram("--profile " + to + " --use-save-code " + fresh + answer(reply));
    EXPECT_EQ(no.exitCode, 0);
    EXPECT_NE(no.out.find("Your progress: 5 stars in 2 levels, 106 coins."), std::string::npos)
        << no.out;
    EXPECT_NE(no.out.find("Nothing changed."), std::string::npos) << no.out;
    EXPECT_EQ(RunProgram("--profile " + to + " --save-code").out, played + "\n");
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace ht
