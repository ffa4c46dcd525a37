// UIGameSceneController: the data of the game scene's controller. The flow (the behaviour) is
// added by the scene-flow work.
#include "ui/UIGameSceneController.h"

void UIGameSceneController::SetLabel(const rt::Handle<rt::TextLabel>& label,
                                     const std::string& text) {
  if (auto* l = label.get()) l->setText(text);
}
