// Player: a participant of a match (identifier, AI flag, compact profile). The single-player
// game creates none; the turn hooks are there for the multiplayer modes and do nothing.
#pragma once

#include <cstdint>
#include <utility>

#include "player/PlayerProfileCC.h"

class Player {
 public:
  Player(std::int32_t id, bool isAI, PlayerProfileCC playerProfile)
      : id(id), isAI(isAI), playerProfile(std::move(playerProfile)) {}
  virtual ~Player() = default;

  virtual void SetTurn(int /*lastTappedCellIndex*/) {}
  virtual void OnTurn() {}

  std::int32_t id;
  bool isAI;
  PlayerProfileCC playerProfile;
};
