// UISettingsWindow: the settings window's behaviour. Music and effects switches (through the
// sound player, as the pause window's), the vibration switch (a preference, with a short
// haptic when switched on), the motion switch (a preference; off reduces motion), the board size for the next deal (a preference and the session's
// next difficulty) and the player's name and avatar: the name passes the sign-up's name check,
// then goes to the profile, the preferences and the backend's display name; the avatar goes to
// the preference and the backend's "guestAvatarID" user data. Changing the profile needs the
// network, as the sign-up does. The reminder's switch and hour are preferences; a change plans
// the reminder again through onReminderChanged. The language button steps through "follow the
// system" and each shipped language (LanguageChoice), kept as a preference; the new language
// shows at once, the game scene being built again through onLanguageChanged with this window
// open again (openOnStart).
//
// Lives on an always-active object; the window itself is shown and hidden by the controller.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/TextLabel.h"
#include "ui/UIController.h"
#include "ui/panels/ProgressPanels.h"
#include "ui/GameServices.h"

class UISettingsWindow : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  static constexpr int MIN_NAME_LENGTH = 4;  // UTF-16 units of the first word, as at sign-up

  // --- set-up ---
  rt::Handle<UIController> controller;
  rt::Handle<rt::Button> openButton;  // on the game-play screen
  SettingsWindowPanel panel;
  std::vector<std::string> avatarSprites;  // in avatar order
  // The heads-up display's name and avatar, updated when the profile changes.
  rt::Handle<rt::TextLabel> playerNameLabel;
  rt::Handle<rt::Image> playerAvatarImage;
  // The system's reduced-motion preference, which decides until the player flips the motion
  // switch (empty: none).
  std::function<bool()> systemReducedMotion;
  // Plans the reminder again after its switch or hour changed (empty: nothing).
  std::function<void()> onReminderChanged;
  // Builds the game scene again in the language just chosen (empty: the change shows at the
  // next start). Wired by the scene set-up, which also sets openOnStart for the new scene.
  std::function<void()> onLanguageChanged;
  bool openOnStart = false;

  void Open();
  void Close();
  void ToggleMusic();
  void ToggleSFX();
  void ToggleVibration();
  // The motion switch: from then on the player's choice, not the system's, decides.
  void ToggleMotion();
  // Motion reduced now: the player's choice, else the system's.
  bool motionReduced() const;
  void SelectDifficulty(Difficulty difficulty);
  void SelectAvatar(int index);
  void ToggleReminder();
  // The reminder an hour later (23:00 goes round to 00:00), from the hour it shows now.
  void NextReminderHour();
  // The hour the reminder uses: the chosen one, else the learned or default one.
  static int ReminderHour();
  // Checks and stores the typed name and the chosen avatar. False (with an alert) when refused.
  bool SaveProfile();
  // The next language choice, kept and shown (see the top of this file).
  void NextLanguage();

  int selectedAvatar() const { return selectedAvatar_; }

  void awake() override;
  // The stored board size becomes the session's next deal.
  void start() override;

 private:
  void ShowState();

  std::vector<rt::Subscription> subscriptions_;
  int selectedAvatar_ = 0;
};
