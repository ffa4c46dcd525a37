#include "app/StateSections.h"

#include "cardgame/GameManager.h"
#include "cardgame/PairFeedback.h"
#include "services/AdsManager.h"
#include "services/SoundManager.h"
#include "services/Vibrations.h"
#include "ui/DialogBox.h"
#include "ui/KeyboardFocus.h"
#include "ui/ScreenReader.h"
#include "ui/UIController.h"
#include "ui/UIGameMenu.h"
#include "ui/UIHudPresenter.h"

namespace app {

void declareOwnedSections(state::Registry& registry) {
  // The services'.
  registry.declare<AdsState>(nlohmann::json::object());
  registry.declare<AudioState>();    // stopped, no effects
  registry.declare<HapticsState>();  // none made
  // The game scene's: the session and its feedback, the interface, the keyboard and the reader.
  registry.declare<GameState>(nullptr);
  registry.declare<CardsState>();  // no cards
  registry.declare<FeedbackState>();
  registry.declare<ScreensState>();
  registry.declare<WindowsState>();
  registry.declare<DialogState>();
  registry.declare<LoadingState>();
  registry.declare<ToastState>();
  registry.declare<HudState>(nlohmann::json::object());
  registry.declare<PauseState>();
  registry.declare<FocusState>();  // null
  registry.declare<AccessState>(AccessState{
      {{"layer", ""}, {"rows", 0}, {"columns", 0}, {"nodes", nlohmann::json::array()}}, {}, 0});
}

}  // namespace app
