// Obstacle strings: every placed object lies on the field, there is at most one portal with
// a bounded delay, and nothing placed is more than the string names.
#include <cmath>

#include "fuzz/FuzzSupport.h"
#include "game/levels/WaveGrammar.h"

using namespace ht;

// Parses each input as an obstacle string and checks the result against the limits the parser must
// keep. The items are walked once in stored order, with the portal count and last part carried
// between them, then the issues are totalled. The log check comes last, after all parsing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const ParsedObstacles parsed = ParseObstacles(text);

  // An empty string allows no objects at all; otherwise "a__b" allows two, one for each piece.
  const size_t itemCount = text.empty() ? 0 : SplitAt(text, "__").size();
  HT_FUZZ_CHECK(parsed.items.size() <= itemCount, "more objects than items");
  int portals = 0;
  int lastPart = -1;
  for (const ObstacleItem& item : parsed.items) {
    // Strictly greater, so one part cannot yield two objects; starting at -1 lets part 0 pass.
    HT_FUZZ_CHECK(item.part > lastPart, "items out of string order");
    lastPart = item.part;
    switch (item.kind) {
      // Columns and rows count from 1, and each kind has its own row limit.
      case ObstacleKind::Spikes:
        HT_FUZZ_CHECK(item.column >= 1 && item.column <= kFieldColumns && item.row >= 1 &&
                          item.row <= kSpikesRows,
                      "spikes off the field");
        break;
      case ObstacleKind::SpeedBoost:
        HT_FUZZ_CHECK(item.column >= 1 && item.column <= kFieldColumns && item.row >= 1 &&
                          item.row <= kBoostRows,
                      "boost off the field");
        break;
      case ObstacleKind::Portal:
        ++portals;
        HT_FUZZ_CHECK(std::isfinite(item.portalDelay) && item.portalDelay >= 0 &&
                          item.portalDelay <= kMaxWaitSeconds,
                      "portal delay " + std::to_string(item.portalDelay));
        break;
    }
  }
  HT_FUZZ_CHECK(portals <= 1, std::to_string(portals) + " portals");

  // Both the quoted text and the problem count, so many bad items cannot multiply a long input.
  size_t issueBytes = 0;
  for (const GrammarIssue& issue : parsed.issues)
    issueBytes += issue.text.size() + issue.problem.size();
  HT_FUZZ_CHECK(issueBytes <= fuzz::OutputBound(size),
                std::to_string(issueBytes) + " bytes of issues for " + std::to_string(size));
  fuzz::CheckLogAndClear(size);
  return 0;
}
