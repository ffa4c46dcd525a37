// The windows of the game scene: guest sign-up, pause, tutorial and rate-us. Each is a
// full-screen object named after its UIWindows member, with an AlphaGroup and a UIWindow, a
// backdrop that takes the taps behind it and a centred card.
#pragma once

#include <string>
#include <vector>

#include "runtime/Button.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/Prefab.h"
#include "runtime/Rect.h"
#include "runtime/SceneObject.h"
#include "runtime/ScrollView.h"
#include "runtime/TextInput.h"
#include "ui/UIWindow.h"
#include "ui/panels/PanelStyle.h"

// One entry of the avatar strip.
struct GuestAvatarEntry {
  rt::Handle<rt::SceneObject> object;  // named "Avatar" + index
  rt::Handle<rt::Image> avatarSprite;
  rt::Handle<rt::Image> bgSprite;
  rt::Handle<rt::Button> button;
};

struct GuestLoginWindowPanel {
  rt::Handle<UIWindow> window;
  rt::Handle<rt::TextInput> guestNameInputField;   // "NameInput"
  rt::Handle<rt::ScrollView> guestAvatarsScrollView;  // horizontal
  rt::Handle<rt::Rect> guestAvatarsScrollContent;
  rt::Handle<rt::SceneObject> guestAvatarTemplate;  // hidden entry inside the content
  rt::Prefab avatarEntryTemplate;                    // builds one entry (what the hidden one is)
  rt::Color guestAvatarSelectedColor, guestAvatarDeselectedColor;
  rt::Handle<rt::Button> confirmButton;  // "ConfirmButton"
  rt::Handle<rt::Button> alreadyPlayButton;  // "AlreadyPlayButton": opens TransferWindow
};

struct PauseWindowPanel {
  rt::Handle<UIWindow> window;
  rt::Handle<rt::Button> musicToggle, sfxToggle;  // "MusicToggle", "SFXToggle"
  rt::Handle<rt::SceneObject> toggleMusicTickMark, toggleSFXTickMark;
  rt::Handle<rt::Button> resumeButton, restartButton, shareButton;
  rt::Handle<rt::Button> speechToggle;  // "SpeechToggle" (the desktop's): announcements spoken
};

struct TutorialWindowPanel {
  rt::Handle<UIWindow> window;
  rt::Handle<rt::Button> closeButton;  // "TutorialCloseButton"
};

struct RateUsWindowPanel {
  rt::Handle<UIWindow> window;
  std::vector<rt::Handle<rt::Rect>> rateUsStars;  // drawn at local scale (100, 100, 1)
  rt::Handle<rt::Button> rateNowButton, rateLaterButton;
};

// A window's frame (see panelkit::windowFrame) with its root named after `type` and carrying
// the UIWindow, stored in `window`; returns the card to put the content on.
rt::SceneObject& windowCard(rt::SceneObject& canvas, UIWindows type, float height, const std::string& title,
                            const PanelStyle& style, rt::Handle<UIWindow>& window);

GuestLoginWindowPanel buildGuestLoginWindow(rt::SceneObject& canvas, const PanelStyle& style = {});
PauseWindowPanel buildPauseWindow(rt::SceneObject& canvas, const PanelStyle& style = {});
TutorialWindowPanel buildTutorialWindow(rt::SceneObject& canvas, const PanelStyle& style = {});
RateUsWindowPanel buildRateUsWindow(rt::SceneObject& canvas, const PanelStyle& style = {});

// Copies the entry template into the strip as "Avatar" + index showing `sprite`, tinted with
// the deselected colour, and widens the content to hold it. REQUIRES: index >= 0.
GuestAvatarEntry addGuestAvatarEntry(GuestLoginWindowPanel& panel, int index, const std::string& sprite);
