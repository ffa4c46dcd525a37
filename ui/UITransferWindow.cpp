/*
 * Swaps the sign-up window for the code entry and back, and hands the typed code to the backend's
 * login once the controller, backend, connection and text have all been checked.
 */
#include "ui/UITransferWindow.h"

#include "backend/BackendManager.h"
#include "runtime/Translator.h"
#include "ui/DialogBox.h"

void UITransferWindow::awake() {
  subscriptions_.clear();
  auto bind = [this](const rt::Handle<rt::Button>& button, std::function<void()> action) {
    if (auto* b = button.get()) subscriptions_.push_back(b->onClick.add(std::move(action)));
  };
  bind(openButton, [this] { Open(); });
  bind(panel.cancelButton, [this] { Back(); });
  bind(panel.redeemButton, [this] { Redeem(); });
}

void UITransferWindow::Open() {
  auto* c = controller.get();
  if (!c) return;
  // Empties the field, so a code typed earlier does not show up again.
  if (auto* input = panel.codeInput.get()) input->setText("");
  c->HideWindow(UIWindows::GuestLoginWindow);
  c->ShowWindow(UIWindows::TransferWindow);
}

void UITransferWindow::Back() {
  auto* c = controller.get();
  if (!c) return;
  c->HideWindow(UIWindows::TransferWindow);
  c->ShowWindow(UIWindows::GuestLoginWindow);
}

void UITransferWindow::Redeem() {
  auto* c = controller.get();
  auto* backend = services.backend.get();
  if (!c || !backend || !c->IsConnectedToInternet()) return;
  const std::string code = panel.codeInput ? panel.codeInput->text() : std::string();
  // Text of only spaces and hyphens counts as empty: "- -" brings the alert and leaves the window
  // open, while "AB-12" is passed on unchanged.
  if (code.find_first_not_of(" -") == std::string::npos) {
    DialogBox::Show(rt::tr("Alert"), rt::tr("Type the transfer code your other device shows"), rt::tr("OK"), {});
    return;
  }
  c->HideWindow(UIWindows::TransferWindow);
  backend->login().LoginWithTransferCode(code);
}
