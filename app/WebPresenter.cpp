/*
 * Passes a reminder to the log, then to the page.
 */
#include "app/WebPresenter.h"

#include "platform/web/WebPage.h"
#include "runtime/Log.h"

namespace app {

void WebPresenter::present(const notifications::Notification& n) {
  // Logged unconditionally, whether or not the page can show it.
  rt::Log::info("Reminder: " + n.title + " - " + n.message);
  platform::WebPage::showNotification(n.title, n.message);
}

}  // namespace app
