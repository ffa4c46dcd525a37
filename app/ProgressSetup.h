// The game scene's progress pieces: the heads-up display's level, coins and best score, and
// the settings, achievements and leaderboard windows, wired to the panels and the scene
// controller; and their STATE sections: "hud" gains level, coins and best, and "achievements"
// and "leaderboard" are added. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/AppHooks.h"
#include "runtime/SceneObject.h"

#include "ui/GameServices.h"

struct GameScenePanels;
class UIGameSceneController;

namespace app {

// Adds a "ProgressUI" object under `canvas` carrying the four components, each handed `services`.
// onLanguageChanged builds the game scene again after a language change in the settings;
// openSettings opens the settings window once the scene starts (the one after such a change).
void addProgressUI(rt::SceneObject& canvas, const GameScenePanels& panels, UIGameSceneController& controller,
                   const GameServices& services, const std::vector<std::string>& avatarSprites, std::function<void()> onLanguageChanged = {},
                   bool openSettings = false);

// The heads-up display's progress fields, to merge into the "hud" section.
nlohmann::json progressHud(rt::Runtime& runtime);
// Registers "achievements", "leaderboard" and "shop".
void addProgressState(AppHooks& hooks, rt::Runtime& runtime);

}  // namespace app
