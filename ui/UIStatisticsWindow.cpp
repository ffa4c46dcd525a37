// The mixed-up pairs come from replaying the finished game's own taps through the rules: the
// session keeps only the final figures, and the replay yields every mismatch with its cells.
#include "ui/UIStatisticsWindow.h"

#include <chrono>
#include <cstdio>

#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "backend/BackendManager.h"
#include "cardgame/rules/PlayStatistics.h"
#include "runtime/Translator.h"
#include "runtime/Runtime.h"
#include "runtime/Translator.h"

namespace {

// Adds nothing for a missing button; otherwise the click lives as long as its entry in `subs`, so
// clearing that list unbinds it.
void bindClick(std::vector<rt::Subscription>& subs, const rt::Handle<rt::Button>& button, std::function<void()> action) {
  if (auto* b = button.get()) subs.push_back(b->onClick.add(std::move(action)));
}

// Takes a fraction and rounds to a whole percentage: 0.256 gives "26%".
std::string percent(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", v * 100);
  return buf;
}

}  // namespace

// Clears the list first, so that running it again does not leave a click or a finished game
// handled twice.
void UIStatisticsWindow::awake() {
  subscriptions_.clear();
  bindClick(subscriptions_, openButton, [this] { Open(); });
  bindClick(subscriptions_, panel.closeButton, [this] { Close(); });
  // The first tab stands for all boards, so tabs 0 to 3 select boards -1 to 2.
  for (int i = 0; i < 4; ++i) bindClick(subscriptions_, panel.tabButtons[static_cast<std::size_t>(i)], [this, i] { SelectBoard(i - 1); });
  subscriptions_.push_back(MemoryCardGame::onGameOverEvent.add([this](bool, double) { RecordFinishedGame(); }));
}

void UIStatisticsWindow::onDisable() { subscriptions_.clear(); }

// Runs on the game-over event but reads the result from the session, so nothing is recorded
// without a session or while its game is not over.
void UIStatisticsWindow::RecordFinishedGame() {
  auto* session = services.session.get();
  const rules::Game* game = session ? session->game() : nullptr;
  if (!game || !game->over()) return;
  PlayedGame g;
  g.board = session->difficulty();
  g.won = game->won();
  g.score = game->score();
  g.timeLeftMs = game->timeLeftMs();
  g.matches = game->matches();
  g.mismatches = game->mismatches();
  if (const auto& deal = session->signedDeal()) g.daily = deal->daily;
  g.finishedAt = std::chrono::duration_cast<std::chrono::milliseconds>(runtime().clock().now().time_since_epoch()).count();
  g.mixups = rules::MixupsOf(session->seed(), session->difficulty(), session->moveLog());
  // Saved before the callback runs, so whoever listens finds this game already in the record.
  PlayRecord::add(runtime().settings(), g);
  if (onGameRecorded) onGameRecorded();
}

// Dropping the last server answer first makes the device's own figures show until the new one
// arrives. Both callbacks hold a handle, because the window object may be gone by the time they
// run.
void UIStatisticsWindow::Open() {
  auto* c = controller.get();
  if (!c) return;
  rt::Handle<UIStatisticsWindow> self(this);
  server_.reset();
  ShowState();
  c->ShowWindow(UIWindows::StatisticsWindow, [self](UIWindow&) {
    if (auto* w = self.get()) w->ShowState();
  });
  if (auto* backend = services.backend.get())
    backend->games().FetchPlayStats([self](bool ok, const backend::GetPlayStatsResult& r) {
      auto* w = self.get();
      // A failed request leaves `server_` empty, so the device's figures stay on show.
      if (!w || !ok) return;
      w->server_ = PlayStatistics::fromJson(r.statistics);
      w->ShowState();
    });
}

void UIStatisticsWindow::Close() {
  if (auto* c = controller.get()) c->HideWindow(UIWindows::StatisticsWindow);
}

