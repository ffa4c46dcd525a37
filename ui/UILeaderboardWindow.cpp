#include "ui/UILeaderboardWindow.h"

#include <algorithm>

#include "backend/BackendManager.h"
#include "core/Difficulty.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Log.h"
#include "runtime/ScrollView.h"
#include "ui/DialogBox.h"
#include "runtime/Translator.h"

namespace {

UILeaderboardWindow::Rows toRows(const BackendManager::LeaderboardEntries& entries) {
  UILeaderboardWindow::Rows rows;
  for (const auto& e : entries) {
    std::string name = e.displayName.empty() ? e.profile.displayName.value_or("") : e.displayName;
    rows.push_back({e.position + 1, name, e.accountId, e.statValue, false});
  }
  return rows;
}

constexpr const char* kPlaceholder = "art/button_round.svg";

}  // namespace

std::string UILeaderboardWindow::TabName(Tab tab) {
  switch (tab) {
    case Tab::Around: return "around";
    case Tab::Friends: return "friends";
    case Tab::Top: break;
  }
  return "top";
}

void UILeaderboardWindow::awake() {
  subscriptions_.clear();
  const Tab tabs[] = {Tab::Top, Tab::Around, Tab::Friends};
  for (std::size_t i = 0; i < panel.tabButtons.size(); ++i)
    if (auto* b = panel.tabButtons[i].get()) subscriptions_.push_back(b->onClick.add([this, t = tabs[i]] { SelectTab(t); }));
  if (auto* b = panel.closeButton.get()) subscriptions_.push_back(b->onClick.add([this] { Close(); }));
  if (auto* b = openButton.get()) subscriptions_.push_back(b->onClick.add([this] { Open(); }));

  auto* view = panel.list.get();
  if (!view) return;
  auto& list = view->addComponent<ReuseScroller::BaseController<LeaderboardRow>>();
  list.scrollDirection = ReuseScroller::Direction::Vertical;
  list.defaultCellSize = kLeaderboardRowHeight;
  list.spacing = 10;
  list.contentPadding = {10, 10, 10, 10};
  rt::Handle<UILeaderboardWindow> self(this);
  const PanelStyle style = panel.style;
  list.cellObject = rt::Prefab("LeaderboardRow", [build = panel.buildRow, self, style](rt::SceneObject& row) {
    if (build) build(row);
    auto& cell = row.addComponent<LeaderboardCell>();
    cell.rowColor = style.white;
    cell.ownRowColor = style.gold;
    cell.avatarPlaceholder = kPlaceholder;
    cell.avatarOf = [self](const LeaderboardRow& r) {
      auto* w = self.get();
      return w ? w->AvatarOf(r) : std::string();
    };
    cell.onTap = [self](const LeaderboardRow& r) {
      if (auto* w = self.get()) w->OfferFriend(r);
    };
  });
  list_ = &list;
  if (auto* scroll = view->getComponent<rt::ScrollView>())
    subscriptions_.push_back(scroll->onValueChanged.add([this](rt::Vec2 p) {
      if (p.y <= LOAD_MORE_AT) LoadMore();
    }));
}

void UILeaderboardWindow::Open() {
  auto* c = controller.get();
  if (!c) return;
  rt::Handle<UILeaderboardWindow> self(this);
  c->ShowWindow(UIWindows::LeaderboardWindow, [self](UIWindow&) {
    if (auto* w = self.get()) w->SelectTab(w->tab_);
  });
}

void UILeaderboardWindow::Close() {
  ++generation_;  // a late answer must not fill a closed window
  ShowLoading(false);
  if (auto* c = controller.get()) c->HideWindow(UIWindows::LeaderboardWindow);
}

void UILeaderboardWindow::SelectTab(Tab tab) {
  tab_ = tab;
  ++generation_;
  rows_.clear();
  exhausted_ = false;
  const PanelStyle& s = panel.style;
  for (std::size_t i = 0; i < panel.tabButtons.size(); ++i)
    if (auto* b = panel.tabButtons[i].get())
      if (auto* img = b->targetImage()) img->setColor(static_cast<std::size_t>(tab) == i ? s.gold : s.mist);
  const Difficulty board = PlayerPreference::difficulty();
  if (auto* l = panel.boardLabel.get()) l->setText(board == Difficulty::Easy   ? rt::tr("Easy board")
                                                : board == Difficulty::Hard ? rt::tr("Hard board")
                                                                            : rt::tr("Normal board"));
  if (auto* l = list()) l->CellData({});
  Load();
}

void UILeaderboardWindow::LoadMore() {
  if (tab_ != Tab::Top || loading_ || exhausted_ || rows_.empty()) return;
  Load();
}

