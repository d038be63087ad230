#pragma once

namespace ht {

class EnemyManager;
class JsonWriter;

// The run report's view of the lessons, written into the level's "game" object:
// "lesson" (the running lesson's name, or null) and "tutorialText" (the text the overlay
// shows, or null). What a player sees, so a script can follow a lesson from outside.
void WriteTutorialReport(JsonWriter& json, const EnemyManager& manager);

}  // namespace ht
