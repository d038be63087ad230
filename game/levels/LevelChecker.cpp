#include "game/levels/LevelChecker.h"

#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <vector>

#include "game/levels/FieldGrid.h"
#include "game/levels/LevelFile.h"
#include "game/levels/WaveGrammar.h"

namespace ht {
namespace {

// A level built from a long string of faults would otherwise print one line per fault.
constexpr int kProblemsListedPerLevel = 20;

// Problems come in groups (the file, the ids, one level): each group lists its first
// kProblemsListedPerLevel and then how many more it had; the total counts them all.
class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}

  // Later problems belong to `name` ("level 4 (line 12)") until the next group starts.
  void Group(std::string name, int listed = kProblemsListedPerLevel) {
    CloseGroup();
    group_ = std::move(name);
    listed_ = listed;
  }

  void Problem(const std::string& line) {
    ++problems_;
    if (++inGroup_ <= listed_) out_ << line << '\n';
  }

  int Finish() {
    CloseGroup();
    if (problems_ == 0) {
      out_ << kLevelCount << " levels OK\n";
    } else {
      out_ << problems_ << (problems_ == 1 ? " problem\n" : " problems\n");
    }
    return problems_;
  }

 private:
  void CloseGroup() {
    if (inGroup_ > listed_) out_ << group_ << ": \u2026 and " << inGroup_ - listed_ << " more\n";
    inGroup_ = 0;
  }

  std::ostream& out_;
  std::string group_ = "level file";
  int listed_ = kProblemsListedPerLevel;
  int problems_ = 0;
  int inGroup_ = 0;
};

std::string LevelName(const LevelEntry& entry) {
  return "level " + std::to_string(entry.id) + " (line " + std::to_string(entry.line) + ")";
}

void CheckWaves(const LevelEntry& entry, Report& report) {
  for (size_t w = 0; w < entry.waves.size(); ++w) {
    const std::string where = LevelName(entry) + " wave " + std::to_string(w + 1);
    const ParsedWave wave = ParseWave(entry.waves[w]);
    for (const GrammarIssue& issue : wave.issues) report.Problem(where + ": " + Describe(issue));
    // The scheduler only moves on when a wave's zombies are gone.
    if (wave.CountEnemiesFrom(0) == 0)
      report.Problem(where + ": spawns no enemy in " + QuoteText(entry.waves[w]));
  }
}

std::string RowName(float y) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(1);
  text << "Y " << y;
  return text.str();
}

void CheckObstacles(const LevelEntry& entry, Report& report) {
  const std::string where = LevelName(entry) + " obstacles";
  const ParsedObstacles obstacles = ParseObstacles(entry.obstacles);
  for (const GrammarIssue& issue : obstacles.issues)
    report.Problem(where + ": " + Describe(issue, "item"));

  FieldGrid grid;
  const ObstacleLayout layout = LayOutObstacles(grid, obstacles);
  // One line per cell given twice or more, however often: the first item too many, and
  // how many more follow it.
  std::map<int, std::pair<const ObstacleItem*, int>> crowded;  // holder -> first extra, count
  for (const SkippedPlacement& skipped : layout.skipped)
    ++crowded.try_emplace(skipped.heldBy, &skipped.item, 0).first->second.second;
  for (const auto& [holder, extra] : crowded) {
    const ObstacleItem& item = *extra.first;
    std::string line = where + ": item " + std::to_string(item.part + 1) + ": cell (column " +
                       std::to_string(item.column) + ", row " + std::to_string(item.row) +
                       ") already holds a field object (item " + std::to_string(holder + 1) +
                       "); skipped";
    if (extra.second > 1)
      line += ", and " + std::to_string(extra.second - 1) +
              (extra.second == 2 ? " more item" : " more items") + " on that cell";
    report.Problem(line);
  }

  if (!layout.portalExists) return;
  const std::string portal = where + ": portal in " + QuoteText(entry.obstacles) + " has no free ";
  if (layout.portalFirstStartColumns.empty()) {
    report.Problem(portal + "start column on " + RowName(FieldGrid::portalStartPosY));
  } else if (grid.validStartPositionsForPortalX.empty()) {
    report.Problem(portal + "start column to return to on " + RowName(FieldGrid::portalStartPosY));
  }
  // Each crossing leaves on either exit row with even odds, so both need a free column.
  if (grid.validEnd1PositionsForPortalX.empty())
    report.Problem(portal + "exit column on " + RowName(FieldGrid::portalEndPosY1));
  if (grid.validEnd2PositionsForPortalX.empty())
    report.Problem(portal + "exit column on " + RowName(FieldGrid::portalEndPosY2));
}

}  // namespace

int CheckLevelsText(std::string_view xml, std::ostream& out) {
  Report report(out);
  const LevelDocument document = LoadLevelFile(xml);
  for (const std::string& line : document.diagnostics) report.Problem(line);
  if (!document.parsed) return report.Finish();

  report.Group("level ids");
  std::map<int, const LevelEntry*> used;  // ordered so the report reads by level
  for (const LevelEntry& entry : document.entries) {
    if (entry.id < 1 || entry.id > kLevelCount) {
      report.Problem(LevelName(entry) + ": id outside 1-" + std::to_string(kLevelCount));
      continue;
    }
    const auto [first, inserted] = used.emplace(entry.id, &entry);
    if (!inserted) {
      report.Problem(LevelName(entry) + ": id given again, only the entry at line " +
                     std::to_string(first->second->line) + " is played");
    }
  }
  report.Group("missing levels", kLevelCount);
  for (int id = 1; id <= kLevelCount; ++id)
    if (used.count(id) == 0) report.Problem("level " + std::to_string(id) + ": no entry");

  for (const auto& [id, entry] : used) {
    report.Group(LevelName(*entry));
    CheckWaves(*entry, report);
    CheckObstacles(*entry, report);
  }
  return report.Finish();
}

int CheckLevelsFile(const std::string& path, std::ostream& out) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  if (!file) {
    Report report(out);
    report.Problem("cannot read level file \"" + path + "\"");
    return report.Finish();
  }
  return CheckLevelsText(text.str(), out);
}

}  // namespace ht
