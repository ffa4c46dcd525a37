#include "ui/AchievementToasts.h"

#include "player/AchievementsHandler.h"
#include "runtime/Runtime.h"
#include "runtime/Translator.h"
#include "ui/DialogBox.h"
#include "ui/Dialog.h"

std::string AchievementToasts::TextFor(const Achievement& achievement) {
  return rt::fill(rt::trn("{title} unlocked: +{n} coin", "{title} unlocked: +{n} coins", achievement.completionReward),
                  {{"title", rt::tr(achievement.achievementTitle)}});
}

void AchievementToasts::onEnable() {
  completed_ = AchievementsHandler::onAchievementComplete.add([this](const Achievement& a) { queue_.push_back(TextFor(a)); });
}

void AchievementToasts::onDisable() { completed_.reset(); }

void AchievementToasts::update() {
  if (queue_.empty()) return;
  const float now = static_cast<float>(runtime().clock().time());
  if (now < quietUntil_) return;
  // Another toast (a level reached, a message) has the screen: wait for it to go.
  if (const Dialog* view = DialogBox::existingView(); view && view->showingToast()) return;
  DialogBox::ShowToastMessage(queue_.front(), kShowSeconds);
  queue_.pop_front();
  quietUntil_ = now + kShowSeconds + 0.5f;  // its fade-out, before the next one
}
