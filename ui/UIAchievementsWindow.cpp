/*
 * Joins the keeper's achievement definitions with the player's records and draws the result as
 * rows. Entries() builds the joined list afresh on each call, and Fill() copies it into a pool of
 * rows that grows when needed and never shrinks. Opening the window fills it from what the keeper
 * already holds, then again if the server's play statistics arrive.
 */
#include "ui/UIAchievementsWindow.h"

#include <algorithm>

#include "backend/BackendManager.h"
#include "player/AchievementsHandler.h"
#include "runtime/Format.h"
#include "runtime/Translator.h"

AchievementsHandler* UIAchievementsWindow::keeper() const {
  if (auto* a = achievements.get()) return a;
  auto* backend = services.backend.get();
  return backend ? backend->achievements() : nullptr;
}

std::vector<UIAchievementsWindow::Entry> UIAchievementsWindow::Entries() const {
  std::vector<Entry> out;
  auto* k = keeper();
  if (!k) return out;
  for (const auto& def : k->achievements) {
    // The target is raised to at least 1, which also keeps Fill() from dividing by zero. The entry
    // starts at 0 steps and not completed, and stays so if no record matches its id.
    Entry e{def.achievementID, def.achievementTitle, def.icon, 0, std::max(def.stepsToComplete, 1),
            def.completionReward, false};
    if (const auto& data = k->achievementsData())
      for (const auto& record : data->achievements)
        if (record.achievementID == def.achievementID) {
          e.steps = record.completedSteps;
          e.completed = record.completed;
        }
    out.push_back(e);
  }
  return out;
}

void UIAchievementsWindow::awake() {
  if (auto* b = panel.closeButton.get()) closeClicked_ = b->onClick.add([this] { Close(); });
  if (auto* b = openButton.get()) openClicked_ = b->onClick.add([this] { Open(); });
}

void UIAchievementsWindow::onEnable() {
  // The event is static and so outlives this component; onDisable() drops the subscription to
  // match.
  completed_ = AchievementsHandler::onAchievementComplete.add([this](const Achievement&) {
    // The reward and the record change right after the event; fill on the next frame.
    invoke(0.0f, [this] { Fill(); });
  });
}

void UIAchievementsWindow::onDisable() { completed_.reset(); }

void UIAchievementsWindow::Open() {
  auto* c = controller.get();
  if (!c) return;
  rt::Handle<UIAchievementsWindow> self(this);
  c->ShowWindow(UIWindows::AchievementsWindow, [self](UIWindow&) {
    if (auto* w = self.get()) w->Fill();
  });
  // The server's counts of the achievements of play (from every device's verified games).
  if (auto* backend = services.backend.get())
    backend->games().FetchPlayStats([self](bool ok, const backend::GetPlayStatsResult&) {
      if (auto* w = self.get(); w && ok) w->Fill();
    });
}

void UIAchievementsWindow::Close() {
  if (auto* c = controller.get()) c->HideWindow(UIWindows::AchievementsWindow);
}

void UIAchievementsWindow::Fill() {
  const auto entries = Entries();
  // Adds only the missing rows: with 3 rows and 5 entries it makes rows 3 and 4. If one can't be
  // made the fill stops there, and the rows made so far are kept for the next call.
  while (rows_.size() < entries.size()) {
    AchievementRowParts row = AddAchievementRow(panel, static_cast<int>(rows_.size()));
    if (!row.object) return;
    rows_.push_back(row);
  }
  const PanelStyle& s = panel.style;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    auto& row = rows_[i];
    auto* object = row.object.get();
    if (!object) continue;
    // Surplus rows are hidden, not destroyed, so a longer list can use them again.
    object->setActive(i < entries.size());
    if (i >= entries.size()) continue;
    const Entry& e = entries[i];
    object->setName("Achievement_" + e.id);
    // Caps the count at the target: 12 steps of 10 read as 10 / 10.
    const int shown = std::min(e.steps, e.target);
    if (auto* l = row.title.get()) l->setText(rt::digits(rt::tr(e.title)));
    if (auto* l = row.progress.get()) l->setText(rt::num(shown) + " / " + rt::num(e.target));
    if (auto* l = row.reward.get()) l->setText("+" + rt::num(e.reward));
    if (auto* img = row.icon.get()) img->setSprite(e.icon);
    // A completed achievement gets a full bar even if its recorded steps fall short of the target.
    // Otherwise 3 of 4 steps fill 0.75 of it.
    if (auto* img = row.progressFill.get())
      img->setFillAmount(e.completed ? 1.0f : static_cast<float>(shown) / static_cast<float>(e.target));
    if (auto* img = row.background.get()) img->setColor(e.completed ? colorFromHex("#FBE3A6") : s.white);
    if (auto* mark = row.doneMark.get()) mark->setActive(e.completed);
  }
}
