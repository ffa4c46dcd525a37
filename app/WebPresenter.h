// Reminders in a browser: a due one is shown through the page's service worker, when the player
// allowed notifications; otherwise it is logged, as where no desktop service exists.
#pragma once

#include "services/notifications/NotificationCenter.h"

namespace app {

class WebPresenter : public notifications::Presenter {
 public:
  void present(const notifications::Notification& notification) override;
};

}  // namespace app
