/*
 * Exercises reminders at two levels: the game's pause, resume and quit driving a service that
 * records its calls, and the file-backed service keeping its list in a temporary folder. The file
 * fixture owns the folder and a settable clock, and the services it builds read that clock live,
 * so a test moves time by changing one field. The file is the state services share, so a second
 * service on the same profile plays the next process. The last test joins both levels by
 * installing the file service in a game.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "game/ui/menu/NotifficationsManager.h"
#include "platform/common/FileNotificationService.h"
#include "tests/game/Scenario.h"

namespace ht {
namespace {

namespace fs = std::filesystem;
using test::RecordingNotificationService;
using test::Scenario;

// Delays are seconds for 1, 3, 5, 7 and 9 days (3 * 86400 = 259200). Order counts, as calls are
// compared as a sequence.
const std::vector<std::string> kScheduleCalls{
    "schedule 11223310 86400",  "schedule 11223311 259200", "schedule 11223312 432000",
    "schedule 11223313 604800", "schedule 11223314 777600",
};
// One identifier more than is scheduled on leaving: 11223315 belongs to the single reminder of
// SetNotification, which coming back has to clear too.
const std::vector<std::string> kCancelCalls{
    "cancel 11223310", "cancel 11223311", "cancel 11223312",
    "cancel 11223313", "cancel 11223314", "cancel 11223315",
};

// Takes the first list by value, so the shared constant stays as it is for later tests.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Reminders, LeavingSchedulesFiveAndComingBackCancelsAll) {
  Scenario game;
  game.CreateGameState();
  RecordingNotificationService& service = game.notifications();
  EXPECT_EQ(service.calls, kCancelCalls) << "creation clears reminders of an earlier run";
  service.calls.clear();

  game.Pause();
  EXPECT_EQ(service.calls, kScheduleCalls);
  using Pending = RecordingNotificationService::Pending;
  // Keyed by identifier with the delay kept as text. The \xE2\x80\x93 bytes are the UTF-8 form of
  // an en dash.
  const std::map<int, Pending> expected{
      {11223310, {"86400", "Come quick! It's zombie tapping time again!"}},
      {11223311, {"259200", "Ready for an exciting zombie tapping adventure?"}},
      {11223312,
       {"432000",
        "There's a wave of zombies approaching \xE2\x80\x93 come back and tap them all!"}},
      {11223313, {"604800", "We need your help to fight off these annoying zombie attacks!"}},
      {11223314, {"777600", "Hey! Did you forget there's a zombie attack going on?"}},
  };
  EXPECT_EQ(service.pending, expected);
  EXPECT_TRUE(Log::Contains("OPALIM ti NOTIFIKACIJU"));

  game.Seconds(1.0);
  game.Resume();
  EXPECT_TRUE(service.pending.empty());
  // The log was not cleared after the pause, so it holds the five schedules followed by the six
  // cancels, 11 entries in all.
  EXPECT_EQ(service.calls, Concat(kScheduleCalls, kCancelCalls));
  EXPECT_TRUE(Log::Contains("TREBA DA CANCELUJE NOTIFIKACIJE"));
}

// Quitting schedules as well, as the last test shows, so a pause before it could double the
// reminders. Pending entries are keyed by identifier, which keeps the count at five.
TEST(Reminders, PauseThenQuitKeepsOneReminderPerIdentifier) {
  Scenario game;
  game.CreateGameState();
  game.Pause();
  game.Quit();
  EXPECT_EQ(game.notifications().pending.size(), 5u);
}

TEST(Reminders, SingleReminderUsesItsOwnIdentifier) {
  Scenario game;
  NotifficationsManager::SetNotification(60, "Back soon?");
  // Stops the test here when the entry is missing, because at() below would throw.
  ASSERT_EQ(game.notifications().pending.count(11223315), 1u);
  EXPECT_EQ(game.notifications().pending.at(11223315).delaySeconds, "60");
}

TEST(Reminders, NoServiceMeansNoReminderAndNoFailure) {
  Scenario game;
  // Taken out before the game state is created, since creation already sends cancels. The recorder
  // still exists, and its empty list shows that nothing reached it.
  game.runtime().SetService<NotificationService>(nullptr);
  game.CreateGameState();
  game.Pause();
  game.Resume();
  EXPECT_TRUE(game.notifications().calls.empty());
}

class FileReminders : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    // Process id and test name keep parallel runs apart; the removal below clears what an earlier
    // run with the same id may have left.
    dir = fs::temp_directory_path() /
          ("hordetap-reminders-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // Not created here, so a first Schedule has to make both folder levels itself.
    profile = (dir / "profile" / "hordetap").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // The clock captures the fixture, not a copy of the time: a later change of `now` reaches
  // services already built. None may outlive the fixture.
  FileNotificationService Service() {
    return FileNotificationService(profile, [this] { return now; });
  }
  std::string FileText() const {
    std::ifstream in(FileNotificationService::FilePath(profile), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The folder comes first because ofstream does not create one. The temporary stream closes at
  // the end of its statement, so the text is on disk before a service reads it.
  void WriteFile(const std::string& text) const {
    fs::create_directories(profile);
    std::ofstream(FileNotificationService::FilePath(profile), std::ios::binary) << text;
  }

  fs::path dir;
  std::string profile;
  int64_t now = 1'700'000'000;
};

TEST_F(FileReminders, KeepsPendingRemindersInTheProfileFolder) {
  FileNotificationService service = Service();
  EXPECT_EQ(service.path(), profile + "/reminders.txt");
  service.Schedule("86400", "Come quick!", 11223310);
  now += 10;
  service.Schedule("60", "tab\there, line\nbreak, back\\slash \xE2\x80\x93", 11223315);
  using Reminder = FileNotificationService::Reminder;
  // Due times are the clock at the call plus the delay: 1'700'000'010 + 60 = 1'700'000'070 for the
  // second. Its tab, line break and backslash would break a tab-separated line if they were not
  // escaped.
  const std::vector<Reminder> expected{
      {11223310, "Come quick!", 1'700'086'400},
      {11223315, "tab\there, line\nbreak, back\\slash \xE2\x80\x93", 1'700'000'070},
  };
  EXPECT_EQ(service.Pending(), expected);
  // A new process reads the same list.
  EXPECT_EQ(Service().Pending(), expected);
  EXPECT_FALSE(fs::exists(service.path() + ".tmp"));
  // Masks out all but the bits for other users, who must have no access to the folder.
  EXPECT_EQ((fs::status(fs::path(profile)).permissions() & fs::perms::others_all), fs::perms::none);
}

TEST_F(FileReminders, SameIdentifierReplacesAndCancelRemoves) {
  FileNotificationService service = Service();
  service.Schedule("100", "first", 7);
  service.Schedule("200", "second", 8);
  now += 50;
  service.Schedule("100", "again", 7);
  ASSERT_EQ(service.Pending().size(), 2u);
  EXPECT_EQ(service.Pending()[0].text, "again");
  // The delay counts from the replacing call: 50 + 100 puts it 150 seconds after the start, ahead
  // of the other reminder at 200.
  EXPECT_EQ(service.Pending()[0].dueEpochSeconds, now + 100);
  service.Cancel(7);
  // An identifier that is not in the list changes nothing.
  service.Cancel(99);
  ASSERT_EQ(service.Pending().size(), 1u);
  EXPECT_EQ(service.Pending()[0].identifier, 8);
  service.CancelAll();
  EXPECT_TRUE(service.Pending().empty());
  EXPECT_FALSE(fs::exists(service.path()));
}

TEST_F(FileReminders, DamagedFileIsLoggedAndTreatedAsEmpty) {
  // In turn: no header line, a line without its text field, an identifier that is not a number,
  // and an unknown escape.
  const std::string cases[] = {
      "not a reminder file\n",
      "hordetap-reminders 1\n11223310\t86400\n",
      "hordetap-reminders 1\nabc\t1\ttext\n",
      "hordetap-reminders 1\n1\t2\tbad escape \\q\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // Without this a report from the previous case would satisfy the check below.
    Log::Clear();
    WriteFile(text);
    FileNotificationService service = Service();
    EXPECT_TRUE(service.Pending().empty());
    EXPECT_TRUE(Log::Contains("is damaged"));
    service.Schedule("10", "fresh", 1);
    ASSERT_EQ(service.Pending().size(), 1u);
    EXPECT_EQ(service.Pending()[0].text, "fresh");
  }
}

TEST_F(FileReminders, CancelClearsADamagedFileSoItIsReportedOnce) {
  WriteFile("garbage");
  FileNotificationService service = Service();
  // Six cancels are what the game sends at creation. If the first left the file in place, the
  // others would report it again.
  for (int id = 1; id <= 6; ++id) service.Cancel(id);
  int reports = 0;
  for (const std::string& line : Log::Lines())
    if (line.find("is damaged") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
}

TEST_F(FileReminders, UnusableDelayIsNotScheduled) {
  FileNotificationService service = Service();
  service.Schedule("soon", "x", 1);
  service.Schedule("-5", "x", 2);
  // The fraction is cut off, giving a delay of 1, so this is the one reminder of the four that is
  // kept.
  service.Schedule("1.9", "x", 3);
  service.Schedule("9223372036854775807", "x", 4);  // would overflow the due time
  ASSERT_EQ(service.Pending().size(), 1u);
  EXPECT_EQ(service.Pending()[0].dueEpochSeconds, now + 1);
}

// Runs `body` in a child process; true when it ends by itself within `seconds`. A call that
// blocks for ever (opening a pipe) fails the test instead of hanging it.
bool FinishesWithin(int seconds, const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child has its own copy of the test state, so a failed EXPECT in `body` would be lost; it
    // must report through a non-zero _exit. Ending with _exit also keeps the child from running
    // TearDown on the shared folder.
    body();
    ::_exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    // After the kill, a blocking waitpid collects the child so that no dead process is left
    // behind.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A crash by signal and a non-zero exit code both count as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What lies at the file's names is never followed, waited on or written through: a pipe,
// a link to another file, a link in place of the temporary file.
TEST_F(FileReminders, NamesTakenByLinksAndPipesAreNeverFollowed) {
  fs::create_directories(profile);
  const std::string path = FileNotificationService::FilePath(profile);
  const std::string other = (dir / "other.txt").string();
  // Well-formed on purpose: followed through a link it would yield one reminder, while damaged
  // text would look empty either way.
  const std::string valid = "hordetap-reminders 1\n11223310\t86400\tfrom the link\n";
  auto writeOther = [&] { std::ofstream(other, std::ios::binary) << valid; };

  // Opening a pipe for reading blocks while nobody writes to it, hence the child process below.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_TRUE(FinishesWithin(10, [&] {
    FileNotificationService service = Service();
    if (!service.Pending().empty()) ::_exit(2);
    service.Schedule("10", "fresh", 1);  // replaces the name, reads nothing from the pipe
    if (service.Pending().size() != 1) ::_exit(3);
  })) << "a pipe named reminders.txt held the start";
  // The child's work on disk is real, so the name must be freed before the link can be created.
  fs::remove(path);

  writeOther();
  fs::create_symlink(other, path);
  {
    Log::Clear();
    FileNotificationService service = Service();
    EXPECT_TRUE(service.Pending().empty()) << "read through a link";
    EXPECT_TRUE(Log::Contains("symbolic link, not followed"));
    service.Schedule("10", "fresh", 1);
    EXPECT_FALSE(fs::is_symlink(path));
  }
  fs::remove(path);

  writeOther();
  fs::create_symlink(other, path + ".tmp");
  {
    FileNotificationService service = Service();
    service.Schedule("10", "fresh", 1);
    ASSERT_EQ(service.Pending().size(), 1u);
    EXPECT_EQ(service.Pending()[0].text, "fresh");
  }
  std::ifstream in(other, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), valid)
      << "written through the link";
  // exists() follows links and other.txt is still there, so false means the link itself is gone.
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// A huge file (two million lines, far more than six reminders) is refused after the bound,
// not read through: each call would otherwise read and sort all of it.
TEST_F(FileReminders, AHugeFileIsDroppedAfterTheBound) {
  std::string text = "hordetap-reminders 1\n";
  // Each line is well formed, which leaves the size as the ground for refusal.
  for (int i = 0; text.size() <= 4 * FileNotificationService::kMaxFileBytes; ++i)
    text += std::to_string(i) + "\t1800000000\tCome quick!\n";
  WriteFile(text);
  FileNotificationService service = Service();
  EXPECT_TRUE(service.Pending().empty());
  EXPECT_TRUE(Log::Contains("is larger than"));
  service.Cancel(11223310);
  EXPECT_FALSE(fs::exists(service.path())) << "cleared so it is reported once";
}

// A folder that cannot be made (or a full disk) is said once a run, not at each of the five
// reminders of every pause.
TEST_F(FileReminders, OneWarningPerCausePerRun) {
  fs::create_directories(dir);
  // A plain file blocks the folder's name, so all ten saves below fail for the same cause.
  std::ofstream((dir / "profile").string()) << "a file where the folder goes";
  FileNotificationService service = Service();
  for (int round = 0; round < 2; ++round)
    for (int id = 11223310; id <= 11223314; ++id) service.Schedule("86400", "x", id);
  int lines = 0;
  for (const std::string& line : Log::Lines())
    if (line.find("reminders not saved") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(FileReminders, QuittingSchedulesAndTheNextLaunchCancels) {
  {
    Scenario game;
    FileNotificationService service = Service();
    // Installed before creation, which is when the cancels are sent.
    game.runtime().SetService<NotificationService>(&service);
    game.CreateGameState();
    game.Quit();
    EXPECT_EQ(service.Pending().size(), 5u);
  }
  // One hour is well short of the first delay of 86400 seconds, so all five are still pending.
  now += 3600;
  Scenario next;
  FileNotificationService service = Service();
  next.runtime().SetService<NotificationService>(&service);
  EXPECT_EQ(service.Pending().size(), 5u);
  next.CreateGameState();
  EXPECT_TRUE(service.Pending().empty());
}

}  // namespace
}  // namespace ht
