// UIStartUpFlow: the way from launch to the game-play screen. The splash for its set time, then
// the automatic login of a device that logged in before or the guest sign-up with a name and an
// avatar; the game-play screen once the backend's set-up completes (or at once when this run has
// logged in already); the tutorial once per installation; and the rule that no screen strands
// the player: a splash left without a way forward brings the sign-up window (back).
//
// Runs over the panels of the controller it is given, whose component also runs its delayed
// calls (so they die with it); it lives as long as that controller. Services are observers set
// by the scene set-up; a missing one is skipped as when the game has none. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/DrawList.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/Rect.h"
#include "runtime/SceneObject.h"
#include "runtime/ScrollView.h"
#include "runtime/TextInput.h"
#include "runtime/TextLabel.h"

class BackendManager;
class GameManager;
class UIController;
class UIGameMenu;
class UIGuestAvatar;
class UIHudPresenter;

class UIStartUpFlow : public rt::Trackable {
 public:
  static constexpr float TUTORIAL_DELAY = 1.5f;
  static constexpr float STRIP_GLIDE_FROM = 0.3f;
  static constexpr float STRIP_GLIDE_TO = -0.02f;
  static constexpr float STRIP_GLIDE_TIME = 1.0f;

  // REQUIRES: `ui`, `hud` and `menu` outlive this flow (the controller owns all four).
  UIStartUpFlow(UIController& ui, UIHudPresenter& hud, UIGameMenu& menu) : ui_(ui), hud_(hud), menu_(menu) {}

  // --- SplashScreen ---
  float splashScreenDisplayDuration = 1.0f;  // seconds after the splash has faded in
  rt::Handle<rt::TextLabel> splashScreenStatusLabel;
  // Spins with the status line while something loads; stilled while the sign-up waits.
  rt::Handle<rt::SceneObject> splashScreenWheel;

  // --- LoginWindow (GuestLoginWindow) ---
  rt::Handle<rt::SceneObject> guestAvatarTemplate;  // hidden; copied once per avatar
  // Copies the template into guestAvatarsScrollContent for entry `index` (the set-up names and
  // places it); the copy carries a UIGuestAvatar and a Button. Null when it cannot.
  std::function<rt::SceneObject*(int index)> copyGuestAvatarTemplate;
  rt::Handle<rt::Rect> guestAvatarsScrollContent;
  rt::Handle<rt::ScrollView> guestAvatarsScrollView;
  rt::Color guestAvatarSelectedColor{1, 1, 1, 1};
  rt::Color guestAvatarDeselectedColor{1, 1, 1, 0.35f};
  rt::Handle<rt::TextInput> guestNameInputField;
  std::vector<rt::Handle<UIGuestAvatar>> guestAvatars;  // in avatar order

  // --- services (set by the scene set-up) ---
  rt::Handle<GameManager> session;
  rt::Handle<BackendManager> backend;

  // The flow's start, once the panels are hidden: waits for the backend's set-up, then either
  // goes on to the game (logged in earlier in this run) or shows the splash.
  void Begin();
  void CloseSplashScreen();
  // Builds the avatar strip from the game data's pictures, once however often it is asked.
  void SetupGuestAvatars();
  void ShowGuestLoginWindow();
  void SelectAvatar(rt::Image* spriteBG, int index);
  // The confirm button: online check, then the name check on the field's text.
  void SubmitUserName();
  // The name check: an avatar must be chosen and the first word have 4+ UTF-16 units.
  void SubmitUserName(const std::string& name);
  void OnBackendSetupComplete(bool success);
  void ContinueToGameScreen();
  void ShowTutorialWindow();
  void CloseTutorialWindow();
  // On the splash, once it has closed, with nothing open and no login under way, the sign-up
  // window comes (back). Runs every frame.
  void KeepAWayOn();

  // The splash's status line (something loads: the wheel spins).
  void ShowSplashStatus(const std::string& text);
  // The sign-up window again, its strip built first if this run has not been through it.
  void ShowSignUp();


 private:
  void QuitApp();

  UIController& ui_;
  UIHudPresenter& hud_;
  UIGameMenu& menu_;
  bool splashClosed_ = false;  // CloseSplashScreen has run
  rt::Subscription setupCompleteSubscription_;  // OnBackendSetupComplete; removes itself
  std::vector<rt::Subscription> avatarSubscriptions_;  // the strip's buttons
};
