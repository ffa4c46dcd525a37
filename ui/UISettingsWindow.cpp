/*
 * Turns taps in the settings panel into stored preferences, profile changes and backend writes.
 * Clicks are bound in awake; a switch handler changes its setting, directly or through the sound
 * player, and then calls ShowState, which repaints the panel from the stored values rather than
 * from a copy kept here. The avatar and the typed name work differently: they are drafts that Open
 * fills in and SaveProfile checks before anything is stored. A new language or reminder plan is
 * handed to the scene through callbacks, after the preference has been written.
 */
#include "ui/UISettingsWindow.h"

#include <cstdio>

#include "backend/BackendManager.h"
#include "cardgame/GameManager.h"
#include "core/ExtensionUtils.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "services/ReminderPlan.h"
#include "services/SoundManager.h"
#include "ui/DialogBox.h"
#include "ui/LanguageChoice.h"
#include "runtime/Translator.h"

namespace {
// A button the scene did not supply is skipped. The subscription goes into the caller's list, so
// the binding can later be dropped together with the others.
void bindClick(std::vector<rt::Subscription>& subs, const rt::Handle<rt::Button>& button, std::function<void()> action) {
  if (auto* b = button.get()) subs.push_back(b->onClick.add(std::move(action)));
}
void showTick(const ToggleParts& toggle, bool on) {
  if (auto* t = toggle.tickMark.get()) t->setActive(on);
}
}  // namespace

// The list is emptied first so that a second awake does not leave two handlers on one button,
// which would flip a switch twice per tap. Buttons must already be in the panel by now, as nothing
// binds them later.
void UISettingsWindow::awake() {
  subscriptions_.clear();
  bindClick(subscriptions_, panel.music.button, [this] { ToggleMusic(); });
  bindClick(subscriptions_, panel.sfx.button, [this] { ToggleSFX(); });
  bindClick(subscriptions_, panel.vibration.button, [this] { ToggleVibration(); });
  bindClick(subscriptions_, panel.motion.button, [this] { ToggleMotion(); });
  // The loop index is cast straight to Difficulty, so the buttons have to stand in the order of
  // the enum values 0 to 2. ShowState relies on the same order.
  for (int i = 0; i < 3; ++i)
    bindClick(subscriptions_, panel.difficultyButtons[static_cast<std::size_t>(i)],
         [this, i] { SelectDifficulty(static_cast<Difficulty>(i)); });
  // A button's position is the avatar's index, which is also what gets stored and what picks the
  // picture in avatarSprites.
  for (std::size_t i = 0; i < panel.avatarButtons.size(); ++i)
    bindClick(subscriptions_, panel.avatarButtons[i], [this, i] { SelectAvatar(static_cast<int>(i)); });
  bindClick(subscriptions_, panel.reminder.button, [this] { ToggleReminder(); });
  bindClick(subscriptions_, panel.reminderTimeButton, [this] { NextReminderHour(); });
  bindClick(subscriptions_, panel.saveButton, [this] { SaveProfile(); });
  bindClick(subscriptions_, panel.closeButton, [this] { Close(); });
  bindClick(subscriptions_, panel.languageButton, [this] { NextLanguage(); });
  bindClick(subscriptions_, openButton, [this] { Open(); });
}

void UISettingsWindow::start() {
  if (auto* session = services.session.get()) session->SetDifficulty(PlayerPreference::difficulty());
  if (openOnStart) {  // the scene was built anew in the language just chosen: it says which
    // Cleared before opening, so the request is used up once.
    openOnStart = false;
    Open();
    DialogBox::ShowToastMessage(LanguageChoice::caption(runtime(), PlayerPreference::language()));
  }
}

void UISettingsWindow::NextLanguage() {
  rt::Runtime& rt = runtime();
  // The choice and the language code are two things: an empty choice means automatic, and resolve
  // turns either kind into the code to display. The choice is what gets stored.
  const std::string choice = LanguageChoice::next(rt, PlayerPreference::language());
  PlayerPreference::language(choice);
  // Written before the callback below, because the newly built scene reads this preference in
  // start for its toast.
  PlayerPreference::Flush();
  const std::string code = LanguageChoice::resolve(rt, choice);
  rt::Log::info("Language choice " + (choice.empty() ? std::string("automatic") : choice) + ": " + code);
  // Stepping from automatic to the language it already resolved to changes the choice but not the
  // texts, so no rebuild is needed and a toast names the choice instead.
  if (code != rt.translator().language()) {
    rt.translator().setLanguage(code);
    if (onLanguageChanged) onLanguageChanged();
  } else {
    DialogBox::ShowToastMessage(LanguageChoice::caption(rt, choice));
  }
  // Runs on this object after onLanguageChanged has returned, so the callback has to leave the
  // component alive until then.
  ShowState();
}