void UILeaderboardWindow::Load() {
  if (!Game::isConnectedToInternet()) {
    ShowLoading(false);
    ShowMessage(rt::tr(OFFLINE_TEXT));
    return;
  }
  auto* backend = BackendManager::instance();
  if (!pageSource && !(backend && backend->loggedInToCurrentSession)) {
    ShowLoading(false);
    ShowMessage(rt::tr(SIGNED_OUT_TEXT));
    return;
  }
  ShowMessage("");
  ShowLoading(true);
  const unsigned generation = generation_;
  const std::string statistic = RulesFor(PlayerPreference::difficulty()).highScoreStatistic;
  const int start = tab_ == Tab::Top ? static_cast<int>(rows_.size()) : 0;
  const int count = tab_ == Tab::Top ? ROWS_PER_PAGE : tab_ == Tab::Around ? AROUND_COUNT : FRIENDS_COUNT;
  rt::Handle<UILeaderboardWindow> self(this);
  Answer answer = [self, generation](bool success, const Rows& rows) {
    if (auto* w = self.get()) w->Answered(generation, success, rows);
  };
  if (pageSource) pageSource(tab_, statistic, start, count, std::move(answer));
  else FetchPage(statistic, start, count, std::move(answer));
}

void UILeaderboardWindow::FetchPage(const std::string& statistic, int start, int count, Answer answer) {
  auto* backend = BackendManager::instance();
  auto done = [answer = std::move(answer)](bool success, const BackendManager::LeaderboardEntries& entries) {
    answer(success, toRows(entries));
  };
  switch (tab_) {
    case Tab::Top: backend->GetTopPlayersLeaderboard(statistic, count, done, start); break;
    case Tab::Around: backend->GetLeaderboardAroundCurrentUser(statistic, count, done); break;
    case Tab::Friends: backend->GetFriendsLeaderboardAroundCurrentUser(statistic, count, done); break;
  }
}

void UILeaderboardWindow::Answered(unsigned generation, bool success, const Rows& rows) {
  if (generation != generation_) return;
  ShowLoading(false);
  if (!success) {
    rt::Log::error("Leaderboard " + TabName(tab_) + " could not be loaded");
    if (rows_.empty()) ShowMessage(rt::tr(ERROR_TEXT));
    exhausted_ = true;
    return;
  }
  const std::string& me = PlayerProfile::accountID();
  const int lastPosition = rows_.empty() ? 0 : rows_.back().position;
  for (auto row : rows) {
    // A page that overlaps the one before (the board moved meanwhile) adds no place twice.
    if (tab_ == Tab::Top && row.position <= lastPosition) continue;
    row.me = !me.empty() && row.accountId == me;
    rows_.push_back(std::move(row));
  }
  exhausted_ = tab_ != Tab::Top || static_cast<int>(rows.size()) < ROWS_PER_PAGE;
  if (rows_.empty()) ShowMessage(rt::tr(tab_ == Tab::Friends ? NO_FRIENDS_TEXT : EMPTY_TEXT));
  if (auto* l = list()) {
    l->CellData() = rows_;
    l->ReloadData(false);
  }
}

void UILeaderboardWindow::ShowMessage(const std::string& text) {
  message_ = text;
  if (auto* l = panel.message.get()) {
    l->setText(text);
    l->sceneObject().setActive(!text.empty());
  }
}

void UILeaderboardWindow::ShowLoading(bool on) {
  loading_ = on;
  if (auto* wheel = panel.loadingWheel.get()) wheel->setActive(on);
}

std::string UILeaderboardWindow::AvatarOf(const LeaderboardRow& row) {
  auto sprite = [this](int index) {
    return index >= 0 && index < static_cast<int>(avatarSprites.size()) ? avatarSprites[static_cast<std::size_t>(index)]
                                                                         : std::string();
  };
  if (row.me) {
    auto* backend = BackendManager::instance();
    return sprite(backend && backend->guestAvatarIndex >= 0 ? backend->guestAvatarIndex : PlayerPreference::avatarIndex());
  }
  if (auto it = avatars_.find(row.accountId); it != avatars_.end()) return it->second;
  RequestAvatar(row.accountId);
  return {};
}

void UILeaderboardWindow::RequestAvatar(const std::string& accountId) {
  auto* backend = BackendManager::instance();
  if (accountId.empty() || !backend || !avatarAsked_.insert(accountId).second) return;
  rt::Handle<UILeaderboardWindow> self(this);
  backend->GetProfileImage(accountId, -1, [self, accountId](const std::string& sprite) {
    auto* w = self.get();
    if (!w) return;
    w->avatars_[accountId] = sprite;
    if (auto* l = w->list()) l->ReloadData(false);
  });
}

void UILeaderboardWindow::OfferFriend(const LeaderboardRow& row) {
  if (row.me || row.accountId.empty() || tab_ == Tab::Friends) return;
  const std::string name = row.name.empty() ? rt::tr("this player") : row.name;
  const std::string accountId = row.accountId;
  DialogBox::Show(rt::tr("Add Friend"), rt::fill(rt::tr("Add {name} to your friends?"), {{"name", name}}), rt::tr("Add"), rt::tr("Cancel"),
                  [name, accountId](bool add, bool /*didCancel*/) {
                    auto* backend = BackendManager::instance();
                    if (!add || !backend) return;
                    backend->AddFriend(accountId, [name](bool success, const std::string& text) {
                      DialogBox::ShowToastMessage(success ? rt::fill(rt::tr("{name} is now your friend"), {{"name", name}}) : text, 2.0f);
                    });
                  });
}
