// Sizes are the design's (1080 x 1920 reference units); only positions and spans follow the
// screen, so text and buttons keep their size and the board takes whatever space is left.
#include "ui/panels/GamePlayLayout.h"

#include "runtime/SceneObject.h"

#include <algorithm>

namespace {

constexpr float kBarHeight = 300;       // portrait heads-up display
constexpr float kControlsHeight = 214;  // portrait controls bar
constexpr float kColumnLeft = 640;      // landscape heads-up display column
constexpr float kColumnRight = 380;     // landscape controls columns
constexpr float kPause = 144, kAvatar = 160, kButton = 144;
constexpr float kScoreWidth = 340, kTimerLabelWidth = 140;
constexpr float kChip = 200, kChipHeight = 76;
constexpr float kGap = 24;
constexpr float kButtonStep = 176;   // portrait: between the controls' centres, at most
constexpr float kButtonPitch = 212;  // landscape: between the controls' rows
// A portrait control's share of the bar below which its caption ("Settings" at 14 units) no
// longer fits under it.
constexpr float kCaptionRoom = 174;
constexpr float kBarSide = 16;  // the controls bar's own margin

// An empty handle is skipped, so a screen may lack a part. The size is relative to the anchors:
// with both at one point it is the size itself, with spread anchors it is added to their span, so
// 0 means the full span and a negative value an inset.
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
  // Recorded before the size check, so an empty screen is not retried every frame; update lays out
  // again once the size changes.
  laidOutFor_ = screen;
  if (!(screen.x > 0) || !(screen.y > 0)) return;
  // A square screen counts as landscape.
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
  pin(p.avatar, topLeft, {m - 6, -30}, {kAvatar, kAvatar});
  pin(p.pause, topRight, {-m, -38}, {kPause, kPause});
  const float scoreRight = m + kPause + kGap;
  pin(p.score, topRight, {-scoreRight, -40}, {kScoreWidth, 80});
  const float nameLeft = m + kAvatar + 22;
  const float nameWidth = std::max(120.0f, s.x - nameLeft - scoreRight - kScoreWidth - kGap);
  pin(p.name, topLeft, {nameLeft, -44}, {nameWidth, 64});
  // Under the score's line the standing may run on to the pause button.
  pin(p.standing, topLeft, {nameLeft, -122}, {std::max(nameWidth, s.x - nameLeft - scoreRight), 56});
  place(p.timerBar, {0, 0}, {1, 0}, {0, 0}, {m, 52}, {-(2 * m + kTimerLabelWidth + 20), 44});
  pin(p.timerLabel, {1, 0}, {-m, 44}, {kTimerLabelWidth, 64});
  // Under the bar, one row: the coins, the status line, the best score, and the daily deal's
  // button, which rises into the bar beside the seconds (a touch target is taller than a chip,
  // and the board keeps its height).
  const float statusTop = kBarHeight + 16;
  const float dailyTop = kBarHeight - 42;
  const float statusHeight = dailyTop + kButton - statusTop;
  pin(p.coins, topLeft, {m, -statusTop}, {kChip, kChipHeight});
  pin(p.daily, topRight, {-m, -dailyTop}, {kButton, kButton});
  pin(p.replaySkip, topRight, {-m, -dailyTop}, {kButton, kButton});
  pin(p.best, topRight, {-(m + kButton + kGap), -statusTop}, {kChip, kChipHeight});
  const float left = m + kChip + kGap, right = m + kButton + 2 * kGap + kChip;
  place(p.status, {0, 1}, {1, 1}, {0.5f, 1}, {(left - right) / 2, -statusTop - 6}, {-(left + right), 64});
  if (auto* l = p.scoreLabel.get()) l->setAlignment(rt::TextAlign::Right);
  if (auto* l = p.statusLabel.get()) l->setWrap(false);

  place(p.banner, {0, 0}, {1, 0}, bottom, {0, 0}, {0, banner});
  place(p.controls, {0, 0}, {1, 0}, bottom, {0, banner}, {0, kControlsHeight});
  std::size_t n = p.buttons.size();
  const float room = s.x - 2 * kBarSide;
  std::vector<bool> dropped(n, false);
  for (std::size_t d : p.dropWhenNarrow) {
    const bool drop = d < dropped.size() && n > 1 && room / static_cast<float>(n) < kCaptionRoom;
    if (d < dropped.size()) dropped[d] = drop;
    showControl(d, !drop);
    if (drop) --n;
  }
  const float step = std::min(kButtonStep, room / static_cast<float>(std::max<std::size_t>(n, 1)));
  for (std::size_t i = 0, slot = 0; i < p.buttons.size(); ++i) {
    if (dropped[i]) continue;
    const float x = (static_cast<float>(slot++) - (static_cast<float>(n) - 1) / 2) * step;
    pin(p.buttons[i], bottom, {x, 62}, {kButton, kButton});
    if (i < p.captions.size()) pin(p.captions[i], bottom, {x, 8}, {step, 52});
  }
  placeBoard(m / 2, banner + kControlsHeight + kGap / 2, s.x - m / 2, s.y - statusTop - statusHeight - kGap / 2);
}

