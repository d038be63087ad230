#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ht {

// A zombie's kind; the numbers are fixed because templates and lessons store them.
enum class EnemyType {
  Regular = 0,
  Running = 1,
  ZigZag = 2,
  Armor = 3,
  Liquid = 4,  // the skater
  Levitate = 5,
  Driver = 6,  // the trash-can driver
  Protector = 7,
  Child = 8,
  FlyAround = 9,
  // Set on a pooled zombie by a lesson; no code spawns these.
  TutorialRegular = 10,
  TutorialLiquid = 11,
  TutorialDriver = 12,
  TutorialProtector = 13,
};

struct EnemyCode {
  std::string_view code;  // two letters, as written in wave strings
  EnemyType type;
};

// The only codes a wave string may name.
inline constexpr std::array<EnemyCode, 10> kEnemyCodes{{
    {"WA", EnemyType::Regular},
    {"RU", EnemyType::Running},
    {"ZZ", EnemyType::ZigZag},
    {"AR", EnemyType::Armor},
    {"SK", EnemyType::Liquid},
    {"LE", EnemyType::Levitate},
    {"TR", EnemyType::Driver},
    {"PR", EnemyType::Protector},
    {"CH", EnemyType::Child},
    {"FL", EnemyType::FlyAround},
}};

// The table entry for `code`, or nothing for a code outside the table. The returned
// entry's view points into the table and so lives for the whole program.
constexpr const EnemyCode* FindEnemyCode(std::string_view code) {
  for (const EnemyCode& entry : kEnemyCodes)
    if (entry.code == code) return &entry;
  return nullptr;
}

constexpr std::optional<EnemyType> EnemyTypeForCode(std::string_view code) {
  const EnemyCode* entry = FindEnemyCode(code);
  if (entry == nullptr) return std::nullopt;
  return entry->type;
}

// The code that spawns `type`; empty for the tutorial variants.
constexpr std::string_view CodeForEnemyType(EnemyType type) {
  for (const EnemyCode& entry : kEnemyCodes)
    if (entry.type == type) return entry.code;
  return {};
}

}  // namespace ht