void UISettingsWindow::Open() {
  auto* c = controller.get();
  if (!c) return;
  auto* backend = services.backend.get();
  // The backend's avatar wins when it has one; a negative index means none, and the device's
  // preference is used. Setting the draft here also discards a pick left unsaved at the last
  // visit.
  selectedAvatar_ = backend && backend->guestAvatarIndex() >= 0 ? backend->guestAvatarIndex() : PlayerPreference::avatarIndex();
  if (auto* input = panel.nameInput.get()) input->setText(PlayerProfile::playerName());
  // The window may appear after this call has returned, so the callback holds a handle and does
  // nothing if the component is gone by then.
  rt::Handle<UISettingsWindow> self(this);
  c->ShowWindow(UIWindows::SettingsWindow, [self](UIWindow&) {
    if (auto* w = self.get()) w->ShowState();
  });
}

void UISettingsWindow::Close() {
  if (auto* c = controller.get()) c->HideWindow(UIWindows::SettingsWindow);
}

// Leaves the name field alone, so flipping a switch does not wipe what the player is typing.
void UISettingsWindow::ShowState() {
  showTick(panel.music, PlayerPreference::isMusicEnabled());
  showTick(panel.sfx, PlayerPreference::isSFXEnabled());
  showTick(panel.vibration, PlayerPreference::vibrationEnabled());
  // The tick means motion is on, the opposite of the stored reduced-motion value.
  showTick(panel.motion, !motionReduced());
  const bool reminder = PlayerPreference::reminderEnabled();
  showTick(panel.reminder, reminder);
  if (auto* l = panel.reminderTimeLabel.get()) {
    // The hour is shown even while the reminder is off, only in the hint colour, so it can be set
    // beforehand.
    l->setText(runtime().translator().clockTime(ReminderHour(), 0));
    l->setColor(reminder ? panel.style.navy : panel.style.hint);
  }
  const Difficulty chosen = PlayerPreference::difficulty();
  for (int i = 0; i < 3; ++i)
    if (auto* b = panel.difficultyButtons[static_cast<std::size_t>(i)].get())
      if (auto* img = b->targetImage()) img->setColor(static_cast<Difficulty>(i) == chosen ? panel.style.gold : panel.style.mist);
  for (std::size_t i = 0; i < panel.avatarButtons.size(); ++i)
    if (auto* b = panel.avatarButtons[i].get())
      if (auto* img = b->targetImage())
        img->setColor(static_cast<int>(i) == selectedAvatar_ ? panel.style.gold : panel.style.mist);
}

// The sound player does the switching. Without one nothing changes, and ShowState repaints the
// stored value.
void UISettingsWindow::ToggleMusic() {
  if (auto* sound = services.sound.get()) sound->ToggleMusic();
  ShowState();
}

void UISettingsWindow::ToggleSFX() {
  if (auto* sound = services.sound.get()) sound->ToggleFX();
  ShowState();
}

void UISettingsWindow::ToggleVibration() {
  const bool on = !PlayerPreference::vibrationEnabled();
  PlayerPreference::vibrationEnabled(on);
  PlayerPreference::Flush();
  ShowState();  // switching on is felt through the tap's own tick, now that the switch allows it
}

bool UISettingsWindow::motionReduced() const {
  // The argument is worked out on each call, so the system is asked even when the player's own
  // choice then decides. An empty function counts as not reduced.
  return PlayerPreference::reducedMotionOr(systemReducedMotion && systemReducedMotion());
}

void UISettingsWindow::ToggleMotion() {
  // Flips what is in effect, not what is stored. If the system reduces motion and the player has
  // chosen nothing, the first tap stores false and motion comes on.
  PlayerPreference::reducedMotion(!motionReduced());
  PlayerPreference::Flush();
  ShowState();
}

