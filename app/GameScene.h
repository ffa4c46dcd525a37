// The game scene (build index 1): UI root and camera, preferences, the sound player, the board
// with its 104 pooled card views, the game session, the backend manager, the panels and the
// game scene controller that runs the start-up flow and the heads-up display over them.
//
// Set-up values are chosen for a portrait phone (540 x 960 reference) and a 45-second game.
// Also provides the scene's STATE sections (app/GameSceneState) and the script's tapcell hook.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/AppHooks.h"
#include "runtime/Math.h"
#include "runtime/Runtime.h"
#include "runtime/Scene.h"

namespace app {

constexpr int kGameSceneIndex = 1;

struct GameSceneConfig {
  rt::Vec2 referenceResolution{540, 960};
  rt::Vec2 gridSize{5, 4};  // 20 cards, 10 pairs
  int cellWidth = 104;
  int cellHeight = 142;
  rt::Vec2 cardLocalScale{0.38f, 0.38f};  // a 250 x 350 card becomes 95 x 133
  // Room between the heads-up display and the controls: a larger grid (the hard board) is
  // scaled down into it; the normal board fits as it is.
  rt::Vec2 boardFitSize{530, 570};
  float fourThreeHeight = 0;
  float sixteenNineHeight = 0;
  float eighteenNineHeight = 0;
  float sixteenNineLandscape = 0;
  int gameTimer = 45;
  std::optional<std::uint64_t> dealSeed;
  float splashScreenDisplayDuration = 1.0f;  // after the splash has faded in
  // Store addresses the rate-us and share texts point at (the package identifier and the
  // product name come from the device).
  std::string androidStoreAddress = "https://apps.example.org/store/apps/details?id=";
  std::string iosStoreAddress = "https://apps.example.org/store/ios/app/id";
};

// Builds the scene's objects into `scene` (the scene's builder). onLanguageChanged builds it again
// after the player picks another language in the settings, which then open at once
// (openSettings) so that the player sees the choice take effect where they made it. The
// scene's objects provide their STATE sections to `stateRecord` while they live (none: no STATE).
void buildGameScene(rt::Scene& scene, const GameSceneConfig& config, std::function<void()> onLanguageChanged = {},
                    bool openSettings = false, state::Registry* stateRecord = nullptr);

// Registers the game scene under kGameSceneIndex, its STATE sections and the tapcell hook;
// seeds the shuffle source when the app has a seed.
void registerGameScene(rt::Runtime& runtime, AppHooks& hooks, GameSceneConfig config = {});

}  // namespace app