void UIStatisticsWindow::SelectBoard(int board) {
  board_ = board >= -1 && board <= 2 ? board : -1;
  ShowState();
}

// Index 49, for example, gives rank 49 % 13 = 10 and suit 49 / 13 = 3, the Queen of Spades. The
// range check keeps both table lookups in bounds.
std::string UIStatisticsWindow::CardName(int deckIndex) {
  static const char* ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10",
                                rt::trMark("Jack"), rt::trMark("Queen"), rt::trMark("King"), rt::trMark("Ace")};
  static const char* suits[] = {rt::trMark("Clubs"), rt::trMark("Diamonds"), rt::trMark("Hearts"), rt::trMark("Spades")};
  if (deckIndex < 0 || deckIndex >= 52) return "?";
  const int rank = deckIndex % 13;
  // Ranks 0 to 8 are numerals and only have their digits localised; from 9 on they are words to
  // translate.
  return rt::fill(rt::tr("{rank} of {suit}"), {{"rank", rank < 9 ? rt::digits(ranks[rank]) : rt::tr(ranks[rank])},
                                               {"suit", rt::tr(suits[deckIndex / 13])}});
}

std::vector<std::string> UIStatisticsWindow::FigureTexts(const PlayFigures& f) {
  char avg[16], left[16];
  std::snprintf(avg, sizeof avg, "%.1f", f.averageScore);
  // Cuts to tenths instead of rounding: 12345 ms becomes "12.3 s".
  std::snprintf(left, sizeof left, "%d.%d s", f.bestTimeLeftMs / 1000, f.bestTimeLeftMs % 1000 / 100);
  return {rt::num(f.played), rt::num(f.won), rt::digits(percent(f.winRate)), rt::num(f.bestScore), rt::digits(avg),
          rt::digits(left), rt::num(f.currentStreak), rt::num(f.bestStreak), rt::digits(percent(f.accuracy))};
}

// One source is used whole; server and device figures are never added together.
const PlayStatistics& UIStatisticsWindow::shown() const { return server_ ? *server_ : device_; }

const PlayFigures& UIStatisticsWindow::figures() const {
  const PlayStatistics& stats = shown();
  return board_ < 0 ? stats.all : stats.board(static_cast<Difficulty>(board_));
}

void UIStatisticsWindow::ShowState() {
  // Reloaded before the references below are taken, as they may point into `device_`.
  device_ = PlayRecord::statistics(PlayRecord::load(runtime().settings()));
  const PlayStatistics& stats = shown();
  const PlayFigures& f = figures();
  const auto texts = FigureTexts(f);
  for (std::size_t i = 0; i < panel.values.size() && i < texts.size(); ++i)
    if (auto* l = panel.values[i].get()) l->setText(texts[i]);
  // Undoes the tab offset from `awake`: tab i is gold when board i - 1 is selected.
  for (std::size_t i = 0; i < panel.tabButtons.size(); ++i)
    if (auto* b = panel.tabButtons[i].get())
      if (auto* img = b->targetImage()) img->setColor(static_cast<int>(i) - 1 == board_ ? panel.style.gold : panel.style.mist);
  // The pairs come from the whole statistics, not the selected board, so they stay the same on
  // every tab. Rows past the end of the list are blanked, and the first says "None yet" when there
  // are no pairs.
  for (std::size_t i = 0; i < panel.mixups.size(); ++i)
    if (auto* l = panel.mixups[i].get()) {
      if (i < stats.mixups.size()) {
        const auto& [pair, count] = stats.mixups[i];
        l->setText(rt::fill(rt::tr("{first} and {second}: {n}"),
                             {{"first", CardName(pair.first)}, {"second", CardName(pair.second)}, {"n", rt::num(count)}}));
      } else {
        l->setText(i == 0 ? rt::tr("None yet") : "");
      }
    }
  if (auto* l = panel.source.get())
    l->setText(server_ ? rt::tr("From your verified games on every device") : rt::tr("From the games finished on this device"));
}