void GamePlayLayout::sideBySide(rt::Vec2 s, float banner) {
  const float m = margin_;
  const rt::Vec2 topLeft{0, 1}, topRight{1, 1}, top{0.5f, 1};
  auto& p = parts_;
  const float inner = kColumnLeft - 2 * m;
  place(p.topBar, {0, 0}, {0, 1}, {0, 0}, {0, banner}, {kColumnLeft, -banner});
  pin(p.avatar, topLeft, {m - 6, -34}, {kAvatar, kAvatar});
  pin(p.pause, topRight, {-m, -50}, {kPause, kPause});
  // The daily deal's button halfway between the avatar and pause.
  const float dailyLeft = (m - 6 + kAvatar + kColumnLeft - m - kPause) / 2 - kButton / 2;
  pin(p.daily, topLeft, {dailyLeft, -50}, {kButton, kButton});
  pin(p.replaySkip, topLeft, {dailyLeft, -50}, {kButton, kButton});
  pin(p.name, topLeft, {m, -220}, {inner, 64});
  pin(p.standing, topLeft, {m, -290}, {inner, 56});
  pin(p.score, topLeft, {m, -370}, {inner, 80});
  pin(p.timerBar, topLeft, {m, -490}, {inner - kTimerLabelWidth - 20, 44});
  pin(p.timerLabel, topRight, {-m, -480}, {kTimerLabelWidth, 64});
  pin(p.coins, topLeft, {m, -580}, {kChip, kChipHeight});
  pin(p.best, topLeft, {m + kChip + kGap, -580}, {kChip, kChipHeight});
  // The status line sits on the column, under the chips, and may take two lines there.
  pin(p.status, topLeft, {m, -680}, {inner, 140});
  if (auto* l = p.scoreLabel.get()) l->setAlignment(rt::TextAlign::Left);
  if (auto* l = p.statusLabel.get()) l->setWrap(true);

  place(p.banner, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, banner});
  place(p.controls, {1, 0}, {1, 1}, {1, 0}, {0, banner}, {kColumnRight, -banner});
  for (std::size_t d : p.dropWhenNarrow) showControl(d, true);
  // Two columns of controls, filled row by row, centred in the column's height.
  const std::size_t n = p.buttons.size();
  const float rows = static_cast<float>((n + 1) / 2);
  const float column = s.y - banner;
  const float first = -std::max(m, (column - rows * kButtonPitch) / 2);
  for (std::size_t i = 0; i < n; ++i) {
    const float x = (i % 2 == 0 ? -1.0f : 1.0f) * kColumnRight / 4;
    const float y = first - static_cast<float>(i / 2) * kButtonPitch;
    pin(p.buttons[i], top, {x, y}, {kButton, kButton});
    if (i < p.captions.size()) pin(p.captions[i], top, {x, y - kButton - 4}, {kColumnRight / 2, 52});
  }
  placeBoard(kColumnLeft + m / 2, banner + m / 2, s.x - kColumnRight - m / 2, s.y - m / 2);
}

void GamePlayLayout::showControl(std::size_t index, bool shown) {
  for (auto* list : {&parts_.buttons, &parts_.captions})
    if (index < list->size())
      if (rt::Rect* r = (*list)[index].get(); r && r->sceneObject().activeSelf() != shown) r->sceneObject().setActive(shown);
}

void GamePlayLayout::placeBoard(float x0, float y0, float x1, float y1) {
  rt::Rect* board = parts_.board.get();
  if (!board) return;
  board->setAnchors({0, 0}, {0, 0});
  board->setPivot({0.5f, 0.5f});
  const rt::Vec2 centre{(x0 + x1) / 2, (y0 + y1) / 2};
  board->setAnchoredPosition(centre);
  for (const auto& shown : {parts_.celebration, parts_.summary}) {
    if (rt::Rect* r = shown.get()) {
      r->setAnchors({0, 0}, {0, 0});
      r->setPivot({0.5f, 0.5f});
      r->setAnchoredPosition(centre);
    }
  }
  if (rt::Rect* r = parts_.summary.get()) {
    const rt::Vec2 size = r->sizeDelta();
    const float fit = size.x > 0 && size.y > 0 ? std::min({1.0f, (x1 - x0) / size.x, (y1 - y0) / size.y}) : 1.0f;
    r->setLocalScale({fit, fit, 1});
  }
  if (!(boardSize_.x > 0) || !(boardSize_.y > 0)) return;
  board->setSizeDelta(boardSize_);
  const float scale = std::max(0.01f, std::min((x1 - x0) / boardSize_.x, (y1 - y0) / boardSize_.y));
  board->setLocalScale({scale, scale, 1});
}