void UISettingsWindow::SelectDifficulty(Difficulty difficulty) {
  PlayerPreference::difficulty(difficulty);
  PlayerPreference::Flush();
  // The session gets its own copy here because start hands the preference over only once.
  if (auto* session = services.session.get()) session->SetDifficulty(difficulty);
  rt::Log::info("Difficulty for the next deal " + toString(difficulty));
  ShowState();
}

int UISettingsWindow::ReminderHour() {
  const int chosen = PlayerPreference::reminderHour();
  // A negative hour means the player has not picked one; then the hour learned from past starts is
  // used, or the default if there is none.
  if (chosen >= 0) return chosen;
  return reminders::usualHour(PlayerPreference::startHours()).value_or(reminders::kDefaultHour);
}

void UISettingsWindow::ToggleReminder() {
  PlayerPreference::reminderEnabled(!PlayerPreference::reminderEnabled());
  PlayerPreference::Flush();
  if (onReminderChanged) onReminderChanged();
  ShowState();
}

void UISettingsWindow::NextReminderHour() {
  // The first tap turns a learned hour into a chosen one: with 19 learned, 20 is stored, and later
  // starts no longer move the reminder.
  PlayerPreference::reminderHour((ReminderHour() + 1) % 24);
  PlayerPreference::Flush();
  if (onReminderChanged) onReminderChanged();
  ShowState();
}

void UISettingsWindow::SelectAvatar(int index) {
  // Only the draft changes; it reaches the preferences and the backend in SaveProfile.
  selectedAvatar_ = index;
  ShowState();
}

// All checks come before the first write, so a refused name leaves the profile, the preferences
// and the avatar as they were.
bool UISettingsWindow::SaveProfile() {
  auto* c = controller.get();
  if (c && !c->IsConnectedToInternet()) return false;
  const std::string typed = panel.nameInput ? panel.nameInput->text() : PlayerProfile::playerName();
  const std::string word = BackendPlayerData::FirstWord(typed);
  // Only the first word counts: "Anna Maria" gives "Anna" with 4 units and passes, while "Ann
  // Maria" gives "Ann" with 3 and is refused.
  if (word.empty() || ExtensionUtils::Utf16Length(word) < MIN_NAME_LENGTH) {
    DialogBox::Show(rt::tr("Alert"), rt::tr("Player name should contain \n atleast 4 letters"), rt::tr("OK"), [](bool, bool) {});
    return false;
  }
  // An empty result means the name is accepted; otherwise the result is the text of the alert.
  if (const std::string problem = BackendPlayerData::DisplayNameProblem(word); !problem.empty()) {
    DialogBox::Show(rt::tr("Alert"), problem, rt::tr("OK"), [](bool, bool) {});
    return false;
  }
  auto* backend = services.backend.get();
  // The device's copies are written and flushed first, so the change is kept even when there is no
  // backend.
  PlayerProfile::playerName(word);
  PlayerPreference::playerName(word);
  PlayerPreference::avatarIndex(selectedAvatar_);
  PlayerPreference::Flush();
  if (backend) {
    backend->setGuestname(word);
    backend->UpdateUserTitleDisplayName(word);
    // Open prefers the backend's index over the preference, so both must be set or the window
    // would come back with the old avatar.
    backend->setGuestAvatarIndex(selectedAvatar_);
    backend->UpdateUserData(Game::PLAYERDATA_GUESTAVATARID, rt::str(selectedAvatar_), false);
  }
  if (auto* l = playerNameLabel.get()) l->setText(word);
  // There may be fewer sprites than avatar buttons; an index outside the list keeps the current
  // picture.
  if (auto* img = playerAvatarImage.get();
      img && selectedAvatar_ >= 0 && selectedAvatar_ < static_cast<int>(avatarSprites.size()))
    img->setSprite(avatarSprites[static_cast<std::size_t>(selectedAvatar_)]);
  // "Saved" only for what is on the device and queued for the server; the profile's mark shows
  // until the server has it.
  const bool queued = backend && backend->link().canKeepWrites();
  DialogBox::ShowToastMessage(queued ? rt::tr("Profile saved") : rt::tr("Profile saved on this device only"), 2.0f);
  Close();
  return true;
}
