/*
 * Passes what the backend wants shown to the start-up flow, the heads-up display, the dialog box
 * or the sound player, adapting the arguments where the two sides differ.
 */
#include "ui/UIBackendPresenter.h"

#include <utility>

#include "services/SoundManager.h"
#include "ui/DialogBox.h"
#include "ui/UIHudPresenter.h"
#include "ui/UIStartUpFlow.h"

void UIBackendPresenter::setSplashStatus(const std::string& text) { startUp_.ShowSplashStatus(text); }

void UIBackendPresenter::setShownName(const std::string& name) { hud_.ShowName(name); }

void UIBackendPresenter::showSignUp() { startUp_.ShowSignUp(); }

void UIBackendPresenter::alert(const std::string& title, const std::string& body, const std::string& button,
                               std::function<void()> onClose) {
  Dialog::Callback callback;
  // Drops the dialog's two result flags, so onClose runs whichever way the dialog reports its end.
  // An empty onClose leaves the callback empty too, instead of wrapping a function that would
  // throw when called.
  if (onClose) callback = [onClose = std::move(onClose)](bool, bool) { onClose(); };
  DialogBox::Show(title, body, button, std::move(callback));
}

void UIBackendPresenter::hideLoadingOverlay() {
  // The check lets the backend call this whether or not an overlay is up.
  if (DialogBox::showingLoadingScreen()) DialogBox::HideLoadingScreen();
}

void UIBackendPresenter::notify(const std::string& text) { DialogBox::ShowToastMessage(text, 3.0f); }

void UIBackendPresenter::playCoinSound() {
  if (auto* s = sound.get()) s->PlayOneShot(AudioClips::CoinJingle, 1.0f);
}
