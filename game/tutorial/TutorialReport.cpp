/*
 * Writes the running lesson and the shown tutorial text as two JSON keys. Both keys are written on
 * every call, with null for an empty text or when the manager has no tutorial script.
 */
#include "game/tutorial/TutorialReport.h"

#include <string>

#include "engine/scene/JsonWriter.h"
#include "game/levels/EnemyManager.h"
#include "game/tutorial/Tutorial.h"

namespace ht {

void WriteTutorialReport(JsonWriter& json, const EnemyManager& manager) {
  const Tutorial* tutorial = manager.tutorialScript;
  const std::string lesson = tutorial ? tutorial->RunningLesson() : std::string();
  const std::string text = tutorial ? tutorial->ShownText() : std::string();
  json.Key("lesson");
  if (lesson.empty())
    json.Null();
  else
    json.String(lesson);
  json.Key("tutorialText");
  if (text.empty())
    json.Null();
  else
    json.String(text);
}

}  // namespace ht
