// Sizes are the design's (1080 x 1920 reference units); only positions and spans follow the
// screen, so text and buttons keep their size and the board takes whatever space is left.
#include "ui/panels/GamePlayLayout.h"

#include <algorithm>

namespace {

constexpr float kBarHeight = 300;       // portrait heads-up display
constexpr float kControlsHeight = 186;  // portrait controls bar
constexpr float kColumnLeft = 640;      // landscape heads-up display column
constexpr float kColumnRight = 320;     // landscape controls column
constexpr float kPause = 128, kAvatar = 148, kButton = 112;
constexpr float kScoreWidth = 340, kTimerLabelWidth = 140;
constexpr float kGap = 24;
constexpr float kButtonStep = 300;  // portrait: between the controls' centres
constexpr float kButtonPitch = 240; // landscape: between the controls' tops

void place(const rt::Handle<rt::Rect>& h, rt::Vec2 anchorMin, rt::Vec2 anchorMax, rt::Vec2 pivot, rt::Vec2 pos,
           rt::Vec2 size) {
  rt::Rect* r = h.get();
  if (!r) return;
  r->setAnchors(anchorMin, anchorMax);
  r->setPivot(pivot);
  r->setAnchoredPosition(pos);
  r->setSizeDelta(size);
}

// Anchored and pivoted at the same point of the parent.
void pin(const rt::Handle<rt::Rect>& h, rt::Vec2 at, rt::Vec2 pos, rt::Vec2 size) { place(h, at, at, at, pos, size); }

}  // namespace

void GamePlayLayout::update() {
  if (rect().size() != laidOutFor_) relayout();
}

void GamePlayLayout::relayout() {
  const rt::Vec2 screen = rect().size();
  laidOutFor_ = screen;
  if (!(screen.x > 0) || !(screen.y > 0)) return;
  landscape_ = screen.x >= screen.y;
  const float banner = screen.y * bannerFraction_;
  if (landscape_)
    sideBySide(screen, banner);
  else
    portrait(screen, banner);
}

void GamePlayLayout::portrait(rt::Vec2 s, float banner) {
  const float m = margin_;
  const rt::Vec2 topLeft{0, 1}, topRight{1, 1}, bottom{0.5f, 0};
  auto& p = parts_;
  place(p.topBar, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kBarHeight});
  pin(p.avatar, topLeft, {m, -36}, {kAvatar, kAvatar});
  pin(p.pause, topRight, {-m, -46}, {kPause, kPause});
  const float scoreRight = m + kPause + kGap;
  pin(p.score, topRight, {-scoreRight, -70}, {kScoreWidth, 80});
  const float nameLeft = m + kAvatar + 22;
  const float nameWidth = std::max(120.0f, s.x - nameLeft - scoreRight - kScoreWidth - kGap);
  pin(p.name, topLeft, {nameLeft, -44}, {nameWidth, 64});
  pin(p.standing, topLeft, {nameLeft, -112}, {nameWidth, 56});
  place(p.timerBar, {0, 0}, {1, 0}, {0, 0}, {m, 52}, {-(2 * m + kTimerLabelWidth + 20), 44});
  pin(p.timerLabel, {1, 0}, {-m, 44}, {kTimerLabelWidth, 64});
  const float statusTop = kBarHeight + 8, statusHeight = 64;
  place(p.status, {0, 1}, {1, 1}, {0.5f, 1}, {0, -statusTop}, {-2 * m, statusHeight});
  if (auto* l = p.scoreLabel.get()) l->setAlignment(rt::TextAlign::Right);
  if (auto* l = p.statusLabel.get()) l->setWrap(false);

  place(p.banner, {0, 0}, {1, 0}, bottom, {0, 0}, {0, banner});
  place(p.controls, {0, 0}, {1, 0}, bottom, {0, banner}, {0, kControlsHeight});
  for (int i = 0; i < 3; ++i) {
    const float x = (i - 1) * kButtonStep;
    pin(p.buttons[i], bottom, {x, 60}, {kButton, kButton});
    pin(p.captions[i], bottom, {x, 10}, {220, 46});
  }
  placeBoard(m / 2, banner + kControlsHeight + kGap / 2, s.x - m / 2, s.y - statusTop - statusHeight - kGap / 2);
}

void GamePlayLayout::sideBySide(rt::Vec2 s, float banner) {
  const float m = margin_;
  const rt::Vec2 topLeft{0, 1}, topRight{1, 1}, top{0.5f, 1};
  auto& p = parts_;
  const float inner = kColumnLeft - 2 * m;
  place(p.topBar, {0, 0}, {0, 1}, {0, 0}, {0, banner}, {kColumnLeft, -banner});
  pin(p.avatar, topLeft, {m, -40}, {kAvatar, kAvatar});
  pin(p.pause, topRight, {-m, -50}, {kPause, kPause});
  pin(p.name, topLeft, {m, -220}, {inner, 64});
  pin(p.standing, topLeft, {m, -290}, {inner, 56});
  pin(p.score, topLeft, {m, -370}, {inner, 80});
  pin(p.timerBar, topLeft, {m, -490}, {inner - kTimerLabelWidth - 20, 44});
  pin(p.timerLabel, topRight, {-m, -480}, {kTimerLabelWidth, 64});
  // The status line sits on the column, under the countdown, and may take two lines there.
  pin(p.status, topLeft, {m, -580}, {inner, 140});
  if (auto* l = p.scoreLabel.get()) l->setAlignment(rt::TextAlign::Left);
  if (auto* l = p.statusLabel.get()) l->setWrap(true);

  place(p.banner, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, banner});
  place(p.controls, {1, 0}, {1, 1}, {1, 0}, {0, banner}, {kColumnRight, -banner});
  const float column = s.y - banner;
  const float first = -std::max(m, (column - 3 * kButtonPitch) / 2);
  for (int i = 0; i < 3; ++i) {
    const float y = first - i * kButtonPitch;
    pin(p.buttons[i], top, {0, y}, {kButton, kButton});
    pin(p.captions[i], top, {0, y - kButton - 8}, {220, 46});
  }
  placeBoard(kColumnLeft + m / 2, banner + m / 2, s.x - kColumnRight - m / 2, s.y - m / 2);
}

void GamePlayLayout::placeBoard(float x0, float y0, float x1, float y1) {
  rt::Rect* board = parts_.board.get();
  if (!board) return;
  board->setAnchors({0, 0}, {0, 0});
  board->setPivot({0.5f, 0.5f});
  board->setAnchoredPosition({(x0 + x1) / 2, (y0 + y1) / 2});
  if (!(boardSize_.x > 0) || !(boardSize_.y > 0)) return;
  board->setSizeDelta(boardSize_);
  const float scale = std::max(0.01f, std::min((x1 - x0) / boardSize_.x, (y1 - y0) / boardSize_.y));
  board->setLocalScale({scale, scale, 1});
}
