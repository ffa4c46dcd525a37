// UIGameSceneController: the one controller of the game scene (splash, guest sign-up, game-play
// screen, pause, rate-us). This file holds its data: the views the scene set-up wires in; the
// flow (the behaviour) is added by the scene-flow work.
//
// Every view is an observer (rt::Handle) of an object the scene owns. The backend manager
// writes splashScreenStatusLabel and localPlayerNameLabel and opens the guest login window
// through GameManager::instance()->uiGameSceneController. Main thread only.
#pragma once

#include <vector>

#include "runtime/DrawList.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/Rect.h"
#include "runtime/SceneObject.h"
#include "runtime/ScrollView.h"
#include "runtime/TextInput.h"
#include "runtime/TextLabel.h"
#include "ui/UIController.h"

class UIGuestAvatar;

class UIGameSceneController : public UIController {
 public:
  // --- SplashScreen ---
  float splashScreenDisplayDuration = 1.0f;  // seconds after the splash has faded in
  rt::Handle<rt::TextLabel> splashScreenStatusLabel;

  // --- LoginWindow (GuestLoginWindow) ---
  rt::Handle<rt::SceneObject> guestAvatarTemplate;  // hidden; copied once per avatar
  rt::Handle<rt::Rect> guestAvatarsScrollContent;
  rt::Handle<rt::ScrollView> guestAvatarsScrollView;
  rt::Color guestAvatarSelectedColor{1, 1, 1, 1};
  rt::Color guestAvatarDeselectedColor{1, 1, 1, 0.35f};
  rt::Handle<rt::TextInput> guestNameInputField;
  std::vector<rt::Handle<UIGuestAvatar>> guestAvatars;  // in avatar order

  // --- GameScreen ---
  rt::Handle<rt::TextLabel> turnTimer;
  rt::Handle<rt::TextLabel> statusText;
  rt::Handle<rt::TextLabel> ScoreText;
  rt::Handle<rt::Image> timerFillImage;  // 1 = full time left
  rt::Handle<rt::TextLabel> localPlayerNameLabel;
  rt::Handle<rt::TextLabel> localPlayerStatsLabel;
  rt::Handle<rt::Image> localPlayerAvatarImage;
  rt::Handle<rt::SceneObject> toggleMusicTickMark;
  rt::Handle<rt::SceneObject> toggleSFXTickMark;

  // --- RateUsWindow ---
  std::vector<rt::Handle<rt::Rect>> rateUsStars;
  bool didShowRateUs = false;

  // Sets a label's text when the label is wired (the backend manager's status lines).
  static void SetLabel(const rt::Handle<rt::TextLabel>& label, const std::string& text);
};
