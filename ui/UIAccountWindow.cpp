/*
 * Runs the account requests behind one busy_ flag: a button does nothing while an earlier request
 * of this window is pending. The replies arrive in callbacks that hold a handle to the window
 * instead of a bare `this`, so they can tell whether it still exists. Each reply clears the flag
 * and takes the loading screen down before it shows its result in a dialog.
 */
#include "ui/UIAccountWindow.h"

#include "backend/BackendManager.h"
#include "runtime/Log.h"
#include "runtime/Translator.h"
#include "ui/DialogBox.h"

namespace {
// A button that isn't there is skipped, so the panel may lack some of them.
void bindClick(std::vector<rt::Subscription>& subs, const rt::Handle<rt::Button>& button, std::function<void()> action) {
  if (auto* b = button.get()) subs.push_back(b->onClick.add(std::move(action)));
}
}  // namespace

void UIAccountWindow::awake() {
  subscriptions_.clear();
  bindClick(subscriptions_, openButton, [this] { Open(); });
  bindClick(subscriptions_, panel.closeButton, [this] { Close(); });
  bindClick(subscriptions_, panel.transferCodeButton, [this] { ShowTransferCode(); });
  bindClick(subscriptions_, panel.myDataButton, [this] { DownloadMyData(); });
  bindClick(subscriptions_, panel.deleteButton, [this] { DeleteAccount(); });
}

// Clears the flag so that a request whose reply never comes can't leave the buttons dead after the
// next enable. Nothing here cancels the request itself.
void UIAccountWindow::onDisable() { busy_ = false; }

void UIAccountWindow::Open() {
  if (auto* c = controller.get()) c->ShowWindow(UIWindows::AccountWindow);
}

void UIAccountWindow::Close() {
  if (auto* c = controller.get()) c->HideWindow(UIWindows::AccountWindow);
}

void UIAccountWindow::ShowTransferCode() {
  auto* backend = services.backend.get();
  auto* c = controller.get();
  // The connection is asked about last because IsConnectedToInternet() puts up its own dialog when
  // offline. Without a controller the check is skipped and the request goes ahead.
  if (!backend || busy_ || (c && !c->IsConnectedToInternet())) return;
  busy_ = true;
  DialogBox::ShowLoadingScreen(rt::tr("Loading..."));
  rt::Handle<UIAccountWindow> self(this);
  backend->account().GetTransferCode([self](bool ok, const std::string& text) {
    // Only the flag needs the window. The loading screen is reached through a static call and
    // comes down even if the window has gone, or it would stay over the game.
    if (auto* w = self.get()) w->busy_ = false;
    DialogBox::HideLoadingScreen();
    // `text` has two meanings: the code when ok is true, the message to show when it is false.
    if (!ok) {
      DialogBox::Show(rt::tr("Transfer code"), text, rt::tr("OK"), {});
      return;
    }
    DialogBox::Show(rt::tr("Transfer code"),
                    rt::fill(rt::tr("{code}\nOn the new device, tap I already play and type this code. It works "
                                    "once, for 24 hours; this device then starts over as a new guest."),
                             {{"code", text}}),
                    rt::tr("OK"), {});
  });
}

void UIAccountWindow::DownloadMyData() {
  auto* backend = services.backend.get();
  auto* c = controller.get();
  if (!backend || busy_ || (c && !c->IsConnectedToInternet())) return;
  busy_ = true;
  DialogBox::ShowLoadingScreen(rt::tr("Loading..."));
  rt::Handle<UIAccountWindow> self(this);
  backend->account().ExportMyData([self](bool ok, const std::string& text) {
    auto* w = self.get();
    if (w) w->busy_ = false;
    DialogBox::HideLoadingScreen();
    std::string where;
    // Short-circuiting keeps the saver from running on a failed request, a window that has gone or
    // an empty saveMyData. Those cases and a save that returns false all fall through to the
    // dialog at the end.
    if (ok && w && w->saveMyData && w->saveMyData(kMyDataFile, text, where)) {
      rt::Log::info("My data saved" + (where.empty() ? std::string(" as a download") : " to " + where));
      DialogBox::Show(rt::tr("My data"),
                      where.empty() ? rt::tr("Your data is downloading as my-data.json")
                                    : rt::fill(rt::tr("Your data is saved in {path}"), {{"path", where}}),
                      rt::tr("OK"), {});
      return;
    }
    DialogBox::Show(rt::tr("My data"), ok ? rt::tr("Your data could not be saved on this device") : text,
                    rt::tr("OK"), {});
  });
}

void UIAccountWindow::DeleteAccount() {
  auto* c = controller.get();
  // busy_ is only tested here and is set once the player has confirmed, so a cancelled question
  // leaves no flag to clear.
  if (busy_ || (c && !c->IsConnectedToInternet())) return;
  rt::Handle<UIAccountWindow> self(this);
  DialogRequest ask;
  ask.title = rt::tr("Delete account?");
  ask.body = rt::tr("Your progress, coins, friends and places on the boards are removed from the server at once. "
                    "This cannot be undone.");
  ask.yes = rt::tr("Delete");
  ask.no = rt::tr("Cancel");
  ask.destructive = true;
  ask.callback = [self](bool yes, bool cancelled) {
    // The answer comes at some later time, so the window and its backend are looked up again
    // instead of being kept from when the question was asked.
    auto* w = self.get();
    auto* backend = w ? w->services.backend.get() : nullptr;
    if (!yes || cancelled || !w || !backend) return;
    w->busy_ = true;
    DialogBox::ShowLoadingScreen(rt::tr("Deleting..."));
    backend->account().DeleteAccount([self](bool ok, const std::string& text) {
      auto* w = self.get();
      if (w) w->busy_ = false;
      DialogBox::HideLoadingScreen();
      if (!ok) {
        DialogBox::Show(rt::tr("Delete account"), text, rt::tr("OK"), {});
        return;
      }
      // startOver runs when this dialog is closed, not when the reply arrives, so the player can
      // read the message first. The window is resolved once more because it may go while the
      // dialog is up.
      DialogBox::Show(rt::tr("Account deleted"), text, rt::tr("OK"), [self](bool, bool) {
        auto* w = self.get();
        if (w && w->startOver) w->startOver();
      });
    });
  };
  DialogBox::Show(std::move(ask));
}
