#include "app/StateSections.h"

#include "cardgame/GameManager.h"
#include "services/AdsManager.h"
#include "services/SoundManager.h"
#include "services/Vibrations.h"

namespace app {

void declareOwnedSections(state::Registry& registry) {
  registry.declare<AdsState>(nlohmann::json::object());
  registry.declare<AudioState>();   // stopped, no effects
  registry.declare<CardsState>();   // no cards
  registry.declare<GameState>(nullptr);
  registry.declare<HapticsState>();  // none made
}

}  // namespace app
