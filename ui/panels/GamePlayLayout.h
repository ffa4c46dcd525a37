// GamePlayLayout: places the game-play screen's parts for the screen's shape, on its object
// (the screen's root, which covers the screen in design units), when enabled and in the frame
// the screen's size changes.
//
// Portrait (taller than wide): the heads-up display across the top; under it the status line
// between the coin and best-score chips, and the daily deal's button; the advertising strip across the bottom and the
// controls bar above it (on a screen too narrow for all of them, one is left out); the board
// fills the space between the status line and the controls.
// Landscape: the heads-up display (chips, status line and the daily deal's button included) is
// a column on the left,
// the controls two columns on the right, both above the advertising strip, and the board fills
// the space between them. Either way the board is scaled uniformly (cards keep their aspect)
// to the largest size that fits its space, and nothing tappable lies in the advertising strip.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/Rect.h"
#include "runtime/TextLabel.h"

class GamePlayLayout : public rt::Component {
 public:
  struct Parts {
    rt::Handle<rt::Rect> topBar, avatar, name, standing, score, pause, timerBar, timerLabel;
    rt::Handle<rt::Rect> status, coins, best, daily, replaySkip, banner, controls, board;
    // Shown over the board's centre after a game: the win's burst and the game's summary (which
    // is scaled down, never up, to the board's space).
    rt::Handle<rt::Rect> celebration, summary;
    // The controls' buttons and their captions, in order.
    std::vector<rt::Handle<rt::Rect>> buttons, captions;
    // The controls (by index) left out of a portrait bar too narrow for every caption at its
    // size, first what goes first; each one that can be reached another way. Out of range:
    // ignored. Controls left out of a portrait bar too narrow for all of them, first what goes first.
    std::vector<std::size_t> dropWhenNarrow;
    rt::Handle<rt::TextLabel> scoreLabel, statusLabel;
  };

  GamePlayLayout(Parts parts, float bannerFraction, float margin)
      : parts_(std::move(parts)), bannerFraction_(bannerFraction), margin_(margin) {}

  // The board's own size in its units (the grid's cells); the board is scaled to fit.
  // Zero (the default) leaves the board's scale alone and only centres it in its space.
  rt::Vec2 boardSize() const { return boardSize_; }
  void setBoardSize(rt::Vec2 size) { boardSize_ = size; relayout(); }
  bool landscape() const { return landscape_; }

  // Places every part for the current size of the screen.
  void relayout();
  void onEnable() override { relayout(); }
  void update() override;

 private:
  void portrait(rt::Vec2 screen, float banner);
  void sideBySide(rt::Vec2 screen, float banner);
  void showControl(std::size_t index, bool shown);
  // Centres the board in [x0, x1] x [y0, y1] (screen units, origin bottom-left).
  void placeBoard(float x0, float y0, float x1, float y1);

  Parts parts_;
  float bannerFraction_, margin_;
  rt::Vec2 boardSize_{};
  rt::Vec2 laidOutFor_{-1, -1};
  bool landscape_ = false;
};
